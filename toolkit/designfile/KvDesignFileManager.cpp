/*
 * Holds the backend server of the open design and turns what the windows ask for into service
 * calls. Opening or creating a design puts a new server in place, calls it, and then rebuilds the
 * device modifiers, one per device, through which the edits to locations and parameters go. Those
 * modifiers use the server, so they are dropped before it on closing. Failures reach the user
 * through the prompts, whether the service filled an error record or threw a Thrift exception.
 * Fixes enter through performFixup(), while applyFixup() and emitChanges() serve the undo
 * commands.
 */
#include "toolkit/designfile/KvDesignFileManager.h"

#include "base/KvNoticeList.h"
#include "base/KvNoticeType.h"
#include "base/KvProcessEnd.h"
#include "toolkit/design/IKvBackendServer.h"
#include "toolkit/design/KvBackendAdapter.h"
#include "toolkit/design/KvToolsDirectory.h"
#include "toolkit/designfile/KvDesignChangeSet.h"
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"
#include "toolkit/designfile/KvDesignFileFixup.h"
#include "toolkit/designfile/KvDesignFileIcons.h"
#include "toolkit/designfile/KvDesignFileUserPrompts.h"
#include "toolkit/designfile/KvDesignNoticeConversion.h"
#include "toolkit/designfile/KvLocationInfoLocation.h"
#include "toolkit/designfile/KvNewDesignData.h"
#include "toolkit/designfile/KvPersonalityUpdateUndoCommand.h"
#include "toolkit/devicedb/KvNaturalOrder.h"
#include "toolkit/ipc/ConfiguratorBackend.h"
#include "toolkit/projmgmt/KvConfirmedLibrary.h"
#include "toolkit/projmgmt/KvDesignFile.h"
#include "toolkit/projmgmt/KvDeviceSupportLibraryFinderChainBase.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUndoStack>
#include <QtDebug>

#include <algorithm>
#include <deque>
#include <map>
#include <thrift/Thrift.h>
#include <utility>

namespace orvia::config_toolkit {

namespace rpc = ::orvia::config::ipc;

namespace {

// Encodes as UTF-8, the inverse of fromServiceText(), so that paths and part numbers keep their
// non-ASCII characters on the way to the service and back.
std::string toServiceText(const QString &text)
{
    return text.toUtf8().toStdString();
}

QString fromServiceText(const std::string &text)
{
    // The size is passed along, so the text is not cut at an embedded null character.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// A service result starts as a failure without a message, so that a call that fills nothing counts as failed.
rpc::KvErr unfilledServiceError()
{
    rpc::KvErr err;
    err.success = false;
    // The type matters to a failed open: reportFailedOpen() offers the choice of another library
    // for UNSPECIFIED alone, so an exception or a missing server can lead there.
    err.type = rpc::KvErrType::UNSPECIFIED;
    return err;
}

// Runs one service call that fills an error record; a Thrift exception becomes a failure carrying its text.
template<typename Call> rpc::KvErr callService(Call &&call)
{
    rpc::KvErr err = unfilledServiceError();
    try {
        call(err);
    } catch (const apache::thrift::TException &exception) {
        // The call may have filled part of the record before it threw, so success is cleared
        // again. The type stays as the call left it, which is UNSPECIFIED unless the service had
        // already set another.
        err.success = false;
        err.message = exception.what();
    }
    return err;
}

// Asks for the notices for the sake of the work this causes in the service; the answer itself is
// dropped. A Thrift exception is swallowed, because the design is already open and this step is
// not needed for that.
void routeAhead(rpc::ConfiguratorBackendIf &backend)
{
    try {
        std::vector<rpc::KvNotice> notices;
        backend.getAllNotices(notices);
    } catch (const apache::thrift::TException &) {
        // The window's own request reports what fails.
    }
}

// The files of a folder by name, each with its modification time and size; an absent folder has none. A file put
// back with its old content and time, as a file set puts back the files it replaced once a later one cannot be put
// in place, is as it was; the timestamp renewed with the same text is not.
using KvFolderFiles = std::map<QString, std::pair<qint64, qint64>>;

// Takes one look at a folder, to be compared with another by writtenFiles() and removedFiles().
// Subfolders are neither listed nor entered.
KvFolderFiles folderFiles(const QString &folder)
{
    KvFolderFiles files;
    // An empty path would make QDir list the current directory, and unrelated files would then be
    // reported as the work of the code generation.
    if (folder.isEmpty())
        return files;
    // Hidden and system files are asked for explicitly, as a plain listing leaves them out and a
    // change to one would go unreported.
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        files[file.fileName()] = { file.lastModified().toMSecsSinceEpoch(), file.size() };
    return files;
}

// The files that are new or changed since the earlier look at the folder, by name.
QStringList writtenFiles(const KvFolderFiles &before, const KvFolderFiles &after)
{
    QStringList written;
    // With a.c at (100, 5) and b.c at (100, 7) before, and a.c at (100, 5), b.c at (200, 7) and
    // c.c at (200, 3) after, the result is b.c and c.c: b.c has a new time at the same size, and
    // c.c has no earlier entry.
    for (const auto &[name, state] : after) {
        const auto earlier = before.find(name);
        if (earlier == before.end() || earlier->second != state)
            written << name;
    }
    return written;
}

// The files that were in the folder at the earlier look and are gone, by name.
QStringList removedFiles(const KvFolderFiles &before, const KvFolderFiles &after)
{
    QStringList removed;
    // Files are matched by name alone, so a renamed file counts twice: its old name as removed
    // here, its new name as written in writtenFiles().
    for (const auto &entry : before) {
        if (after.find(entry.first) == after.end())
            removed << entry.first;
    }
    return removed;
}

// Resolves symbolic links and dot segments, so that a library is shown and remembered under one
// spelling. canonicalFilePath() is empty for a path that does not exist, and the absolute path
// takes its place then.
QString canonicalOrAbsolute(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

// No server is made here: backend() stays null until a design is opened or created. The prompts
// are used without a null check throughout, so they must be valid for as long as the manager is.
KvDesignFileManager::KvDesignFileManager(const QString &libraryOverride, const QString &toolsOverride,
                                         std::optional<KvExpectedDeviceMpns> expectedDevices,
                                         KvDesignFileUserPrompts *prompts, QUndoStack *undoStack, QObject *parent)
    : KvFileManager(prompts, undoStack, parent)
    , m_libraryOverride(libraryOverride)
    , m_toolsOverride(toolsOverride)
    , m_prompts(prompts)
    , m_expectedDevices(std::move(expectedDevices))
{
}

KvDesignFileManager::~KvDesignFileManager()
{
    // The modifiers use the server, and the server's handler still holds any open design.
    m_deviceModifiers.clear();
    m_server.reset();
}

// Finds the tools, gets a server, either the one opened ahead or a new one, and has it open the
// design. An open counts as successful only if the expected devices, when there are any, are
// accepted too. Failures after the tools are found go to reportFailedOpen(), which may call this
// method again with another library.
bool KvDesignFileManager::openExistingFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        m_prompts->showError(tr("Error loading file. File not found."), path, QString());
        return false;
    }
    const KvResultOrError<QString> tools = toolsDirectory();
    if (tools.isFailure()) {
        m_prompts->showError(tools.message(), QString(), QString());
        return false;
    }

    rpc::KvErr err = unfilledServiceError();
    // This has to come before createBackendServer(): a prepared open that does not fit the present
    // request is closed inside this call. An empty result means that the design is opened in the
    // ordinary way.
    std::optional<KvDesignOpenAhead::Opened> ahead = takeOpenAhead(path, tools.value());
    projmgmt::KvDeviceSupportLibraryOpenExistingFinderChain chain(m_libraryOverride, m_toolsOverride, path);
    // The chain is consulted only when nothing was opened ahead; a prepared server has already
    // settled on its library.
    auto server = ahead ? std::move(ahead->server) : createBackendServer(chain, tools.value(), false);
    if (server.isFailure()) {
        err.message = toServiceText(server.message());
    } else {
        m_server = std::move(server.value());
        // A prepared server has already been told to open the design, so its recorded result is
        // used instead of opening a second time.
        err = ahead ? ahead->error
                    : callService([&](rpc::KvErr &out) { backend()->openDesign(out, toServiceText(path)); });
        // A refusal here turns the whole open into a failure, although the service has loaded the
        // design by then.
        if (err.success && m_expectedDevices)
            err = callService([&](rpc::KvErr &out) { backend()->setExpectedDevices(out, expectedDeviceList()); });
        // Done after a failed open as well: the server has been replaced, and modifiers made for
        // the design before it must not stay in use.
        rebuildDeviceModifiers();
        if (err.success) {
            // Asked once the design is open. The answer decides about the library's programs and
            // does not change the outcome of the open.
            confirmLibraryPrograms();
            return true;
        }
    }
    return reportFailedOpen(path, err);
}

// Starts an open before the window asks for it, to be collected by takeOpenAhead(). The function
// handed over captures nothing and works from the request alone, so it depends on no manager. Null
// means that nothing is prepared; the ordinary open then does all the work and reports missing
// tools itself.
std::unique_ptr<KvDesignOpenAhead> KvDesignFileManager::openAhead(const QString &libraryOverride,
                                                                  const QString &toolsOverride, const QString &path,
                                                                  bool checksDevices)
{
    const KvResultOrError<QString> tools = toolsDirectoryFor(toolsOverride);
    if (tools.isFailure() || !KvDesignOpenAhead::isPossible())
        return nullptr;
    return std::make_unique<KvDesignOpenAhead>(
        KvDesignOpenAhead::Request { libraryOverride, toolsOverride, path, tools.value(), checksDevices },
        [](const KvDesignOpenAhead::Request &request) {
            projmgmt::KvDeviceSupportLibraryOpenExistingFinderChain chain(request.libraryOverride,
                                                                          request.toolsOverride, request.path);
            // The chips of the design's devices are built while the library's templates are read and the design is
            // locked and read.
            KvDesignOpenAhead::Opened opened { createBackendAdapter(chain, request.toolsDirectory, false, request.path),
                                               unfilledServiceError() };
            // Without a server the error record stays unfilled; openExistingFile() checks the
            // server first and reports its message instead.
            if (opened.server.isSuccess()) {
                IKvBackendServer &server = *opened.server.value();
                opened.error = callService(
                    [&](rpc::KvErr &out) { server.backend()->openDesign(out, toServiceText(request.path)); });
                // The window asks for the design's notices as soon as it has the design: the routing they need is
                // done here, while the window is still being built, and kept by the service until an edit. The
                // devices to check are given after the open, and notices made before would not check them.
                if (opened.error.success && !request.checksDevices)
                    routeAhead(*server.backend());
                // A run opened ahead generates code: what that needs of the library is made ready meanwhile.
                if (opened.error.success)
                    server.prepareCodeGeneration();
            }
            return opened;
        });
}

// Gives out the prepared open if it was made for exactly this path, tools directory, pair of
// overrides and device check. For example, one prepared without a device check does not fit once
// devices are expected: it is discarded and the caller opens the file anew.
std::optional<KvDesignOpenAhead::Opened> KvDesignFileManager::takeOpenAhead(const QString &path,
                                                                            const QString &toolsDirectory)
{
    // The pointer is cleared before anything else, so a prepared open is considered once. The
    // retry after a failed open therefore gets a new server with the newly chosen library.
    KvDesignOpenAhead *ahead = std::exchange(m_openAhead, nullptr);
    if (!ahead || !ahead->isPending())
        return std::nullopt;
    if (ahead->request()
        == KvDesignOpenAhead::Request { m_libraryOverride, m_toolsOverride, path, toolsDirectory,
                                        m_expectedDevices.has_value() })
        return ahead->take();
    // What was opened ahead holds the design's lock: it is closed before the file is opened again.
    ahead->discard();
    return std::nullopt;
}

// Lists the part numbers that the design is expected to hold, in the form that
// setExpectedDevices() takes. The list is empty when nothing is expected.
std::vector<std::string> KvDesignFileManager::expectedDeviceList() const
{
    std::vector<std::string> list;
    if (!m_expectedDevices)
        return list;
    // The MCU goes first and the coprocessors follow in their given order: MCU A with coprocessors
    // B and C gives A, B, C. An empty MCU is left out rather than sent as an empty entry, so the
    // list then begins with B.
    if (!m_expectedDevices->mcuMpn.isEmpty())
        list.push_back(toServiceText(m_expectedDevices->mcuMpn));
    for (const QString &mpn : m_expectedDevices->coprocessorMpns)
        list.push_back(toServiceText(mpn));
    return list;
}

// Ends a failed open in one of three ways. An error with a specific type is shown and nothing
// more; an untyped one is shown with a note about the library override if one is set; otherwise
// the user may choose another library. The result is false except where the open repeated with the
// chosen library succeeds.
bool KvDesignFileManager::reportFailedOpen(const QString &path, const rpc::KvErr &err)
{
    // Both texts go in with a single arg() call. With two calls in a row, a path containing "%2"
    // would have the message inserted in the middle of it.
    const QString text = tr("Error loading file.\n%1\n\n%2").arg(path, fromServiceText(err.message));
    if (err.type != rpc::KvErrType::UNSPECIFIED) {
        m_prompts->showError(text, QString(), QString());
        return false;
    }
    // A repeated open would hand the same override to the finder chain again, so the user is
    // pointed to the override and no library dialog follows.
    if (!m_libraryOverride.isEmpty()) {
        m_prompts->showError(text,
                             tr("Note: there is a device support library command line override set that may be "
                                "the cause of the failure. Check that the value is correct.\n(%1)")
                                 .arg(m_libraryOverride),
                             QString());
        return false;
    }
    m_prompts->showError(text,
                         tr("After clicking OK, a dialog will open allowing you to change the device support "
                            "library, which might be the cause of the current failure."),
                         QString());
    return retryWithChosenLibrary(path);
}

// Forms a loop with openExistingFile() and reportFailedOpen(), which can come back here if the
// chosen library fails too. Each round waits for the user, and an empty choice ends the loop with
// false.
bool KvDesignFileManager::retryWithChosenLibrary(const QString &path)
{
    projmgmt::KvDeviceSupportLibraryOpenExistingFinderChain chain(m_libraryOverride, m_toolsOverride, path);
    // The library found now is just the starting point of the dialog; if none is found, the dialog
    // opens without a suggestion.
    const auto located = chain.locateDeviceSupportLibrary();
    const QString chosen = m_prompts->selectLibraryFile(located.isSuccess() ? located.value().path : QString());
    if (chosen.isEmpty())
        return false;
    // Writing the hint also makes the chosen library the confirmed one.
    const KvError written = projmgmt::writeLibraryHint(QFileInfo(path), chosen);
    // Without the stored hint the next open would search for the library just as the failed one
    // did, so the retry stops here.
    if (written.isFailure()) {
        m_prompts->showError(written.message(), QString(), QString());
        return false;
    }
    // No file is open now, so this repeats the open with the new hint. Its outcome is this open's outcome: a design
    // that did open must not be reported as a failure. The open that asked takes the file as opened and announces
    // it; announcing it here too would make every listener (a device choice among them) run twice.
    return openExistingFile(path);
}

// Settles whether the programs that come with the library may run. A yes is remembered for later
// opens and takes effect on the present server at once. Any other answer leaves the design open
// with the programs held back, and the log tells how to confirm the library.
void KvDesignFileManager::confirmLibraryPrograms()
{
    if (!m_server || m_server->toolProgramsAllowed())
        return;
    const QString library = canonicalOrAbsolute(m_server->libraryPath());
    if (m_prompts->confirmLibraryPrograms(library)) {
        projmgmt::KvConfirmedLibrary::remember(library);
        m_server->allowToolPrograms();
        return;
    }
    // The single arg() call fills both places of %1, in the sentence and in the sample command.
    qWarning().noquote() << tr("The device support library %1 is named only by the design file and has not been "
                               "confirmed, so its configuration tools will not run when the design is saved. To "
                               "confirm it, pass it on the command line (--library %1) or answer Yes when asked "
                               "while opening the design in the window.")
                                .arg(library);
}

// Passes the expected devices to the dialog as optionals: an unset one says that nothing is
// expected, so empty values are not passed on. The callback lets the dialog check a library while
// it is open; it refers to this manager and must not be kept beyond its life.
std::unique_ptr<KvOpenNewFileData> KvDesignFileManager::promptNewDesign(const QString &suggestedName)
{
    std::optional<QString> mcu;
    std::optional<QStringList> coprocessors;
    if (m_expectedDevices) {
        if (!m_expectedDevices->mcuMpn.isEmpty())
            mcu = m_expectedDevices->mcuMpn;
        if (!m_expectedDevices->coprocessorMpns.isEmpty())
            coprocessors = m_expectedDevices->coprocessorMpns;
    }
    return m_prompts->promptNewDesign(suggestedName, mcu, coprocessors,
                                      [this](const QString &designPath, const QString &libraryPath) {
                                          return validateNewDesignLibrary(designPath, libraryPath);
                                      });
}

// Creates the design on a new server and returns its file name, or an empty string if that fails.
// Data that is not a KvNewDesignData gives an empty string without a message. The data is owned
// here and freed on return.
QString KvDesignFileManager::newFile(std::unique_ptr<KvOpenNewFileData> data)
{
    const auto *design = dynamic_cast<const KvNewDesignData *>(data.get());
    if (!design)
        return QString();
    const KvResultOrError<QString> tools = toolsDirectory();
    if (tools.isFailure()) {
        m_prompts->showError(tools.message(), QString(), QString());
        return QString();
    }

    rpc::KvErr err = unfilledServiceError();
    projmgmt::KvDeviceSupportLibraryOpenNewFinderChain chain(design->libraryPath, design->librarySource);
    auto server = createBackendServer(chain, tools.value(), false);
    if (server.isFailure()) {
        err.message = toServiceText(server.message());
    } else {
        m_server = std::move(server.value());
        std::vector<std::string> mpns;
        for (const QString &mpn : design->deviceMpns)
            mpns.push_back(toServiceText(mpn));
        err = callService(
            [&](rpc::KvErr &out) { backend()->createDesign(out, mpns, toServiceText(design->fileName)); });
        // Needed after a failure as well, because the server of the previous design is already
        // gone and its modifiers have to go too.
        rebuildDeviceModifiers();
        if (err.success) {
            storeChosenLibraryAsHint(design->fileName);
            return design->fileName;
        }
    }
    m_prompts->showError(tr("Error creating new file./n%1").arg(design->fileName), fromServiceText(err.message),
                         QString());
    return QString();
}

// Writes the library's path into a design just created, provided that the library's source is the
// design file's hint; with any other source the file is left without one. It relies on the server
// that newFile() has just put in place.
void KvDesignFileManager::storeChosenLibraryAsHint(const QString &designPath)
{
    if (m_server->librarySource() != projmgmt::DesignFileHint)
        return;
    // The user chose this library for the design, so reopening the design through its hint trusts it too.
    projmgmt::KvConfirmedLibrary::remember(m_server->libraryPath());
    bool changed = false;
    const rpc::KvErr err = callService([&](rpc::KvErr &out) {
        // The returned flag tells whether the hint changed and is no error. If it did not change
        // there is nothing to save, and the record has to be marked as successful by hand, since
        // it starts out as a failure.
        changed = backend()->setDeviceLibraryHintPath(toServiceText(m_server->libraryPath()));
        if (changed)
            backend()->saveDesign(out, toServiceText(designPath));
        else
            out.success = true;
    });
    // The design exists but its file lacks the hint: it shows as modified until the next successful save.
    if (!err.success)
        undoStack()->resetClean();
}

// Has the service close the design first and drops the local state only after that has worked. On
// failure the server, the modifiers and the kept notices all stay, so the design remains usable.
// Without a server there is nothing to close, which counts as success.
bool KvDesignFileManager::closeFile()
{
    rpc::KvErr err = unfilledServiceError();
    if (backend())
        err = callService([&](rpc::KvErr &out) { backend()->closeDesign(out); });
    else
        err.success = true;
    if (!err.success) {
        m_prompts->showError(tr("Error closing current file."), fromServiceText(err.message), QString());
        return false;
    }
    // The expected devices belong to the design being closed; left in place, they would be checked
    // against the next one opened.
    m_expectedDevices.reset();
    m_generationNotices.clear();
    // Comes before the server is given up below, because it drops the modifiers that still use
    // that server.
    rebuildDeviceModifiers();
    // Closed while the program quits, the library is not taken apart either: the process ends right after.
    if (KvProcessEnd::applicationIsClosing())
        KvProcessEnd::keep(std::move(m_server));
    m_server.reset();
    return true;
}

// Saves the design and, if asked, generates the code from it. A generation that reports failure
// still returns true, since the file was saved, and is announced through codeGenerationFailed. A
// Thrift exception at any of the steps is shown and returns false.
bool KvDesignFileManager::saveFile(const QString &path, bool generate)
{
    if (!backend()) {
        m_prompts->showError(tr("No design file is open"), QString(), QString());
        return false;
    }
    rpc::KvErr saved = unfilledServiceError();
    rpc::KvErr generated = unfilledServiceError();
    QString generatedFolder;
    KvFolderFiles filesBefore;
    try {
        backend()->saveDesign(saved, toServiceText(path));
        if (saved.success && generate) {
            std::string wrapperPath;
            // The path is asked for to learn the folder that the generation writes to. If it is
            // empty, the folder stays empty too and both looks at it find no files.
            backend()->getGeneratedFilePath(wrapperPath, "kvcfg", "h");
            if (!wrapperPath.empty())
                generatedFolder = QFileInfo(fromServiceText(wrapperPath)).absolutePath();
            // Has to be taken before generateCode() runs, or there would be nothing to compare the
            // folder with afterwards.
            filesBefore = folderFiles(generatedFolder);
            backend()->generateCode(generated, false);
            // Fetched into a local list first, so that an exception leaves the notices of the
            // previous generation in place. The stored list feeds the failure text below and is
            // compared with the current notices in notices().
            std::vector<rpc::KvNotice> all;
            backend()->getAllNotices(all);
            m_generationNotices = std::move(all);
        }
    } catch (const apache::thrift::TException &exception) {
        m_prompts->showError(QString::fromUtf8(exception.what()), QString(), QString());
        return false;
    }
    if (!saved.success) {
        m_prompts->showError(fromServiceText(saved.message), QString(), QString());
        return false;
    }
    // The service's message says what failed, in which file and why, and the folder tells what was written: both
    // go with the notices as the details, so that no one is left with the notices alone when the reason was no
    // notice at all (a file that could not be written, a tool that could not be started).
    if (generate && !generated.success) {
        const KvFolderFiles filesAfter = folderFiles(generatedFolder);
        const QString account = generatedFilesAccount(generatedFolder, writtenFiles(filesBefore, filesAfter),
                                                      removedFiles(filesBefore, filesAfter));
        // Carries the headline, the root causes as HTML and the details. The service's message is
        // trimmed so that one line break separates it from the account of the files.
        emit codeGenerationFailed(
            tr("<p>File successfully saved but there were errors generating the configuration code.</p>"),
            generationFailureInfo(), fromServiceText(generated.message).trimmed() + QLatin1Char('\n') + account);
    }
    return true;
}

// What a failed generation did to the folder: the files it changed (a renewed timestamp among them) and the files
// it removed (an earlier run's timestamp, the pair of a group it no longer writes). It speaks of the generation alone,
// so that it is true of every file there, also of files that others wrote before it in the same folder.
QString KvDesignFileManager::generatedFilesAccount(const QString &folder, const QStringList &written,
                                                   const QStringList &removed)
{
    const QString separator = QStringLiteral(", ");
    const QString shownFolder = QDir::toNativeSeparators(folder);
    // The cases are told apart by which list is empty, so that no sentence ends in an empty
    // enumeration. With a.c and a.h written and nothing removed, the text names "a.c, a.h" as
    // changed and says nothing of removals.
    if (written.isEmpty() && removed.isEmpty())
        return tr("The design's code generation changed no file in %1.").arg(shownFolder);
    if (removed.isEmpty())
        return tr("The design's code generation changed these files in %1: %2; it left every other file there as it "
                  "was.")
            .arg(shownFolder, written.join(separator));
    if (written.isEmpty())
        return tr("The design's code generation removed these files from %1: %2; it left every other file there as "
                  "it was.")
            .arg(shownFolder, removed.join(separator));
    return tr("The design's code generation changed these files in %1: %2; it removed these: %3; it left every "
              "other file there as it was.")
        .arg(shownFolder, written.join(separator), removed.join(separator));
}

// Picks the errors marked as root causes out of the notices kept by saveFile(), so that errors
// which merely follow from others do not crowd the message.
QString KvDesignFileManager::generationFailureInfo() const
{
    std::vector<KvNotice> errors;
    for (const rpc::KvNotice &record : m_generationNotices) {
        if (record.severity == rpc::KvNoticeSeverity::ERROR && record.isRootCause)
            errors.emplace_back(KvNoticeType::fromSeverity(rpc::KvNoticeSeverity::ERROR), nullptr,
                                fromServiceText(record.message));
    }
    // Without such an error there is nothing to sum up, and the pointer to the notice list is left
    // out as well.
    if (errors.empty())
        return QString();
    return noticesToHtml(errors, 3) + tr("See the 'Notice List' for a detailed list.");
}

bool KvDesignFileManager::saveFileAs(const QString &path)
{
    // Code generation is left out here; a save under another name writes the design alone.
    return saveFile(path, false);
}

// Which library the server works with is decided by the finder chain. Unlike the open prepared in
// openAhead(), this passes no design path along.
KvResultOrError<std::unique_ptr<IKvBackendServer>>
KvDesignFileManager::createBackendServer(projmgmt::KvDeviceSupportLibraryFinderChainBase &finderChain,
                                         const QString &toolsDirectory, bool readOnly)
{
    return createBackendAdapter(finderChain, toolsDirectory, readOnly);
}

KvResultOrError<QString> KvDesignFileManager::toolsDirectory() const
{
    return toolsDirectoryFor(m_toolsOverride);
}

// An override is returned as given, without a check that it exists. The search runs only if there
// is none, and finding nothing becomes an error with a text fit for the user.
KvResultOrError<QString> KvDesignFileManager::toolsDirectoryFor(const QString &toolsOverride)
{
    if (!toolsOverride.isEmpty())
        return toolsOverride;
    const QString found = findToolsDirectory(QString(), QString());
    if (found.isEmpty())
        return KvError(-1, toolsDirectoryError());
    return found;
}

// Null while there is no server, so callers test it first. The interface belongs to the server: a
// pointer kept across an open, a new design or a close would be left dangling.
rpc::ConfiguratorBackendIf *KvDesignFileManager::backend() const
{
    return m_server ? m_server->backend() : nullptr;
}

// Throws std::out_of_range for an unknown id, so hasDeviceModifier() has to be asked first. The
// modifier stays owned by the manager and is destroyed by the next rebuildDeviceModifiers().
KvDesignFileDeviceModifier *KvDesignFileManager::deviceModifier(const QString &deviceId) const
{
    return m_deviceModifiers.at(deviceId).get();
}

bool KvDesignFileManager::hasDeviceModifier(const QString &deviceId) const
{
    return m_deviceModifiers.count(deviceId) != 0;
}

// Asks the service anew on each call. Without a server, or after an exception, the list is empty,
// so that loops over it simply do nothing.
std::vector<rpc::KvDcDevice> KvDesignFileManager::designDevices() const
{
    std::vector<rpc::KvDcDevice> devices;
    if (!backend())
        return devices;
    try {
        backend()->getDesignDevices(devices);
    } catch (const apache::thrift::TException &exception) {
        m_prompts->showError(QString::fromUtf8(exception.what()), QString(), QString());
        // The list may be partly filled when the exception arrives; half a list would pass for the
        // whole design.
        devices.clear();
    }
    return devices;
}

// Throws away all modifiers and makes one for each device that the service reports, keyed by
// device id. Pointers obtained earlier from deviceModifier() are invalid afterwards. Without a
// server this merely empties the map.
void KvDesignFileManager::rebuildDeviceModifiers()
{
    m_deviceModifiers.clear();
    for (const rpc::KvDcDevice &device : designDevices()) {
        auto modifier = std::make_unique<KvDesignFileDeviceModifier>(this, device);
        // The manager passes the modifiers' signals on as its own, so listeners connected to the
        // manager need not reconnect when the modifiers are replaced.
        connect(modifier.get(), &KvDesignFileDeviceModifier::locationChanged, this,
                &KvDesignFileManager::locationChanged);
        connect(modifier.get(), &KvDesignFileDeviceModifier::paramValueChanged, this,
                &KvDesignFileManager::paramValueChanged);
        m_deviceModifiers[fromServiceText(device.id)] = std::move(modifier);
    }
}

// Tries a library out for the new-design dialog by building a temporary server on it, which goes
// away on return and leaves the open design's server alone. The answer carries the devices to
// choose from and the library actually found, which the chain may have taken from another place
// than the given path.
KvNewDesignDataUpdate KvDesignFileManager::validateNewDesignLibrary(const QString &designPath,
                                                                    const QString &libraryPath)
{
    projmgmt::KvDeviceSupportLibraryCreateNewFinderChain chain(m_libraryOverride, libraryPath, designPath);
    // Read-only and without a tools directory, as this server is asked just for its devices and
    // for the library's path and source.
    auto server = createBackendServer(chain, QString(), true);
    KvNewDesignDataUpdate answer;
    if (server.isFailure()) {
        // The chain is asked again to tell a library that was found but cannot be used from one
        // that was not found. The first is shown as invalid and its path is returned without
        // devices; the second gives an empty answer and no message.
        const auto located = chain.locateDeviceSupportLibrary();
        if (located.isSuccess()) {
            const projmgmt::KvDeviceSupportLibraryLocation &found = located.value();
            m_prompts->showError(tr("Invalid device support library.\n%1 [%2].")
                                     .arg(found.path, projmgmt::librarySourceName(found.source)),
                                 server.message(), QString());
            answer.libraryPath = found.path;
            answer.librarySource = found.source;
        }
        return answer;
    }
    answer.mcuDevices = supportedDevices(*server.value(), rpc::KvDeviceType::MCU);
    answer.companionDevices = supportedDevices(*server.value(), rpc::KvDeviceType::COMPANION);
    answer.libraryPath = server.value()->libraryPath();
    answer.librarySource = server.value()->librarySource();
    return answer;
}

// Lists the part numbers of one kind that the library supports, sorted for display. The kind is a
// value of the service's device type enumeration.
QStringList KvDesignFileManager::supportedDevices(IKvBackendServer &server, int kind) const
{
    QStringList mpns;
    try {
        std::vector<std::string> found;
        server.backend()->getSupportedDevices(found, kind);
        for (const std::string &mpn : found)
            mpns << fromServiceText(mpn);
    } catch (const apache::thrift::TException &exception) {
        m_prompts->showError(QString::fromUtf8(exception.what()), QString(), QString());
        // Drops what was converted before the exception, so the dialog shows no incomplete choice.
        return QStringList();
    }
    // Digit runs compare by value, so that a part ending in 9 comes before one ending in 10.
    const QCollator &collator = devicedb::naturalCollator();
    std::sort(mpns.begin(), mpns.end(),
              [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return mpns;
}

QString KvDesignFileManager::libraryPath() const
{
    return m_server ? m_server->libraryPath() : QString();
}

int KvDesignFileManager::librarySource() const
{
    return m_server ? m_server->librarySource() : int(projmgmt::Default);
}

// Gets the name of a new library for the open design; an empty result means that no change is to
// be made.
QString KvDesignFileManager::libraryChangeFileName()
{
    // Evaluated from left to right: an unmodified design goes straight to the dialog, and save()
    // runs only after a Yes. A refusal or a failed save ends the change before a library is
    // chosen.
    if (isFileModified() && (m_prompts->askSaveChanges(false) != QMessageBox::Yes || !save()))
        return QString();
    return m_prompts->selectLibraryFile(libraryPath());
}

// Stores the library as the design's hint, saves the design and opens it again, so that a server
// with the new library takes over from the present one. If the hint does not change, nothing is
// saved or reopened.
void KvDesignFileManager::changeLibrary(const QString &libraryFile)
{
    const QString designPath = fileName();
    // After a Yes the pending edits are written by the save() further down, together with the new
    // hint.
    if (isFileModified() && m_prompts->askSaveChanges(false) != QMessageBox::Yes)
        return;
    if (!backend()) {
        m_prompts->showError(tr("No design file is open"), QString(), QString());
        return;
    }
    // The service answers only whether the hint changed: a path the design file cannot hold is told here.
    const KvError refused = projmgmt::KvDesignFile::checkLibraryHintPath(libraryFile);
    if (refused.isFailure()) {
        m_prompts->showError(refused.message(), QString(), QString());
        return;
    }
    try {
        // Kept so that the hint can be put back if the save fails; otherwise the design in memory
        // would name a library that neither its file nor the running server uses.
        std::string oldHint;
        backend()->getDeviceLibraryHintPath(oldHint);
        if (!backend()->setDeviceLibraryHintPath(toServiceText(libraryFile)))
            return;
        if (save()) {
            // The user chose this library: it is trusted when the design is opened again through its hint.
            projmgmt::KvConfirmedLibrary::remember(libraryFile);
            openFile(designPath);
        } else {
            backend()->setDeviceLibraryHintPath(oldHint);
        }
    } catch (const apache::thrift::TException &exception) {
        m_prompts->showError(QString::fromUtf8(exception.what()), QString(), QString());
    }
}

// Finds the devices that have at least one location for the template. None is an error, a single
// one is taken without asking, and from two on the user decides.
KvResultOrError<QString> KvDesignFileManager::selectDeviceFor(const QString &templateId)
{
    std::vector<rpc::KvDcDevice> offering;
    for (const rpc::KvDcDevice &device : designDevices()) {
        const QString id = fromServiceText(device.id);
        // The device list comes fresh from the service while the modifiers date from the last
        // rebuild, so an id may have no modifier, and deviceModifier() would throw for it.
        if (!hasDeviceModifier(id))
            continue;
        std::vector<rpc::KvLocationInfo> found;
        deviceModifier(id)->findLocations(templateId, found, true);
        if (!found.empty())
            offering.push_back(device);
    }
    if (offering.empty())
        return KvError(-1, tr("No devices found that support this feature."));
    if (offering.size() == 1)
        return fromServiceText(offering.front().id);
    return m_prompts->selectDevice(offering);
}

// Sets the value directly in the service; no undo command is pushed here. A missing server and a
// refusal by the service end in the same error record, so that one prompt serves both.
void KvDesignFileManager::setConfiguratorParam(const QString &configurator, const QString &name, const QString &value)
{
    rpc::KvErr err = unfilledServiceError();
    if (backend()) {
        err = callService([&](rpc::KvErr &out) {
            backend()->setConfiguratorParam(out, toServiceText(configurator), toServiceText(name),
                                            toServiceText(value));
        });
    } else {
        err.message = toServiceText(tr("No design file is open"));
    }
    if (!err.success)
        m_prompts->showError(fromServiceText(err.message), QString(), QString());
}

// The default is returned in three cases: no server, a failed request and a key that is absent. A
// key stored with an empty value gives the empty text, not the default.
QString KvDesignFileManager::configuratorCustomData(const QString &configurator, const QString &key,
                                                    const QString &defaultValue)
{
    if (!backend())
        return defaultValue;
    std::map<std::string, std::string> data;
    try {
        backend()->getConfiguratorCustomData(data, toServiceText(configurator));
    } catch (const apache::thrift::TException &exception) {
        m_prompts->showError(QString::fromUtf8(exception.what()), QString(), QString());
        return defaultValue;
    }
    const auto entry = data.find(toServiceText(key));
    return entry == data.end() ? defaultValue : fromServiceText(entry->second);
}

// With reportOnly the service tells what a migration would do, and no undo command is made.
// Otherwise the migration runs as an undo command, and the report comes from that command.
rpc::KvPersonalityUpdateReport KvDesignFileManager::migratePersonalities(bool reportOnly)
{
    rpc::KvPersonalityUpdateReport report;
    if (reportOnly) {
        if (backend())
            backend()->migratePersonalities(report, true);
        return report;
    }
    auto *command = new KvPersonalityUpdateUndoCommand(this);
    // push() hands the command over to the stack and runs its redo() at once, so the report and
    // the error are filled in when it returns.
    undoStack()->push(command);
    // The stack keeps the newest command, so it is still there to read.
    report = command->report();
    if (command->error().isFailure())
        m_prompts->showError(command->error().message(), QString(), QString());
    // The migration can change the templates that the modifiers have cached. The caches are
    // emptied before the refresh is announced, or the views would fill themselves with old data
    // again.
    for (auto &entry : m_deviceModifiers)
        entry.second->clearTemplateCache();
    emit completeRefreshRequired();
    return report;
}

// Both run inside undo and redo, where an exception would leave the program: a device the design does not hold
// is reported instead and changes nothing.
KvDesignChangeSet KvDesignFileManager::applyFixup(const rpc::KvFixup &fixup)
{
    const QString deviceId = fixupValue(fixup, rpc::KvFixupDataKey::DEVICE_ID);
    if (!hasDeviceModifier(deviceId)) {
        showUnknownDeviceFixupError(deviceId, fixup);
        // An empty change set names no device, so emitChanges() finds no modifier for it and
        // announces nothing.
        return {};
    }
    return deviceModifier(deviceId)->applyFixup(fixup);
}

void KvDesignFileManager::emitChanges(const KvDesignChangeSet &changes)
{
    // The modifier is looked up by id at the time of the call and not remembered with the changes,
    // because a rebuild in between would have replaced it.
    const QString deviceId = fromServiceText(changes.deviceId);
    if (hasDeviceModifier(deviceId))
        deviceModifier(deviceId)->emitChanges(changes);
}

void KvDesignFileManager::showUnknownDeviceFixupError(const QString &deviceId, const rpc::KvFixup &fixup)
{
    m_prompts->showError(tr("The fix cannot be applied: the design has no device \"%1\".").arg(deviceId),
                         fromServiceText(fixup.description), QString());
}

void KvDesignFileManager::showWarning(const QString &text, const QString &informativeText, const QString &detailedText)
{
    m_prompts->showWarning(text, informativeText, detailedText);
}

// Joins the service's current notices with those kept from the last code generation, and gives
// their fixes an object that applies them through this manager.
KvNotices KvDesignFileManager::notices()
{
    // Without an open file there are simply no notices; a view may ask at that time without
    // causing an error prompt.
    if (fileName().isEmpty() || !backend())
        return {};
    std::vector<rpc::KvNotice> all;
    try {
        backend()->getAllNotices(all);
    } catch (const apache::thrift::TException &exception) {
        m_prompts->showError(QString::fromUtf8(exception.what()), QString(), QString());
        return {};
    }
    // A finding fixed since the last generation drops out here, so that making it again shows it as new.
    m_generationNotices = retainCurrentNotices(m_generationNotices, all);
    return convertDesignNotices(all, m_generationNotices, [this](const rpc::KvFixup &fixup) {
        return std::make_shared<KvDesignFileFixup>(this, fixup);
    });
}

// A key that the fix does not carry reads as an empty string. For the device id this leads callers
// to the message about an unknown device instead of a failed lookup.
QString KvDesignFileManager::fixupValue(const rpc::KvFixup &fixup, int key)
{
    const auto entry = fixup.fixupData.find(static_cast<rpc::KvFixupDataKey::type>(key));
    return entry == fixup.fixupData.end() ? QString() : fromServiceText(entry->second);
}

// Starts a fix chosen by the user: the action picks the modifier's method, which gets the callback
// and the values it needs from the fix. applyFixup() is the counterpart that works inside undo and
// redo.
void KvDesignFileManager::performFixup(std::function<void()> onUndoRedo, const rpc::KvFixup &fixup)
{
    const QString deviceId = fixupValue(fixup, rpc::KvFixupDataKey::DEVICE_ID);
    if (!hasDeviceModifier(deviceId)) {
        showUnknownDeviceFixupError(deviceId, fixup);
        return;
    }
    KvDesignFileDeviceModifier *modifier = deviceModifier(deviceId);
    const auto value = [&fixup](int key) { return fixupValue(fixup, key); };
    // The callback can be moved in each branch because just one of them runs.
    switch (fixup.action) {
    case rpc::KvFixupAction::ENABLE_BLOCK:
        modifier->enablePersonality(std::move(onUndoRedo), value(rpc::KvFixupDataKey::LOCATION),
                                    value(rpc::KvFixupDataKey::LOCATION_DISPLAY_NAME),
                                    value(rpc::KvFixupDataKey::TEMPLATE_ID));
        break;
    case rpc::KvFixupAction::DISABLE_BLOCK:
        modifier->disablePersonality(std::move(onUndoRedo), value(rpc::KvFixupDataKey::LOCATION),
                                     value(rpc::KvFixupDataKey::LOCATION_DISPLAY_NAME));
        break;
    case rpc::KvFixupAction::PARAMETER_VALUE:
        modifier->setParameter(std::move(onUndoRedo), value(rpc::KvFixupDataKey::LOCATION),
                               value(rpc::KvFixupDataKey::LOCATION_DISPLAY_NAME), value(rpc::KvFixupDataKey::PARAM_ID),
                               value(rpc::KvFixupDataKey::PARAM_DISPLAY_NAME), value(rpc::KvFixupDataKey::PARAM_VALUE));
        break;
    // An action not listed above changes nothing, and the callback is dropped without being
    // called.
    default:
        break;
    }
}

// Looks through the location trees of all devices for the personality with the given identifier
// name and returns the first match, or null if there is none. The caller owns the result.
std::unique_ptr<KvLocation> KvDesignFileManager::findPersonalityLocation(const QString &identifierName)
{
    for (const rpc::KvDcDevice &device : designDevices()) {
        const QString deviceId = fromServiceText(device.id);
        if (!hasDeviceModifier(deviceId))
            continue;
        KvDesignFileDeviceModifier *modifier = deviceModifier(deviceId);
        // A queue makes the search go level by level: with roots A and B, and A1 below A, the
        // order is A, B, A1. Within a device a match nearer to the root therefore wins.
        std::deque<rpc::KvLocationInfo> pending;
        for (rpc::KvLocationInfo &root : modifier->locations())
            pending.push_back(std::move(root));
        while (!pending.empty()) {
            // Taken out of the queue before pop_front() destroys the element, as its children are
            // still needed at the end of the loop.
            const rpc::KvLocationInfo location = std::move(pending.front());
            pending.pop_front();
            const QString locationId = fromServiceText(location.id);
            const rpc::KvPersonalityResult result = modifier->personality(locationId);
            // The flag tells whether the optional personality was sent at all. A location without
            // one is no match, but its children are still searched.
            if (result.error.success && result.__isset.personality
                && fromServiceText(result.personality.identifierName) == identifierName) {
                return std::make_unique<KvLocationInfoLocation>(
                    deviceId, locationId, fromServiceText(result.personality.templateData.id), QString(), QString());
            }
            for (const rpc::KvLocationInfo &child : location.children)
                pending.push_back(child);
        }
    }
    return nullptr;
}

std::unique_ptr<KvLocationInfoLocation> KvDesignFileManager::locationFromPath(const QString &deviceId,
                                                                              const QString &dottedPath)
{
    // The last dot separates the parameter from its location: "A.B.rate" gives location "A.B" and
    // parameter "rate". A path without a dot, such as "A", is used as both.
    const int dot = dottedPath.lastIndexOf(QLatin1Char('.'));
    const QString location = dot < 0 ? dottedPath : dottedPath.left(dot);
    const QString param = dot < 0 ? dottedPath : dottedPath.mid(dot + 1);
    return std::make_unique<KvLocationInfoLocation>(deviceId, location, QString(), param, QString());
}

// Translates the guidance of a parameter choice into its mark. A null icon, returned for a choice
// without guidance or with an unlisted value, stands for no mark.
QIcon KvDesignFileManager::guidanceIcon(const rpc::KvParamChoice &choice)
{
    // The field is optional in the service's record; unless its flag is set, the value was not
    // sent and must not be read as a recommendation.
    if (!choice.__isset.guidance)
        return QIcon();
    switch (choice.guidance) {
    case rpc::KvChoiceGuidance::PREFERRED:
        return preferredIcon();
    case rpc::KvChoiceGuidance::VALID:
        return validIcon();
    case rpc::KvChoiceGuidance::CONSTRAINED:
        return constrainedIcon();
    default:
        return QIcon();
    }
}

} // namespace orvia::config_toolkit

#include "moc_KvDesignFileManager.cpp"
