/*
 * Answers questions about a package's pins by following each pin's pad names into the pad map. The
 * package record is only pointed to and must outlive the object, while the pads are owned. Pad
 * names missing from the map are passed over throughout. padDisplayName goes the other way, from a
 * port pin to the package pins that carry it, and reads them through the virtual pins(), so a
 * derived package is searched by its own pins.
 */
#include "toolkit/devicedb/KvPinPackage.h"

#include "toolkit/devicedb/KvNaturalOrder.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace orvia::config_toolkit::devicedb {

namespace {

QString trPinPackage(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::devicedb::KvPinPackage", text);
}

QString joinedInNaturalOrder(const QSet<QString> &names)
{
    // Translated once, at the first call, so a translator installed later does not change it.
    static const QString separator = trPinPackage("/");
    const QCollator &collator = naturalCollator();
    QStringList sorted(names.begin(), names.end());
    // A QSet has no dependable order; sorting gives the same text on every run, with "P2" before
    // "P10".
    std::sort(sorted.begin(), sorted.end(),
              [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return sorted.join(separator);
}

} // namespace

KvPinPackage::KvPinPackage(const KvHwPinPackage *package, std::map<QString, KvHwPad> &&pads)
    : package(package)
    , pads(std::move(pads))
{
}

KvPinPackage::~KvPinPackage() = default;

const KvPinPackage &KvPinPackage::emptyPackage()
{
    // The package keeps a pointer to this record, so the record is static too and is made first,
    // which also means it is destroyed last.
    static const KvHwPinPackage emptyRecord;
    static const KvPinPackage empty(&emptyRecord, {});
    return empty;
}

const std::vector<KvHwPackagePin> &KvPinPackage::pins() const
{
    return package->pins;
}

QString KvPinPackage::name() const
{
    return package->name;
}

KvHwPinPackage::LayoutType KvPinPackage::layout() const
{
    return package->layout;
}

std::pair<int, int> KvPinPackage::size() const
{
    return { package->x, package->y };
}

const KvHwPad *KvPinPackage::findPad(const QString &name) const
{
    const auto found = pads.find(name);
    // The pointer leads into the pads map and is valid as long as this object keeps that entry.
    return found == pads.end() ? nullptr : &found->second;
}

std::vector<KvHwPadFunction> KvPinPackage::padFunctions(const KvHwPackagePin &pin) const
{
    std::vector<KvHwPadFunction> functions;
    for (const QString &padName : pin.pads) {
        if (const KvHwPad *pad = findPad(padName))
            functions.insert(functions.end(), pad->functions.begin(), pad->functions.end());
    }
    return functions;
}

std::set<int> KvPinPackage::padTypes(const KvHwPackagePin &pin) const
{
    std::set<int> types;
    for (const QString &padName : pin.pads) {
        if (const KvHwPad *pad = findPad(padName))
            types.insert(int(pad->type));
    }
    return types;
}

std::vector<std::pair<int, int>> KvPinPackage::portPins(const KvHwPackagePin &pin) const
{
    std::vector<std::pair<int, int>> result;
    for (const QString &padName : pin.pads) {
        const KvHwPad *pad = findPad(padName);
        // A port of -1 marks a pad that belongs to no port, so it yields no pair.
        if (pad && pad->port != -1)
            result.emplace_back(pad->port, pad->port_pin);
    }
    return result;
}

QString KvPinPackage::padDisplayName(int port, int portPin) const
{
    QSet<QString> pinNames;
    QSet<QString> padNames;
    bool annotate = false;
    for (const KvHwPackagePin &pin : pins()) {
        bool matched = false;
        // Counted per pin: the pad name is needed only where a matching pin joins several port
        // pads and its name alone would be ambiguous.
        int portPads = 0;
        for (const QString &padName : pin.pads) {
            const KvHwPad *pad = findPad(padName);
            if (!pad)
                continue;
            if (pad->port != -1)
                ++portPads;
            if (pad->port == port && pad->port_pin == portPin) {
                matched = true;
                pinNames.insert(pin.name);
                padNames.insert(pad->name);
            }
        }
        // If pin "A1" joins port pads "P0" and "P1", asking for the port pin of "P0" gives "A1
        // (pad: P0)" in the untranslated form. One such pin is enough to annotate the whole
        // result.
        if (matched && portPads > 1)
            annotate = true;
    }
    if (pinNames.isEmpty())
        return QString();
    if (annotate)
        return trPinPackage("%1 (pad: %2)").arg(joinedInNaturalOrder(pinNames), joinedInNaturalOrder(padNames));
    return joinedInNaturalOrder(pinNames);
}

} // namespace orvia::config_toolkit::devicedb
