#pragma once

#include "toolkit/codegen/IKvConnectivityGenContributor.h"
#include "toolkit/fitter/fitlib/KvFitChipData.h"

#include <QString>

#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::config_hw::codegen {

class KvMuxGenContext;

// The routed muxes of a device: a register field write selecting the used input for the used output, when the
// output's condition holds, and a define naming the selected input.
class KvMuxCodeGen : public IKvConnectivityGenContributor
{
public:
    using MuxRegisters = std::unordered_map<const fitter::fitlib::KvFitChipRoutingResource *,
                                            fitter::fitlib::KvMuxRegisters>;

    // The mux register table is not owned and must outlive the contributor.
    explicit KvMuxCodeGen(const MuxRegisters *muxRegisters);

    std::vector<QString> includes() const override;
    std::vector<QString> headerText() const override;
    std::vector<QString> sourceText() const override;
    // Throws KvExprException when a condition calls isBlockUsed wrongly.
    void generate(const KvDeviceRoutes &routes) override;

    // Empty when a wire has no entry, the condition fails or is false, or the output has no register.
    static QString muxWriteStatement(const fitter::fitlib::KvMuxRegisters &info,
                                     const fitter::fitlib::KvFitChipRoutingResource *input,
                                     const fitter::fitlib::KvFitChipRoutingResource *output, KvMuxGenContext &context);
    // Empty when a wire has no entry or the output has no define.
    static QString muxDefineLine(const fitter::fitlib::KvMuxRegisters &info,
                                 const fitter::fitlib::KvFitChipRoutingResource *input,
                                 const fitter::fitlib::KvFitChipRoutingResource *output);

private:
    const MuxRegisters *m_muxRegisters;
    std::vector<QString> m_sourceLines;
    std::vector<QString> m_headerLines;
};

} // namespace orvia::config_toolkit::config_hw::codegen
