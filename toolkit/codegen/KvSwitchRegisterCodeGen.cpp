/*
 * Collects register values from the switches on the routes and renders one statement per register.
 * generate() fills a map from register name to a set of values, and sourceText() formats that map,
 * so generate() has to run first. Both containers are sorted, which keeps the text independent of
 * the order of the routes.
 */
#include "toolkit/codegen/KvSwitchRegisterCodeGen.h"

#include "toolkit/devicedb/KvFitChipSwitch.h"

#include <QStringList>

namespace orvia::config_toolkit::config_hw::codegen {

using fitter::fitlib::KvFitChipSwitch;
using fitter::fitlib::KvFitRegisterControl;

KvSwitchRegisterCodeGen::KvSwitchRegisterCodeGen(KvFitRegisterControl kept, const QString &statementFormat)
    : m_kept(kept)
    , m_statementFormat(statementFormat)
{
}

std::vector<QString> KvSwitchRegisterCodeGen::headerText() const
{
    return {};
}

std::vector<QString> KvSwitchRegisterCodeGen::sourceText() const
{
    std::vector<QString> statements;
    for (const auto &[registerName, values] : m_registers) {
        // With the format "%1 = %2;", register R and values B and A give "R = A | B;", with a line
        // break and two tabs after the bar.
        const QStringList joined(values.begin(), values.end());
        statements.push_back(m_statementFormat.arg(registerName, joined.join(QStringLiteral(" |\n\t\t"))));
    }
    return statements;
}

void KvSwitchRegisterCodeGen::generate(const KvDeviceRoutes &routes)
{
    m_registers.clear();
    for (const auto &route : routes) {
        for (const auto &followers : route.second) {
            const auto *routedSwitch = dynamic_cast<const KvFitChipSwitch *>(followers.first);
            if (!routedSwitch)
                continue;
            const std::vector<fitter::fitlib::KvFitSwitchControl> *controls = controlsOf(*routedSwitch);
            if (!controls)
                continue;
            // A value met on several routes enters the register's set once, so it is not repeated
            // in the statement.
            for (const fitter::fitlib::KvFitSwitchControl &control : *controls) {
                if (control.control == m_kept)
                    m_registers[control.registerName].insert(control.mask);
            }
        }
    }
}

} // namespace orvia::config_toolkit::config_hw::codegen
