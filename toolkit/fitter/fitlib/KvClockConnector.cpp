/*
 * Connects clock and interrupt sources to the block ports they feed. Both connectors load their
 * layout through the device's die view, ask wireForSignal for the wire of each source and append
 * the destination ports to that wire's list in the shared connections table. They differ on
 * missing targets: a clock destination without a port is skipped, while an interrupt without a
 * matching port bit throws.
 */
#include "toolkit/fitter/fitlib/KvClockConnector.h"

#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvHwClocks.h"
#include "toolkit/devicedb/KvHwInterrupts.h"
#include "toolkit/fitter/fitlib/KvFitChipBuilder.h"

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

using korpa_arch::KvHwClocks;
using korpa_arch::KvHwInterrupts;
using korpa_arch::KvHwKorpaWexelDieView;

void KvClockConnector::connect()
{
    // Static so that the pointer handed to the loader stays valid after the call.
    static const KvHwClocks empty;
    static const QString suffix = QStringLiteral("CLOCKS");
    const KvHwClocks *clocks = valueOf(builder.device->loadViaWexelDieView<KvHwClocks>(
        builder.device->wexelViewPath, false, [](const KvHwKorpaWexelDieView &view) { return view.clocksFile; },
        korpa_arch::readHwKorpaWexelDieView, korpa_arch::readHwClocks, &empty));
    for (const auto &[root, destinations] : clocks->roots) {
        // The wire is requested before the destinations are examined, so a root with none still
        // passes through wireForSignal.
        KvFitChipRoutingResource *wire = wireForSignal(root, suffix);
        for (const KvHwSignalConnection &destination : destinations) {
            // A null result means the destination has no port on this device, and only that
            // destination is dropped.
            if (KvFitChipPort *port = findBlockPort(destination))
                connections[wire].push_back(port);
        }
    }
    for (const auto &[number, destination] : clocks->peri.outputs) {
        // The layout gives only a number for these outputs, so the source signal is put together
        // here: output 5 becomes wire 5 of clock_pclk on peri instance 0.
        KvFitChipRoutingResource *wire
            = wireForSignal(KvHwSignalConnection { QStringLiteral("peri"), 0, QStringLiteral("clock_pclk"), number, -1 },
                            suffix);
        if (KvFitChipPort *port = findBlockPort(destination))
            connections[wire].push_back(port);
    }
}

void KvInterruptConnector::connect()
{
    static const KvHwInterrupts empty;
    const KvHwInterrupts *interrupts = valueOf(builder.device->loadViaWexelDieView<KvHwInterrupts>(
        builder.device->wexelViewPath, false, [](const KvHwKorpaWexelDieView &view) { return view.interruptsFile; },
        korpa_arch::readHwKorpaWexelDieView, korpa_arch::readHwInterrupts, &empty));
    devicedb::KvLocationNode *cpuss = instanceZero(QStringLiteral("cpuss"));
    if (!cpuss)
        return;
    // With a cpuss instance present its interrupt port is required: at() throws when it is
    // missing.
    const auto &bits = cpuss->portsByName.at(QStringLiteral("interrupt"));
    for (const auto &[number, interrupt] : interrupts->interrupts) {
        KvFitChipRoutingResource *wire = wireForSignal(interrupt.connection, QStringLiteral("INTERRUPTS"));
        // The interrupt number is the bit index, so number 7 goes to bit 7. at() checks the range,
        // and a negative number becomes a huge index after the cast and throws too.
        connections[wire].push_back(bits.at(std::size_t(number)).get());
    }
}

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
