#pragma once

#include "toolkit/codegen/IKvConnectivityGenContributor.h"
#include "toolkit/devicedb/KvHwPadFunction.h"

#include <QString>

#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {
struct KvFitChipData;
}

namespace orvia::config_toolkit::config_hw::codegen {

// The pin defines of a routed design: one per pin function a route uses, and one per pin whose output or output
// enable the DSI drives, naming its HSIOM mode. Header lines only.
class KvPinCodeGen : public IKvConnectivityGenContributor
{
public:
    using FunctionType = korpa_arch::KvHwPadFunction::FunctionType;

    // The pin tables are not owned and must outlive the contributor.
    explicit KvPinCodeGen(const fitter::fitlib::KvFitChipData *pinTables);

    std::vector<QString> includes() const override;
    std::vector<QString> headerText() const override;
    std::vector<QString> sourceText() const override;
    void generate(const KvDeviceRoutes &routes) override;

    // The C identifier of the name and the function's word joined by "_".
    static QString portDefineName(const QString &name, FunctionType kind);
    // flags: 1 output through the DSI, 2 output enable through the DSI, 3 both.
    static QString hsiomModeName(int port, int pin, int flags);

private:
    const fitter::fitlib::KvFitChipData *m_pinTables;
    std::vector<QString> m_headerLines;
};

} // namespace orvia::config_toolkit::config_hw::codegen
