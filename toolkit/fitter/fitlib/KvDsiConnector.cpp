/*
 * Connects the line ports of the udb block to the signals named in the DSI layout. For every
 * connection group, connect() uses linePortOf to find the udb port and computes the line's bit in
 * it. It then appends that bit to the wire of every signal in the group. Connections to a device
 * pin are first rewritten as ioss signals, and for two of the types the pin is also recorded in
 * the builder's data.
 */
#include "toolkit/fitter/fitlib/KvDsiConnector.h"

#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/fitter/fitlib/KvFitChipBuilder.h"

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

using korpa_arch::KvHwDsi;
using korpa_arch::KvHwUdbArray;

namespace {

// The udb line port of a connection type, its bits per DSI, and the ioss signal and bit a pin connection becomes.
struct LinePort
{
    const char *port;
    // Also the stride between DSIs: the lines of DSI n start at bit n times this value.
    int bitsPerDsi;
    const char *pinSignal;
    // Distance between neighbouring pins in the ioss signal. With 32, port 1 pin 2 starts at bit
    // (1 * 8 + 2) * 32 = 320.
    int bitsPerPin;
};

LinePort linePortOf(KvHwDsi::ConnectionType type)
{
    switch (type) {
    case KvHwDsi::ConnectionType::IN_P:
        return { "in_p", 24, "udb_in", 1 };
    case KvHwDsi::ConnectionType::OUT_P:
        return { "out_p", 16, "", 1 };
    case KvHwDsi::ConnectionType::OUT_T:
        return { "out_t", 16, "", 1 };
    case KvHwDsi::ConnectionType::PORT_OE:
        return { "port_oe", 8, "oe", 1 };
    case KvHwDsi::ConnectionType::PORT_IF:
        return { "port_if", 8, "hsiom", 32 };
    }
    return { "", 0, "", 1 };
}

} // namespace

KvResultOrError<const KvHwUdbArray *> hwUdbArrayOf(const devicedb::KvDcDevice &device)
{
    // Static because the loader receives its address, which must stay valid after the return.
    static const KvHwUdbArray empty;
    return device.loadViaWexelDieView<KvHwUdbArray>(
        device.wexelViewPath, false, [](const korpa_arch::KvHwKorpaWexelDieView &view) { return view.dsisFile; },
        korpa_arch::readHwKorpaWexelDieView, korpa_arch::readHwUdbArray, &empty);
}

void runDsiConnector(KvFitChipBuilder &builder, KvFitChipBuildTables &tables)
{
    KvDsiConnector(builder, tables.resources, tables.connections, tables.groups).connect();
}

void KvDsiConnector::connect()
{
    const KvHwUdbArray *layout = valueOf(hwUdbArrayOf(*builder.device));
    devicedb::KvLocationNode *udb = instanceZero(QStringLiteral("udb"));
    // A device without a udb instance gets no DSI connections, whatever the layout lists.
    if (!udb)
        return;
    for (const auto &[number, dsi] : layout->dsis) {
        for (const auto &[key, group] : dsi.connections) {
            const LinePort line = linePortOf(key.first);
            const auto &bits = udb->portsByName.at(QLatin1String(line.port));
            KvFitChipPort *lineBit = bits.at(std::size_t(line.bitsPerDsi * number + key.second)).get();
            // Taken by value because a pin connection is rewritten below, and the layout behind it
            // is const.
            for (KvHwSignalConnection connection : group) {
                if (connection.block == QLatin1String("port") && connection.signal == QLatin1String("pin")) {
                    // Port and pin must be saved first, since the assignment below overwrites the
                    // fields they come from.
                    const KvPortPin pin { connection.inst, connection.wire };
                    // Port 3 pin 4 is pin number 28, which gives bit 28 of oe for PORT_OE and bit
                    // 28 * 32 = 896 of hsiom for PORT_IF.
                    connection = KvHwSignalConnection { QStringLiteral("ioss"), 0, QLatin1String(line.pinSignal),
                                                        (pin.first * 8 + pin.second) * line.bitsPerPin, -1 };
                    // These tables let a line bit be traced back to its pin; pin connections of
                    // the other types are rewritten but not recorded.
                    if (key.first == KvHwDsi::ConnectionType::PORT_IF)
                        builder.data.dsiPins.emplace(lineBit, pin);
                    else if (key.first == KvHwDsi::ConnectionType::PORT_OE)
                        builder.data.dsiOutputEnables.emplace(lineBit, pin);
                }
                // The wire belongs to the signal and the line bit is what hangs on it, so a group
                // with several signals puts the same bit on the wire of each.
                connections[wireForSignal(connection, QStringLiteral("DSI"))].push_back(lineBit);
            }
        }
    }
}

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
