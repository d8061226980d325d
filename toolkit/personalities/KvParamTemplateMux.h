#pragma once

#include "toolkit/personalities/KvConstraintTemplateList.h"
#include "toolkit/personalities/KvParamMuxArmTemplate.h"
#include "toolkit/personalities/KvParamTemplate.h"

#include <QStringList>

#include <vector>

namespace orvia::config_toolkit::personalities {

// The template of a mux parameter ("ParamMux"): the ports common to all arms (file order) and the arms. A mux is
// always visible and editable, never in the summary, and has no description or default.
class KvParamTemplateMux : public KvParamTemplate
{
public:
    KvParamTemplateMux(const QString &id, const QString &name, const QString &group, QStringList commonPorts,
                       std::vector<KvParamMuxArmTemplate> arms, const QString &allowedIp,
                       const QString &requirePreferred, validation::KvConstraintTemplateList constraints);
    ~KvParamTemplateMux() override;

    std::unique_ptr<parameters::KvParam> createParam() const override;

    const QStringList &commonPorts() const { return m_commonPorts; }
    const std::vector<KvParamMuxArmTemplate> &arms() const { return m_arms; }
    const QString &allowedIp() const { return m_allowedIp; }
    const QString &requirePreferred() const { return m_requirePreferred; }
    const validation::KvConstraintTemplateList &constraints() const { return m_constraints; }

private:
    QStringList m_commonPorts;
    std::vector<KvParamMuxArmTemplate> m_arms;
    QString m_allowedIp;
    QString m_requirePreferred;
    validation::KvConstraintTemplateList m_constraints;
};

} // namespace orvia::config_toolkit::personalities
