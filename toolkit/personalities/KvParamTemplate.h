#pragma once

#include <QString>

namespace orvia::config_toolkit::personalities {

// The declaration of one parameter of a personality template; so far only its identifier.
class KvParamTemplate
{
public:
    explicit KvParamTemplate(const QString &id)
        : id(id)
    {
    }
    KvParamTemplate(const KvParamTemplate &) = delete;
    KvParamTemplate &operator=(const KvParamTemplate &) = delete;
    virtual ~KvParamTemplate() = default;

    QString id;
};

} // namespace orvia::config_toolkit::personalities
