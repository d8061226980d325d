/*
 * Turns the routes of a design into "#define" lines for its pins. Two passes fill one map from
 * define name to value: the first looks up the ports of the routes among the pin functions, the
 * second finds the DSI-driven pin of a route and merges what several routes do to the same pin.
 * The map's key order becomes the order of the lines, which the generator keeps until the next
 * generate(), so that call has to come before the header text is read.
 */
#include "toolkit/codegen/KvPinCodeGen.h"

#include "base/KvStringUtils.h"
#include "toolkit/codegen/KvRouteTreeWalk.h"
#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/fitter/fitlib/KvFitChipData.h"
#include "toolkit/fitter/router/KvRoutingConnection.h"

#include <map>
#include <optional>
#include <utility>

namespace orvia::config_toolkit::config_hw::codegen {

namespace {

using fitter::fitlib::KvFitChipData;
using fitter::fitlib::KvFitChipPort;
using fitter::fitlib::KvPortPin;
using Defines = std::map<QString, QString>;

// The word becomes the suffix of a define name. A value outside the listed cases drops out of the
// switch and gives a null string.
QString functionText(KvPinCodeGen::FunctionType kind)
{
    using Type = KvPinCodeGen::FunctionType;
    switch (kind) {
    case Type::DSI: return QStringLiteral("DSI");
    case Type::ANALOG: return QStringLiteral("ANALOG");
    case Type::AUX: return QStringLiteral("AUX");
    case Type::HV: return QStringLiteral("HV");
    case Type::SMARTIO: return QStringLiteral("SMARTIO");
    case Type::HSIOM: return QStringLiteral("HSIOM");
    }
    return QString();
}

void collectPortDefines(const KvDeviceRoutes &routes, const KvFitChipData &tables, Defines &defines)
{
    // Only the keys of a route tree are looked up; a port that appears merely as a follower adds
    // nothing here.
    for (const auto &route : routes) {
        for (const auto &followers : route.second) {
            const auto *port = dynamic_cast<const KvFitChipPort *>(followers.first);
            const auto entry = port ? tables.pinFunctions.find(port) : tables.pinFunctions.end();
            if (entry == tables.pinFunctions.end())
                continue;
            // The routes come in no fixed order: of two values for one define the smaller text wins, so that an
            // unchanged design gives the same text on every run.
            const auto [define, added] = defines.emplace(
                KvPinCodeGen::portDefineName(entry->second.location, entry->second.function), entry->second.define);
            if (!added && entry->second.define < define->second)
                define->second = entry->second.define;
        }
    }
}

// The first DSI-driven pin of a route with its flag; the output enable wins for a port in both tables.
std::optional<std::pair<KvPortPin, int>> firstDsiPin(const KvRouteTree &tree, const KvFitChipData &tables)
{
    // Walking from the root makes the choice repeatable: with several DSI ports on a route, the
    // one reached first is returned and the rest are not looked at.
    for (const fitter::fitlib::KvFitChipRoutingResource *resource : resourcesFromRoot(tree)) {
        const auto *port = dynamic_cast<const KvFitChipPort *>(resource);
        if (!port)
            continue;
        // Flag 2 marks the output enable and flag 1 the output. They are separate bits, so the
        // caller can OR the flags of several routes.
        const auto enable = tables.dsiOutputEnables.find(port);
        if (enable != tables.dsiOutputEnables.end())
            return std::pair { enable->second, 2 };
        const auto output = tables.dsiPins.find(port);
        if (output != tables.dsiPins.end())
            return std::pair { output->second, 1 };
    }
    return std::nullopt;
}

void collectHsiomDefines(const KvDeviceRoutes &routes, const KvFitChipData &tables, Defines &defines)
{
    std::map<KvPortPin, int> modes;
    // The routes come in no fixed order: of the connections that reach one pin, the first by connection name and
    // then by target block names the pin, so that an unchanged design gives the same text on every run.
    std::map<KvPortPin, std::pair<QString, QString>> names;
    for (const auto &[connection, tree] : routes) {
        const auto pin = firstDsiPin(tree, tables);
        if (!pin)
            continue;
        // One route may drive a pin's output and another its output enable: 1 | 2 gives 3, which
        // hsiomModeName turns into DSI_DSI.
        modes[pin->first] |= pin->second;
        // Only the first target names the pin. Without a connection, a target or a non-null first
        // target the block text stays empty.
        const QString block = connection && !connection->targets.empty() && connection->targets.front()
            ? connection->targets.front()->blockLocation.text
            : QString();
        // The line feed sorts below printable characters, so connection "net1" still comes before
        // "net10" whatever block text follows.
        const QString order = (connection ? connection->name : QString()) + QLatin1Char('\n') + block;
        const auto named = names.find(pin->first);
        if (named == names.end() || order < named->second.first)
            names[pin->first] = { order, KvPinCodeGen::portDefineName(block, KvPinCodeGen::FunctionType::HSIOM) };
    }
    // Both maps gained their entry for a pin in the same pass of the loop above, so the lookup by
    // pin finds a name. emplace leaves a define that already has this name unchanged.
    for (const auto &[pin, flags] : modes)
        defines.emplace(names[pin].second, KvPinCodeGen::hsiomModeName(pin.first, pin.second, flags));
}

} // namespace

KvPinCodeGen::KvPinCodeGen(const KvFitChipData *pinTables)
    : m_pinTables(pinTables)
{
}

std::vector<QString> KvPinCodeGen::includes() const
{
    return {};
}

std::vector<QString> KvPinCodeGen::headerText() const
{
    return m_headerLines;
}

std::vector<QString> KvPinCodeGen::sourceText() const
{
    return {};
}

void KvPinCodeGen::generate(const KvDeviceRoutes &routes)
{
    // Cleared before the null check, so that a run without pin tables leaves no lines of an
    // earlier run.
    m_headerLines.clear();
    if (!m_pinTables)
        return;
    Defines defines;
    // The port defines go in first and therefore win over an HSIOM define of the same name.
    collectPortDefines(routes, *m_pinTables, defines);
    collectHsiomDefines(routes, *m_pinTables, defines);
    // The two-argument arg() replaces both places in one pass, so a "%2" inside a name is not
    // taken for a place marker.
    for (const auto &[name, value] : defines)
        m_headerLines.push_back(QStringLiteral("#define %1 %2").arg(name, value));
}

QString KvPinCodeGen::portDefineName(const QString &name, FunctionType kind)
{
    // For the name "abc" and HSIOM the text "abc_HSIOM" goes through toCIdentifier.
    return toCIdentifier(QStringLiteral("%1_%2").arg(name, functionText(kind)));
}

QString KvPinCodeGen::hsiomModeName(int port, int pin, int flags)
{
    // The last branch takes everything but 1 and 2. Port 5, pin 2 and flags 3 give "P5_2_DSI_DSI".
    const QString mode = flags == 1 ? QStringLiteral("DSI_GPIO")
        : flags == 2                ? QStringLiteral("GPIO_DSI")
                                    : QStringLiteral("DSI_DSI");
    return QStringLiteral("P%1_%2_%3").arg(port).arg(pin).arg(mode);
}

} // namespace orvia::config_toolkit::config_hw::codegen
