/*
 * Loads a reservation list into two maps, one of blocks and one of routing entries, both keyed by
 * lower-case device id, and answers lock queries from them. Reading happens once, in the
 * constructor, and the maps and the error list do not change afterwards. Each line is cut to a
 * token that either switches the current device or subsection or is stored as an entry. A bad
 * entry adds an error and reading goes on. The notices combine those errors with conflicts between
 * reserved blocks and the personalities placed in the design.
 */
#include "toolkit/design/KvLockedResourcesManager.h"

#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/KvFixupRecord.h"
#include "toolkit/personalities/KvPersonality.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

namespace orvia::config_toolkit::config_hw {

using fitter::fitlib::KvFitChipLocation;
using personalities::KvDesignNotice;

namespace {

// Unscoped, so that a value converts to the plain int that readEntry takes.
enum Subsection { NoSubsection, Blocks, RoutingResources };

constexpr int lockErrorSeverity = 0;
constexpr int infoSeverity = 2;

// The first blank-separated piece of the line, without what follows a "#".
QString tokenOf(const QString &line)
{
    // Trimming first lets entries be indented. "ABC#note more" is cut at the blank to "ABC#note"
    // and then to "ABC", while a line that starts with "#" gives an empty token, which the reader
    // skips.
    const QString trimmed = line.trimmed();
    int end = 0;
    while (end < trimmed.size() && !trimmed.at(end).isSpace())
        ++end;
    QString token = trimmed.left(end);
    const int comment = token.indexOf(QLatin1Char('#'));
    if (comment >= 0)
        token.truncate(comment);
    return token;
}

// The line as read, without its line feed and a carriage return before it.
QString lineText(QByteArray bytes)
{
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

// Without a prefix the name stands alone, so that no stray ": " leads the text.
QString joinOwnerDisplay(const QString &prefix, const QString &name)
{
    return prefix.isEmpty() ? name : QStringLiteral("%1: %2").arg(prefix, name);
}

} // namespace

KvLockedResourcesManager::KvLockedResourcesManager(const QDir &designFolder)
    : m_path(designFolder.absoluteFilePath(QString::fromLatin1(fileName)))
{
    read();
}

void KvLockedResourcesManager::read()
{
    // A design without a reservation list is normal: nothing is reserved and no error is recorded.
    // Only a file that exists but can't be opened within the limits counts as a problem.
    if (!QFileInfo::exists(m_path))
        return;
    QFile file(m_path);
    if (devicedb::openRegularFile(file, maxFileSize).isFailure()) {
        m_errors << KvError(-1, tr("Failed to open file '%1'.").arg(m_path));
        return;
    }
    readLines(file);
}

void KvLockedResourcesManager::readLines(QIODevice &file)
{
    QString device;
    int subsection = NoSubsection;
    // Counts the sections seen so far per name, which gives repeated sections of one part number
    // separate indexes.
    QHash<QString, int> sectionsOfName;
    while (!file.atEnd()) {
        const QString line = lineText(file.readLine());
        const QString token = tokenOf(line);
        if (token.isEmpty())
            continue;
        if (token.startsWith(QLatin1String("[Device="), Qt::CaseInsensitive)) {
            // Drops the 8 characters of "[Device=" and the closing bracket: "[Device=ABC]" has 12
            // characters, so 3 are taken, "ABC". Its first section becomes the key "abc[0]", the
            // second "abc[1]".
            const QString name = token.mid(8, token.size() - 9);
            const int index = sectionsOfName.value(name);
            sectionsOfName.insert(name, index + 1);
            device = QStringLiteral("%1[%2]").arg(name).arg(index).toLower();
        } else if (token.compare(QLatin1String("[Blocks]"), Qt::CaseInsensitive) == 0) {
            subsection = Blocks;
        } else if (token.compare(QLatin1String("[RoutingResources]"), Qt::CaseInsensitive) == 0) {
            subsection = RoutingResources;
        } else if (token.startsWith(QLatin1Char('['))) {
            // An unknown section is not an error: its entries are passed over until a known
            // subsection starts.
            subsection = NoSubsection;
        } else {
            readEntry(token, line, device, subsection);
        }
    }
}

void KvLockedResourcesManager::readEntry(const QString &token, const QString &line, const QString &device,
                                         int subsection)
{
    // This test comes before the subsection test, so an entry ahead of the first device section is
    // reported even when no subsection is open.
    if (device.isEmpty()) {
        m_errors << KvError(-1, tr("Resource is not under a device entry.\n%1\n%2").arg(line, m_path));
        return;
    }
    if (subsection == NoSubsection)
        return;

    QString locationText = token;
    QString name;
    if (subsection == RoutingResources) {
        // The last dot separates location from name, as the location may contain dots itself:
        // "a.b.c" gives location "a.b" and name "c". Without a dot the whole token is the name and
        // the location stays default-constructed.
        const int dot = token.lastIndexOf(QLatin1Char('.'));
        locationText = dot < 0 ? QString() : token.left(dot);
        name = token.mid(dot + 1);
    }
    KvFitChipLocation location;
    if (!locationText.isEmpty()) {
        const auto parsed = KvFitChipLocation::parse(locationText);
        if (parsed.isFailure()) {
            m_errors << KvError(
                -1, tr("Invalid resource entry.\nText: %1\nFile: %2\nError: %3").arg(line, m_path, parsed.message()));
            // Only this entry is lost; the caller goes on with the next line.
            return;
        }
        location = parsed.value();
    }
    // The first entry of a device creates its set, and a repeated entry changes nothing because
    // the set keeps one copy.
    if (subsection == Blocks)
        m_reservedBlocks[device].insert(location);
    else
        m_reservedRouting[device].insert({ location, name });
}

QString KvLockedResourcesManager::lockReason() const
{
    return tr("This resource is being managed by the BSP using the HAL. To modify, edit the reservation file and "
              "corresponding source code.\n%1")
        .arg(m_path);
}

QString KvLockedResourcesManager::getLockReason(const QString &deviceId, const KvFitChipLocation &location) const
{
    // The keys were stored in lower case, so the id has to be lowered too, or an id with capitals
    // would never be found.
    const auto blocks = m_reservedBlocks.constFind(deviceId.toLower());
    if (blocks == m_reservedBlocks.constEnd() || !blocks->count(location))
        return QString();
    return lockReason();
}

bool KvLockedResourcesManager::isLocked(const QString &deviceId, const KvFitChipLocation &location) const
{
    // The reason text is never empty for a reserved block, so an empty reason means that the block
    // is free.
    return !getLockReason(deviceId, location).isEmpty();
}

KvLockOwner KvLockedResourcesManager::getRoutingLockReason(const QString &deviceId,
                                                           const KvReservedRoutingEntry &entry) const
{
    const auto entries = m_reservedRouting.constFind(deviceId.toLower());
    if (entries == m_reservedRouting.constEnd() || !entries->count(entry))
        return {};
    return { QObject::tr("BSP"), lockReason() };
}

const IKvLockedResourcesManager::RoutingEntries &
KvLockedResourcesManager::getReservedRoutingResources(const QString &deviceId) const
{
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const RoutingEntries none;
    const auto entries = m_reservedRouting.constFind(deviceId.toLower());
    return entries == m_reservedRouting.constEnd() ? none : *entries;
}

void KvLockedResourcesManager::addNotices(std::vector<KvDesignNotice> &notices,
                                          const std::vector<KvLockedResourcesDevice> &devices) const
{
    for (const KvError &error : m_errors) {
        if (error.isSuccess())
            continue;
        KvDesignNotice notice;
        // Errors of the list belong to no device, so both parts of the path are empty and the
        // display shows the list's file name instead.
        notice.ownerPath = QStringList { QString(), QString() };
        notice.ownerPathDisplay = QString::fromLatin1(fileName);
        notice.severity = lockErrorSeverity;
        notice.message = error.message();
        notices.push_back(notice);
    }
    for (const KvLockedResourcesDevice &device : devices)
        addDeviceNotices(notices, device);
}

void KvLockedResourcesManager::addDeviceNotices(std::vector<KvDesignNotice> &notices,
                                                const KvLockedResourcesDevice &device) const
{
    const auto blocks = m_reservedBlocks.constFind(device.id.toLower());
    // Without an evaluator there is no way to tell which blocks are in use, so the conflict check
    // is left out for that device.
    if (blocks != m_reservedBlocks.constEnd() && device.evaluator) {
        for (const KvFitChipLocation &block : *blocks) {
            personalities::KvPersonality *personality = device.evaluator->personalityById(block.text);
            // A reserved block on which the design has placed nothing is no conflict.
            if (!personality)
                continue;
            // Without a location tree the raw location text stands in for the display name, in
            // both the message and the fixup.
            const QString blockName
                = device.chip ? devicedb::locationDisplayName(*device.chip, block.text) : block.text;
            KvDesignNotice notice;
            notice.ownerPath = personality->noticeOwnerPath(device.id);
            notice.ownerPathDisplay = joinOwnerDisplay(device.displayName, personality->locationDisplayName());
            notice.severity = lockErrorSeverity;
            notice.message = tr("The resource '%1' is being managed by the BSP using the HAL but has also been "
                                "enabled here. Either disable the resource here or edit the reservation file and "
                                "corresponding source code.\n%2")
                                 .arg(blockName, m_path);
            // Offers the user the first of the two remedies that the message names, disabling the
            // block in the design; the reservation file is not touched.
            notice.fixups << personalities::makeDisableBlockFixup(device.id, block.text, blockName,
                                                                  personality->locationDisplayName());
            notices.push_back(notice);
        }
    }
    if (!m_reservedRouting.isEmpty()) {
        KvDesignNotice notice;
        notice.ownerPath = QStringList { device.id, QString() };
        notice.ownerPathDisplay = joinOwnerDisplay(device.displayName, tr("Routing Resources"));
        notice.severity = infoSeverity;
        notice.message = tr("There are reserved routing resources. See the Analog Route Editor for more information.");
        notices.push_back(notice);
    }
}

} // namespace orvia::config_toolkit::config_hw
