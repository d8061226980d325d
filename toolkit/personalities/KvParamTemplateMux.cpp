#include "toolkit/personalities/KvParamTemplateMux.h"

#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamMux.h"

namespace orvia::config_toolkit::personalities {

KvParamTemplateMux::KvParamTemplateMux(const QString &id, const QString &name, const QString &group,
                                       QStringList commonPorts, std::vector<KvParamMuxArmTemplate> arms,
                                       const QString &allowedIp, const QString &requirePreferred,
                                       validation::KvConstraintTemplateList constraints)
    : KvParamTemplate(parameters::KvParamKind::Mux, id, name, group, QString(), QString(), QStringLiteral("true"),
                      QStringLiteral("true"), QStringLiteral("false"))
    , m_commonPorts(std::move(commonPorts))
    , m_arms(std::move(arms))
    , m_allowedIp(allowedIp)
    , m_requirePreferred(requirePreferred)
    , m_constraints(std::move(constraints))
{
}

KvParamTemplateMux::~KvParamTemplateMux() = default;

std::unique_ptr<parameters::KvParam> KvParamTemplateMux::createParam() const
{
    return std::make_unique<parameters::KvParamMux>(*this);
}

} // namespace orvia::config_toolkit::personalities
