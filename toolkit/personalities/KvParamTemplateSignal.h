#pragma once

#include "toolkit/personalities/KvConstraintTemplateList.h"
#include "toolkit/personalities/KvParamTemplateChoice.h"

namespace orvia::config_toolkit::personalities {

// The template of a signal parameter ("ParamSignal"): its id is the port of the block that the signal leaves
// from; its choices are the ports the device can reach from there. Always editable, no default.
class KvParamTemplateSignal : public KvParamTemplateChoice
{
public:
    KvParamTemplateSignal(const QString &port, const QString &name, const QString &group, const QString &description,
                          const QString &visible, const QString &inSummary, bool multiSelect, const QString &canBeEmpty,
                          const QString &allowedIp, const QString &requirePreferred, bool isDependency,
                          validation::KvConstraintTemplateList constraints);
    ~KvParamTemplateSignal() override;

    std::unique_ptr<parameters::KvParam> createParam() const override;
    // A dependency signal is supported only where the device can reach something from its port.
    bool isSupported(const devicedb::KvDesignDeviceData &deviceData,
                     const fitter::fitlib::KvFitChipLocation &location) const override;

    const QString &canBeEmpty() const { return m_canBeEmpty; }
    const QString &allowedIp() const { return m_allowedIp; }
    const QString &requirePreferred() const { return m_requirePreferred; }
    bool isDependency() const { return m_isDependency; }
    const validation::KvConstraintTemplateList &constraints() const { return m_constraints; }

private:
    QString m_canBeEmpty;
    QString m_allowedIp;
    QString m_requirePreferred;
    bool m_isDependency;
    validation::KvConstraintTemplateList m_constraints;
};

} // namespace orvia::config_toolkit::personalities
