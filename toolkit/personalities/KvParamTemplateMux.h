#pragma once

#include "toolkit/personalities/KvParamTemplate.h"

#include <QStringList>

namespace orvia::config_toolkit::personalities {

// The template of a mux parameter; so far only the ports common to all its arms, in file order.
class KvParamTemplateMux : public KvParamTemplate
{
public:
    KvParamTemplateMux(const QString &id, const QStringList &commonPorts)
        : KvParamTemplate(id)
        , commonPorts(commonPorts)
    {
    }

    QStringList commonPorts;
};

} // namespace orvia::config_toolkit::personalities
