#include "toolkit/personalities/KvParamTemplateSignal.h"

#include "toolkit/personalities/KvDesignDeviceData.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamSignal.h"

#include <QDebug>

#include <new>

namespace orvia::config_toolkit::personalities {

using fitter::fitlib::KvFitChipLocation;

KvParamTemplateSignal::KvParamTemplateSignal(const QString &port, const QString &name, const QString &group,
                                             const QString &description, const QString &visible,
                                             const QString &inSummary, bool multiSelect, const QString &canBeEmpty,
                                             const QString &allowedIp, const QString &requirePreferred,
                                             bool isDependency, validation::KvConstraintTemplateList constraints)
    : KvParamTemplateChoice(parameters::KvParamKind::Signal, port, name, group, description, QString(), visible,
                            QStringLiteral("true"), inSummary, multiSelect, {})
    , m_canBeEmpty(canBeEmpty)
    , m_allowedIp(allowedIp)
    , m_requirePreferred(requirePreferred)
    , m_isDependency(isDependency)
    , m_constraints(std::move(constraints))
{
}

KvParamTemplateSignal::~KvParamTemplateSignal() = default;

std::unique_ptr<parameters::KvParam> KvParamTemplateSignal::createParam() const
{
    return std::make_unique<parameters::KvParamSignal>(*this);
}

bool KvParamTemplateSignal::isSupported(const devicedb::KvDesignDeviceData &deviceData,
                                        const KvFitChipLocation &location) const
{
    if (!m_isDependency)
        return true;
    try {
        const KvFitChipLocation port = KvFitChipLocation::fromString(id());
        const KvFitChipLocation signal(port.names.back(), port.indices.back(), location);
        return deviceData.canReach(signal.text, m_allowedIp);
    } catch (const std::bad_alloc &) {
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &error) {
        qDebug().noquote() << "Failed to parse 'port' location from KvParamTemplateSignal. Port: " + id() + ". "
                + QString::fromUtf8(error.what());
        return true;
    }
}

} // namespace orvia::config_toolkit::personalities
