/*
 * Loads the hardware data of one device from its folder and the shared folders above it. Opening
 * reads just the device's parameters and vendor; pins, package, architecture view, IP connectivity
 * and wounding rules are fetched on request through the cache, usually by reading a view file that
 * names the next file. The woundings then combine two sources: rules triggered by parameter
 * values, and ports or pins that the device's package does not bond out. Both append to the same
 * collection.
 */
#include "toolkit/devicedb/KvDcDevice.h"

#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvDeviceWoundings.h"
#include "toolkit/devicedb/KvIpConnectivityTable.h"
#include "toolkit/devicedb/KvLayoutValues.h"
#include "toolkit/devicedb/KvModulePinPackage.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/devicedb/KvXmlUtils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <set>

namespace orvia::config_toolkit::devicedb {

namespace {

using korpa_arch::KvHwKorpaWexelDieView;
using korpa_arch::KvHwPins;
using korpa_orvia::KvIpConnectivity;

// Real devices have a few dozen ports of at most a few dozen pins; the woundings visit every pair up to the largest.
constexpr int maxWoundedPortNumber = 1023;

// The functions outside the class have no tr() of their own; the fixed context files their
// messages under the class's name, and translations are looked up by it.
QString trDcDevice(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::devicedb::KvDcDevice", text);
}

bool equalsIgnoringCase(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The folder is taken by value, so climbing leaves the caller's QDir alone. For a device folder
// /db/arch/die/dev, one level and "wexel" give /db/arch/die/wexel/view.xml; two levels and
// "studio" give /db/arch/studio/view.xml.
QString pathAbove(QDir folder, int levels, const char *subfolder)
{
    for (int i = 0; i < levels; ++i)
        folder.cdUp();
    return folder.filePath(QStringLiteral("%1/view.xml").arg(QLatin1String(subfolder)));
}

// A function-local static, like the two below, so the pointer stays valid after the call and
// callers can test for emptiness instead of null.
const KvHwPins *emptyPins()
{
    static const KvHwPins empty;
    return &empty;
}

const korpa_orvia::KvHwModulePinPackage *emptyModule()
{
    static const korpa_orvia::KvHwModulePinPackage empty;
    return &empty;
}

const KvKorpaWoundingResourceMap *emptyWoundingMap()
{
    static const KvKorpaWoundingResourceMap empty;
    return &empty;
}

// A pin or port location pattern filled with numbers for its %1 and %2 markers.
QString filled(QString pattern, int port)
{
    return pattern.replace(QStringLiteral("%1"), QString::number(port));
}

// With port 3 and pin 12, "A%1.B%2" becomes "A3.B12". A pattern that lacks a marker simply keeps
// the rest of its text.
QString filled(QString pattern, int port, int pin)
{
    return filled(pattern, port).replace(QStringLiteral("%2"), QString::number(pin));
}

// The content of a view file of the device folder; cannotOpen is the failure when the system cannot open it.
// Anything but a regular file within the size limit, read to that limit only, is refused with its path, and so
// is content that declares XML entities.
KvResultOrError<QByteArray> readViewFile(const QString &path, const QString &cannotOpen)
{
    QString openError;
    auto read = readWithinLimits(path, &openError);
    // A null string means that no open error was written. Unlike isEmpty, isNull still notices an
    // error whose text is empty. Other failures keep the message they came with.
    if (!openError.isNull())
        return KvError(cannotOpen);
    if (read.isFailure())
        return read.error();
    const QByteArray &content = read.value();
    // This comes before any parser sees the content, because expanding entities can make a small
    // file far larger than the size limit allows.
    const KvError entities = xml_utils::refuseEntityDeclarations(path, content);
    if (entities.isFailure())
        return entities;
    return content;
}

} // namespace

// Both files are read before either result is checked; when both fail, the parameter file's error
// is the one returned. The cache is kept as a raw pointer and not owned, so it must outlive the
// use of the device.
KvResultOrError<std::unique_ptr<KvDcDevice>> KvDcDevice::open(const QDir &folder, KvDeviceDbCache *cache)
{
    const auto params = readDeviceParams(folder.filePath(QStringLiteral("studio/view.xml")));
    const auto vendor = readDeviceVendor(folder.filePath(QStringLiteral("base/view.xml")));
    if (params.isFailure())
        return params.error();
    if (vendor.isFailure())
        return vendor.error();
    std::unique_ptr<KvDcDevice> device(new KvDcDevice);
    device->available = partAvailability(params.value(), vendor.value());
    device->wexelViewPath = wexelViewPathOf(folder);
    device->studioDieViewPath = studioDieViewPathOf(folder);
    device->studioArchViewPath = studioArchViewPathOf(folder);
    device->name = folder.dirName();
    device->params = params.value();
    device->cache = cache;
    return KvResultOrError<std::unique_ptr<KvDcDevice>>(std::move(device));
}

QString KvDcDevice::wexelViewPathOf(QDir folder)
{
    return pathAbove(folder, 1, "wexel");
}

QString KvDcDevice::studioDieViewPathOf(QDir folder)
{
    return pathAbove(folder, 1, "studio");
}

QString KvDcDevice::studioArchViewPathOf(QDir folder)
{
    return pathAbove(folder, 2, "studio");
}

KvResultOrError<QHash<QString, QString>> KvDcDevice::readDeviceParams(const QString &path)
{
    const auto content = readViewFile(path, trDcDevice("Cannot open file '%1'").arg(path));
    if (content.isFailure())
        return content.error();
    QHash<QString, QString> params;
    QXmlStreamReader reader(content.value());
    while (reader.readNextStartElement()) {
        // An element of another name is entered rather than skipped, so that Param elements nested
        // in it can be reached.
        if (reader.name() != QLatin1String("Param"))
            continue;
        const QString name = reader.attributes().value(QLatin1String("name")).toString();
        // The first value of a repeated name wins.
        if (!params.contains(name))
            params.insert(name, reader.attributes().value(QLatin1String("value")).toString());
        // Moves past the end of this Param. Without it, readNextStartElement would meet that end
        // tag, return false and stop the loop after the first parameter.
        reader.skipCurrentElement();
    }
    // The loop also ends when the XML is malformed, so only this check tells a finished read from
    // a broken one.
    if (reader.hasError())
        return KvError(reader.errorString());
    return params;
}

// Returns the text of the first vendor element, looking inside baseview and skipping other
// elements with their content. If none is found the result is an empty string, not a failure, and
// partAvailability then reports the part as unavailable.
KvResultOrError<QString> KvDcDevice::readDeviceVendor(const QString &path)
{
    const auto content = readViewFile(path, trDcDevice("Cannot open file '%1'. Device vendor not loaded.").arg(path));
    if (content.isFailure())
        return content.error();
    QXmlStreamReader reader(content.value());
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("vendor"))
            return reader.readElementText();
        if (reader.name() != QLatin1String("baseview"))
            reader.skipCurrentElement();
    }
    return QString();
}

// Both parameters must be present, so a missing one makes the part unavailable. With a matching
// vendor, an availability of "Active" and an alternative of "none" give true; an availability of
// "deleted", or any named alternative part, gives false.
bool KvDcDevice::partAvailability(const QHash<QString, QString> &params, const QString &vendor)
{
    const auto availability = params.constFind(QStringLiteral("PartAvailability"));
    const auto alternative = params.constFind(QStringLiteral("Next_Best_Alt_Part"));
    return equalsIgnoringCase(vendor, "Varnel") && availability != params.constEnd()
        && !equalsIgnoringCase(*availability, "Deleted") && alternative != params.constEnd()
        && equalsIgnoringCase(*alternative, "None");
}

// Rebuilds the path that open() read the parameters from, for use in messages:
// /db/arch/die/wexel/view.xml with the name "dev" leads to /db/arch/die/dev/studio/view.xml.
QString KvDcDevice::parameterFilePath() const
{
    QDir die = QFileInfo(wexelViewPath).dir();
    die.cdUp();
    return die.filePath(QStringLiteral("%1/studio/view.xml").arg(name));
}

KvResultOrError<QString> KvDcDevice::requiredParam(const QString &key) const
{
    const auto found = params.constFind(key);
    if (found == params.constEnd())
        return KvError(trDcDevice("%1: the device parameter '%2' is missing.").arg(parameterFilePath(), key));
    return *found;
}

// Loads in two steps: the wexel die view names the pins file, which is then read.
KvResultOrError<const KvHwPins *> KvDcDevice::hwPins() const
{
    return loadViaWexelDieView<KvHwPins>(
        wexelViewPath, false, [](const KvHwKorpaWexelDieView &view) { return view.pinsFile; },
        korpa_arch::readHwKorpaWexelDieView, korpa_arch::readHwPins, emptyPins());
}

KvResultOrError<const KvPinPackage *> KvDcDevice::pinPackage() const
{
    const auto pins = hwPins();
    if (pins.isFailure())
        return pins.error();
    const KvHwPins &die = *pins.value();
    const auto dieView = getOrLoad<KvHwKorpaWexelDieView>(wexelViewPath, false, korpa_arch::readHwKorpaWexelDieView);
    // A die whose view names no pins file gets the shared empty package and needs no package
    // parameters. A pins file that is named but has no content does not qualify: it goes on to the
    // lookup below, which fails with a message naming that file.
    if (die.pads.empty() && die.packages.empty() && dieView.isSuccess() && dieView.value()->pinsFile.isEmpty())
        return &KvPinPackage::emptyPackage();
    const QString pinsFile = pinsFilePath();

    const auto packageName = requiredParam(QStringLiteral("Package"));
    if (packageName.isFailure())
        return packageName.error();
    const auto dieName = requiredParam(QStringLiteral("DeviceDie"));
    if (dieName.isFailure())
        return dieName.error();
    // Devices with the same die and package share one cached object: die "X7" in package "F256"
    // gives the key "X7F256".
    const QString key = dieName.value() + packageName.value();

    // The result points into the map of the loaded pins, not to a copy.
    auto packageOf = [&](const QString &wanted) -> KvResultOrError<const KvHwPinPackage *> {
        const auto found = die.packages.find(wanted);
        if (found == die.packages.end())
            return KvError(trDcDevice("%1: the package '%2' is not in the pins file.").arg(pinsFile, wanted));
        return &found->second;
    };

    // For a module, the Package parameter names a module record listed in the studio die view. The
    // name to look up in the pins file is that record's inner package.
    if (isTrueValue(params.value(QStringLiteral("Module")))) {
        const auto module = loadViaStudioDieView<korpa_orvia::KvHwModulePinPackage>(
            studioDieViewPath, false,
            [&](const KvKorpaStudioDieView &view) { return view.modules.value(packageName.value()); },
            readKorpaStudioDieView, korpa_orvia::readHwModulePinPackage, emptyModule());
        if (module.isFailure())
            return module.error();
        // modules.value() gives an empty path for an unlisted package, so a successful load alone
        // does not prove that the package is listed.
        const auto studioView = getOrLoad<KvKorpaStudioDieView>(studioDieViewPath, false, readKorpaStudioDieView);
        if (!studioView.value()->modules.contains(packageName.value()))
            return KvError(
                trDcDevice("%1: the module package '%2' is not listed.").arg(studioDieViewPath, packageName.value()));
        const korpa_orvia::KvHwModulePinPackage *record = module.value();
        return cache->getOrLoadWith<KvPinPackage>(
            key, false, [&](const QString &, bool) -> KvDeviceDbCache::Result<KvPinPackage> {
                const auto inner = packageOf(record->innerPackage);
                if (inner.isFailure())
                    return inner.error();
                // The pins are shared and const, so each package gets its own copy of the pads to
                // take over.
                auto pads = die.pads;
                return std::shared_ptr<KvPinPackage>(
                    std::make_shared<KvModulePinPackage>(inner.value(), std::move(pads), record));
            });
    }
    return cache->getOrLoadWith<KvPinPackage>(
        key, false, [&](const QString &, bool) -> KvDeviceDbCache::Result<KvPinPackage> {
            const auto package = packageOf(packageName.value());
            if (package.isFailure())
                return package.error();
            auto pads = die.pads;
            return std::make_shared<KvPinPackage>(package.value(), std::move(pads));
        });
}

KvResultOrError<const KvKorpaStudioArchView *> KvDcDevice::archView() const
{
    return getOrLoad<KvKorpaStudioArchView>(studioArchViewPath, false, readKorpaStudioArchView);
}

// Both name and version must match exactly: if a name has versions 1 and 2, asking for 3 fails
// instead of falling back to 2. The returned pointer belongs to the cached table.
KvResultOrError<const KvIpConnectivity *> KvDcDevice::ipConnectivity(const QString &ipName, int version) const
{
    const auto view = archView();
    if (view.isFailure())
        return view.error();
    const auto table = getOrLoad<KvIpConnectivityTable>(view.value()->connectivityDir, false, readIpConnectivityTable);
    // A file beyond the database's limits is named, so that the user can tell it from a damaged folder.
    if (table.code == kLimitExceededCode)
        return table.error();
    if (table.isFailure())
        return KvError(trDcDevice("Cannot parse IP connectivity files."));
    const auto byName = table.value()->constFind(ipName);
    if (byName != table.value()->constEnd()) {
        const auto byVersion = byName->constFind(version);
        if (byVersion != byName->constEnd())
            return byVersion->get();
    }
    return KvError(
        trDcDevice("IP Connectivity with name '%1', version '%2' not found.").arg(ipName, QString::number(version)));
}

KvResultOrError<const KvKorpaWoundingResourceMap *> KvDcDevice::woundingResourceMap() const
{
    return loadViaStudioArchView<KvKorpaWoundingResourceMap>(
        studioArchViewPath, false, [](const KvKorpaStudioArchView &view) { return view.woundingFile; },
        readKorpaStudioArchView, readKorpaWoundingResourceMap, emptyWoundingMap());
}

// The parameter woundings are added first and stay in the collection even if the package step then
// fails.
KvError KvDcDevice::collectWoundings(KvDeviceWoundings &woundings) const
{
    parameterWoundings(woundings);
    return addPackageWoundings(woundings);
}

// Without a readable rule map nothing is added and no error is reported. The four kinds of rule
// are checked independently, so one parameter can trigger several.
void KvDcDevice::parameterWoundings(KvDeviceWoundings &woundings) const
{
    const auto map = woundingResourceMap();
    if (map.isFailure())
        return;
    const KvKorpaWoundingResourceMap &rules = *map.value();
    for (auto param = params.constBegin(); param != params.constEnd(); ++param) {
        // Names and values are upper-cased before matching, so the lookups below find only rules
        // whose keys are in upper case.
        const QString name = param.key().toUpper();
        const QString value = param.value().toUpper();
        const auto flagRule = rules.booleanWoundings.find(name);
        // The boolean test comes first because a value that is not boolean would also fail
        // isTrueValue, and must not count as false.
        if (flagRule != rules.booleanWoundings.end() && isBooleanValue(value) && !isTrueValue(value)) {
            for (const QString &block : flagRule->second)
                woundings.entry(block).push_back(KvDeviceWoundings::always());
        }
        const auto naRule = rules.naWoundings.find(name);
        if (naRule != rules.naWoundings.end() && isNaValue(value)) {
            for (const QString &block : naRule->second)
                woundings.entry(block).push_back(KvDeviceWoundings::always());
        }
        const auto indexRule = rules.indexResourceWoundings.find(name);
        if (indexRule != rules.indexResourceWoundings.end()) {
            // The value is not tested here: every index of the rule gets an entry that carries the
            // index together with the whole value. The remove list below works the same way with
            // locations.
            for (const auto &index : indexRule->second) {
                for (const QString &block : index.second)
                    woundings.entry(block).push_back(KvDeviceWoundings::valueListsIndex(index.first, value));
            }
        }
        const auto listRule = rules.removeListWoundings.find(name);
        if (listRule != rules.removeListWoundings.end()) {
            for (const QString &block : listRule->second)
                woundings.entry(block).push_back(KvDeviceWoundings::valueListsLocation(value));
        }
    }
}

// If the die view cannot be read, messages name the view itself, since the pins file is then
// unknown.
QString KvDcDevice::pinsFilePath() const
{
    const auto dieView = getOrLoad<KvHwKorpaWexelDieView>(wexelViewPath, false, korpa_arch::readHwKorpaWexelDieView);
    return dieView.isSuccess() ? dieView.value()->pinsFile : wexelViewPath;
}

// Drops the error for callers that cannot use it. Each failure is returned before the first entry
// is made, so the woundings are then unchanged.
void KvDcDevice::packageWoundings(KvDeviceWoundings &woundings) const
{
    addPackageWoundings(woundings);
}

// Unreadable pins or an unreadable architecture view count as success with nothing added; a
// package that cannot be resolved, or an out-of-range port, is an error.
KvError KvDcDevice::addPackageWoundings(KvDeviceWoundings &woundings) const
{
    const auto pins = hwPins();
    if (pins.isFailure())
        return KvError::success();
    const auto package = pinPackage();
    if (package.isFailure())
        return package.error();
    const auto view = archView();
    if (view.isFailure())
        return KvError::success();
    const KvHwPins &die = *pins.value();
    // The maxima cover every package of the die, not just this device's, so that ports bonded only
    // in a sibling package are visited and wounded here.
    int maxPort = 0;
    int maxPortPin = 0;
    for (const auto &entry : die.packages) {
        for (const auto &pin : entry.second.pins) {
            for (const QString &padName : pin.pads) {
                const auto pad = die.pads.find(padName);
                if (pad == die.pads.end())
                    continue;
                maxPort = std::max(maxPort, pad->second.port);
                maxPortPin = std::max(maxPortPin, pad->second.port_pin);
            }
        }
    }
    // Every port and port pin up to the largest is visited: a corrupt number must not make that loop endless.
    if (maxPort > maxWoundedPortNumber || maxPortPin > maxWoundedPortNumber)
        return KvError(trDcDevice("%1: the port %2 or port pin %3 is out of range (at most %4).")
                           .arg(pinsFilePath(), QString::number(maxPort), QString::number(maxPortPin),
                                QString::number(maxWoundedPortNumber)));
    std::set<std::pair<int, int>> bonded;
    std::set<int> bondedPorts;
    for (const auto &pin : package.value()->pins()) {
        for (const QString &padName : pin.pads) {
            const auto pad = die.pads.find(padName);
            // Pads without an entry in the pins file, or whose port is -1, bond nothing.
            if (pad != die.pads.end() && pad->second.port != -1) {
                bonded.emplace(pad->second.port, pad->second.port_pin);
                bondedPorts.insert(pad->second.port);
            }
        }
    }
    QString pinPattern = view.value()->pinResourceType;
    QString portPattern = view.value()->portResourceType;
    // Without a port pattern of its own, the port is the pin pattern up to its last dot.
    if (portPattern.isEmpty())
        portPattern = pinPattern.left(pinPattern.lastIndexOf(QLatin1Char('.')));
    // Removing "$d" turns positional printf markers into the plain ones that filled() replaces:
    // "PORT%1$d.PIN%2$d" becomes "PORT%1.PIN%2", and port 2 with pin 5 gives "PORT2.PIN5".
    pinPattern.remove(QStringLiteral("$d"));
    portPattern.remove(QStringLiteral("$d"));
    // Suppose the maxima are port 2 and pin 7, and the package bonds all eight pins of port 0 and
    // only pin 3 of port 2. Then the eight pins of port 1 and seven of port 2 are wounded, but of
    // the ports themselves only port 1, since one bonded pin keeps a port usable.
    for (int port = 0; port <= maxPort; ++port) {
        for (int pin = 0; pin <= maxPortPin; ++pin) {
            if (!bonded.count({ port, pin }))
                woundings.entry(filled(pinPattern, port, pin)).push_back(KvDeviceWoundings::always());
        }
        if (!bondedPorts.count(port))
            woundings.entry(filled(portPattern, port)).push_back(KvDeviceWoundings::always());
    }
    return KvError::success();
}

} // namespace orvia::config_toolkit::devicedb
