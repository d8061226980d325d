#include "toolkit/codegen/KvCodeGen.h"

#include "base/KvStringUtils.h"
#include "toolkit/codegen/KvFirmwareSections.h"
#include "toolkit/codegen/KvGeneratedFileUtils.h"
#include "toolkit/codegen/KvNoticesFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <new>

namespace orvia::config_toolkit::config_hw::codegen {

using devicedb::KvHwBlockProfile;

namespace {

constexpr int routingPurpose = 1;

std::vector<KvDeviceContributors> contributorsOf(const std::vector<IKvCodeGenDevice *> &devices)
{
    std::vector<KvDeviceContributors> result;
    for (IKvCodeGenDevice *device : devices)
        result.push_back({ device->deviceId(), device->createContributors() });
    return result;
}

// The profile groups by file name, in order of first appearance.
std::vector<std::vector<KvHwBlockProfile>> groupByFileName(const std::vector<KvHwBlockProfile> &profiles)
{
    std::vector<std::vector<KvHwBlockProfile>> groups;
    for (const KvHwBlockProfile &profile : profiles) {
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &candidate) {
            return candidate.front().fileName == profile.fileName;
        });
        if (group == groups.end())
            groups.push_back({ profile });
        else
            group->push_back(profile);
    }
    return groups;
}

// The group's first profile of the routing purpose, if any: such a group is written as the connectivity pair.
std::vector<KvHwBlockProfile>::const_iterator routingProfileOf(const std::vector<KvHwBlockProfile> &group)
{
    return std::find_if(group.begin(), group.end(),
                        [](const KvHwBlockProfile &profile) { return profile.purpose == routingPurpose; });
}

QString summaryOf(const std::vector<KvError> &results)
{
    QString text = QStringLiteral("Code generation errors:\n");
    for (const KvError &result : results) {
        if (result.isFailure())
            text += QStringLiteral("\t- ") + result.message() + QLatin1Char('\n');
    }
    return text;
}

// Runs one step of the generation; an exception out of it (an evaluation fault in a template or in the device
// data) becomes that step's failure, so that the other steps still run.
KvError guarded(const std::function<KvError()> &step, const std::function<KvError(const QString &)> &failure)
{
    try {
        return step();
    } catch (const std::bad_alloc &) {
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &exception) {
        return failure(QString::fromUtf8(exception.what()));
    } catch (...) {
        return failure(QCoreApplication::translate("codegen", "an unexpected error occurred"));
    }
}

KvError guardedFileStep(const QString &fileName, const std::function<KvError()> &step)
{
    return guarded(step, [&](const QString &reason) {
        return KvError(QCoreApplication::translate("codegen", "Unable to generate %1: %2").arg(fileName, reason));
    });
}

// A pair's failure, returned or thrown, names both files of the pair.
KvError guardedPairStep(const QString &baseName, const std::function<KvError()> &step)
{
    const KvError result = guarded(step, [](const QString &reason) { return KvError(reason); });
    return result.isFailure() ? pairFailure(baseName, result.message()) : result;
}

bool isCIdentifier(const QString &text)
{
    static const QRegularExpression identifier(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    return identifier.match(text).hasMatch();
}

// The Plexa tool writes its own pair under this name into the same folder.
QString plexaBaseName()
{
    return wrapperBaseName() + QStringLiteral("_plexa");
}

// Generated names are compared without regard to case: the include guards are upper-cased, so names that differ
// only in case give one guard, and a file system that ignores case takes them for one file.
bool isSameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// What the pair of a group would replace or clash with when its base name is one that the generation (or the Plexa
// tool, which writes its own pair into the same folder) gives its fixed files and functions; empty when the name is
// free.
QString fixedNameTakenBy(const QString &baseName, bool isRoutingGroup)
{
    using personality_utils::initFunctionName;
    if (isSameName(baseName, noticesFileBaseName()))
        return QCoreApplication::translate("codegen", "the notices header %1.h").arg(noticesFileBaseName());
    const QString wrapperInit = wrapperBaseName() + QStringLiteral("_all");
    if (isSameName(baseName, wrapperInit))
        return QCoreApplication::translate("codegen", "the wrapper's init function %1")
            .arg(initFunctionName(wrapperInit));
    if (isSameName(baseName, plexaBaseName()))
        return QCoreApplication::translate("codegen", "the Plexa configuration's %1.c and %1.h").arg(plexaBaseName());
    // The connectivity header maps this init function onto its own; only the routing group itself may carry it.
    const QString connectivity = connectivityFileBaseName(QStringLiteral("connectivity"));
    if (isSameName(baseName, connectivity) && !isRoutingGroup)
        return QCoreApplication::translate("codegen", "the connectivity pair's init function %1")
            .arg(initFunctionName(connectivity));
    return QString();
}

// What the pair of a group clashes with: a fixed name, else the pair of an earlier group whose file name differs
// only in case; empty when the name is free.
QString nameTakenBy(const QString &baseName, bool isRoutingGroup, const KvHwBlockProfile *earlierOfSameName)
{
    const QString fixed = fixedNameTakenBy(baseName, isRoutingGroup);
    if (!fixed.isEmpty() || !earlierOfSameName)
        return fixed;
    return QCoreApplication::translate("codegen", "the pair %1.c and %1.h of the profile \"%2\"")
        .arg(generatedFileName(*earlierOfSameName), earlierOfSameName->displayName);
}

bool isOwnFileName(const QString &name)
{
    static const QStringList wrapperNames { wrapperBaseName() + QStringLiteral(".timestamp"),
                                            wrapperBaseName() + QStringLiteral(".h"),
                                            wrapperBaseName() + QStringLiteral(".c") };
    if (wrapperNames.contains(name))
        return true;
    return name.startsWith(wrapperBaseName() + QLatin1Char('_'))
        && (name.endsWith(QStringLiteral(".c")) || name.endsWith(QStringLiteral(".h")))
        && QFileInfo(name).completeBaseName() != plexaBaseName();
}

// A file that a run of this generator wrote: it begins with the generated-file header naming that very file.
bool hasOwnFileHeader(const QFileInfo &file)
{
    // The header's text before its description is the same for every run of every design.
    const QString descriptionMark(QChar(0x1));
    QString header;
    makeFileHeader(header, file.fileName(), descriptionMark, KvFileHeaderInfo());
    const QString start = header.left(header.indexOf(descriptionMark));
    return !start.isEmpty() && readTextFile(file.filePath()).startsWith(start);
}

// Removes the pairs that earlier runs wrote for groups this design no longer has, which nothing would include or
// call any more. The pairs of this run's groups (written or not), the fixed names, links and every file that does
// not begin with this generator's header stay.
KvError removeStalePairs(const QDir &directory, const QSet<QString> &groupBaseNames)
{
    KvError result = KvError::success();
    const QStringList patterns { wrapperBaseName() + QStringLiteral("_*.c"),
                                 wrapperBaseName() + QStringLiteral("_*.h") };
    const QDir::Filters filter = QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive;
    for (const QFileInfo &file : directory.entryInfoList(patterns, filter)) {
        const QString baseName = file.completeBaseName();
        if (groupBaseNames.contains(baseName) || !fixedNameTakenBy(baseName, false).isEmpty() || file.isSymLink()
            || !hasOwnFileHeader(file))
            continue;
        const KvError removed = removeGeneratedFile(file.filePath());
        if (result.isSuccess())
            result = removed;
    }
    return result;
}

} // namespace

personalities::KvConditionalFirmware<personalities::KvPersonalityFwDefine> enabledDefine()
{
    return { personalities::KvPersonalityFwDefine(QStringLiteral("`${INST_NAME}`_ENABLED"), QStringLiteral("1U"),
                                                  QStringLiteral("true"), QStringLiteral("false"), QString(),
                                                  QStringLiteral("true")),
             QStringLiteral("true") };
}

KvCodeGen::KvCodeGen(std::vector<IKvCodeGenDevice *> devices, KvLibraryLine libraryLine, const QDir &outputDirectory)
    : m_outputDirectory(outputDirectory)
    , m_devices(std::move(devices))
    , m_libraryLine(std::move(libraryLine))
    , m_contributors(contributorsOf(m_devices))
{
}

KvCodeGen::~KvCodeGen() = default;

void KvCodeGen::reset()
{
    for (IKvCodeGenDevice *device : m_devices)
        device->resetCodeGenerator();
}

KvFileHeaderInfo KvCodeGen::headerLibraryLines() const
{
    KvFileHeaderInfo info;
    if (m_libraryLine) {
        const auto [librariesDir, version] = m_libraryLine();
        if (!librariesDir.isEmpty())
            info.libraryPath = m_outputDirectory.relativeFilePath(QDir(librariesDir).absolutePath());
        info.libraryVersion = version;
    }
    info.applicationName = QGuiApplication::applicationDisplayName();
    info.applicationVersion = QCoreApplication::applicationVersion();
    return info;
}

std::vector<KvHwBlockProfile> KvCodeGen::sortedProfiles() const
{
    std::vector<KvHwBlockProfile> profiles;
    for (IKvCodeGenDevice *device : m_devices) {
        for (const KvHwBlockProfile &profile : device->archViewProfiles()) {
            if (std::find(profiles.begin(), profiles.end(), profile) == profiles.end())
                profiles.push_back(profile);
        }
    }
    std::stable_sort(profiles.begin(), profiles.end(), [](const KvHwBlockProfile &a, const KvHwBlockProfile &b) {
        return a.evalPriority < b.evalPriority;
    });
    return profiles;
}

KvError KvCodeGen::generateGroup(const std::vector<KvHwBlockProfile> &group, const KvHwBlockProfile *earlierOfSameName,
                                 KvGeneratedFiles &files, const KvDesignRoutingData &routing,
                                 const KvFileHeaderInfo &info)
{
    const KvError safeName = checkGeneratedFileName(group.front().fileName);
    if (safeName.isFailure())
        return safeName;
    const QString baseName = generatedFileName(group.front());
    // The base name also names the pair's init function and include guard.
    if (!isCIdentifier(baseName))
        return pairFailure(baseName,
                           QCoreApplication::translate("codegen",
                                                       "the file name \"%1\" of the profile \"%2\" does "
                                                       "not make a C identifier")
                               .arg(group.front().fileName, group.front().displayName));
    const QString takenBy = nameTakenBy(baseName, routingProfileOf(group) != group.end(), earlierOfSameName);
    if (!takenBy.isEmpty())
        return pairFailure(
            baseName,
            QCoreApplication::translate("codegen", "the file name \"%1\" of the profile \"%2\" is taken by %3")
                .arg(group.front().fileName, group.front().displayName, takenBy));
    return guardedPairStep(baseName, [&] { return writeGroupFiles(group, files, routing, info); });
}

KvError KvCodeGen::writeGroupFiles(const std::vector<KvHwBlockProfile> &group, KvGeneratedFiles &files,
                                   const KvDesignRoutingData &routing, const KvFileHeaderInfo &info)
{
    const auto routingProfile = routingProfileOf(group);
    if (routingProfile != group.end())
        return m_contributors.writeConnectivityFiles(routingProfile->fileName, routingProfile->description, files,
                                                     routing, info);

    std::vector<KvFirmwareRecord> records;
    KvRequiredVersions required;
    for (IKvCodeGenDevice *device : m_devices) {
        std::vector<KvCodeGenPersonality> placed;
        for (KvCodeGenPersonality &personality : device->personalities()) {
            if (personality.profile
                && std::find(group.begin(), group.end(), *personality.profile) != group.end())
                placed.push_back(std::move(personality));
        }
        std::stable_sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) {
            return a.locationId < b.locationId;
        });
        for (KvCodeGenPersonality &personality : placed) {
            records.push_back(std::move(personality.firmware));
            for (const auto &[libraryId, version] : personality.requirements)
                requireVersion(required, libraryId, version);
        }
    }
    return writePersonalityFiles(records, required, generatedFileName(group.front()), group.front().description,
                                 files, info);
}

// The sentinel is written last and only after a run in which every step succeeded, so that it never claims fresh
// sources beside stale or missing ones; a failed run removes the sentinel of an earlier run for the same reason.
KvResultOrError<std::vector<QFileInfo>> KvCodeGen::generate(const KvDesignRoutingData &routing,
                                                            const std::vector<personalities::KvDesignNotice> &notices)
{
    const KvFileHeaderInfo info = headerLibraryLines();
    const QString directory = m_outputDirectory.path();
    const KvError created = createOutputDirectory(directory);
    if (created.isFailure()) {
        // The sentinel step needs the directory too and fails the same way; nothing is written.
        return KvError(-1, summaryOf({ created, created }));
    }
    std::vector<KvError> results;
    KvGeneratedFiles files;
    files.outputDirectory = m_outputDirectory;
    results.push_back(guardedFileStep(noticesFileBaseName() + QStringLiteral(".h"),
                                      [&] { return writeNoticesFile(files, notices, directory, info); }));
    QSet<QString> groupBaseNames;
    // The first profile of each group by its base name in lower case.
    std::map<QString, KvHwBlockProfile> firstOfName;
    for (const std::vector<KvHwBlockProfile> &group : groupByFileName(sortedProfiles())) {
        const QString baseName = generatedFileName(group.front());
        groupBaseNames.insert(baseName);
        const auto [first, isFirst] = firstOfName.emplace(baseName.toLower(), group.front());
        results.push_back(generateGroup(group, isFirst ? nullptr : &first->second, files, routing, info));
    }
    results.push_back(removeStalePairs(m_outputDirectory, groupBaseNames));
    results.push_back(
        guardedFileStep(wrapperBaseName() + QStringLiteral(".h"), [&] { return writeWrapperHeader(files, info); }));
    results.push_back(
        guardedFileStep(wrapperBaseName() + QStringLiteral(".c"), [&] { return writeWrapperSource(files, info); }));
    const QString sentinel = QDir(directory).filePath(wrapperBaseName() + QStringLiteral(".timestamp"));
    if (std::any_of(results.begin(), results.end(), [](const KvError &result) { return result.isFailure(); })) {
        results.push_back(removeGeneratedFile(sentinel));
        return KvError(-1, summaryOf(results));
    }
    const KvError stamped = writeTimestampFile(directory, info, wrapperBaseName());
    if (stamped.isFailure())
        return KvError(-1, summaryOf({ stamped }));
    return files.files;
}

KvError KvCodeGen::clean()
{
    const QFileInfo folder(m_outputDirectory.path());
    if (!folder.exists() && !folder.isSymLink())
        return KvError::success();
    const KvError failed(-1, QStringLiteral(" Unable to delete directory: %1.").arg(m_outputDirectory.path()));
    if (folder.isSymLink() || !folder.isDir())
        return failed;
    bool removedAll = true;
    const QFileInfoList entries = m_outputDirectory.entryInfoList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (isOwnFileName(entry.fileName()) && !entry.isSymLink() && entry.isFile())
            removedAll = QFile::remove(entry.filePath()) && removedAll;
    }
    if (!removedAll)
        return failed;
    if (m_outputDirectory.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden))
        QDir().rmdir(m_outputDirectory.absolutePath());
    return KvError::success();
}

} // namespace orvia::config_toolkit::config_hw::codegen

#include "moc_KvCodeGen.cpp"
