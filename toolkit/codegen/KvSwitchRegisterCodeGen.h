#pragma once

#include "toolkit/codegen/IKvConnectivityGenContributor.h"
#include "toolkit/devicedb/KvFitEnums.h"
#include "toolkit/devicedb/KvFitSwitchControl.h"

#include <QString>

#include <map>
#include <set>
#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipSwitch;
}

namespace orvia::config_toolkit::config_hw::codegen {

// The register settings that close the routed switches: for every register, the values of the kept control kind
// OR-ed into one statement. Subclasses say where a switch's controls come from.
class KvSwitchRegisterCodeGen : public IKvConnectivityGenContributor
{
public:
    std::vector<QString> headerText() const override;
    std::vector<QString> sourceText() const override;
    void generate(const KvDeviceRoutes &routes) override;

protected:
    // statementFormat takes the register (%1) and the joined values (%2).
    KvSwitchRegisterCodeGen(fitter::fitlib::KvFitRegisterControl kept, const QString &statementFormat);

    // The controls to read for a routed switch; null when it contributes nothing.
    virtual const std::vector<fitter::fitlib::KvFitSwitchControl> *
    controlsOf(const fitter::fitlib::KvFitChipSwitch &routedSwitch) const = 0;

    bool hasRegisters() const { return !m_registers.empty(); }

private:
    fitter::fitlib::KvFitRegisterControl m_kept;
    QString m_statementFormat;
    std::map<QString, std::set<QString>> m_registers;
};

} // namespace orvia::config_toolkit::config_hw::codegen
