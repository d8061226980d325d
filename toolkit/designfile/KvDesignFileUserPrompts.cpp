/*
 * Puts the design side's questions to the user and returns the answers as plain values: an id, a
 * path, a button or a record. File dialogs and message boxes go to the shell's message layer,
 * while the new-design dialog and the pick list are built here and run through runDialog. The
 * questions lift a busy cursor while they are open. The new-design prompt and the library chooser
 * share one settings group, so a library picked from within the new-design dialog is also the
 * remembered one for later library choices. A cancelled question writes nothing to that store.
 */
#include "toolkit/designfile/KvDesignFileUserPrompts.h"

#include "base/KvSettingsStore.h"
#include "shell/KvUserMessages.h"
#include "toolkit/designfile/KvNewDesignData.h"
#include "toolkit/designfile/KvNewDesignDialog.h"
#include "toolkit/designfile/KvOverrideCursor.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace orvia::config_toolkit {

namespace {

// Built on the first call instead of at program start, so tr can use translators installed by
// then. The translated text is kept from then on.
const QString &designFilter()
{
    static const QString filter = KvDesignFileUserPrompts::tr("Design files (*.orvia)");
    return filter;
}

const QString &libraryFileName()
{
    static const QString name = QStringLiteral("devicesupport.xml");
    return name;
}

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// While an operation's busy cursor is showing, a question gets the ordinary arrow for as long as it is asked.
class KvArrowCursorForPrompt
{
public:
    KvArrowCursorForPrompt()
    {
        // With no override cursor showing, the optional stays empty and no cursor is pushed, so
        // nothing has to be undone at the end of the scope.
        if (QApplication::overrideCursor())
            arrow.emplace(Qt::ArrowCursor);
    }

private:
    std::optional<KvOverrideCursor> arrow;
};

// The settings store entered at the remembered answers' group for as long as it lives.
std::unique_ptr<QSettings> openRememberedAnswers()
{
    // The group stays entered in the returned store, so callers use the bare keys. Another
    // beginGroup on it would move those keys one level deeper.
    std::unique_ptr<QSettings> store = openSettingsStore();
    store->beginGroup(KvDesignFileUserPrompts::settingsGroup());
    return store;
}

QWidget *dialogParent()
{
    // Null when no window of the application is active; the dialog then simply has no parent.
    return QApplication::activeWindow();
}

// Where the library dialog starts: the folder of the candidate (or the candidate folder itself), else the
// nearest existing folder above it, else the current directory.
QString libraryStartFolder(const QString &candidate)
{
    const QFileInfo info(candidate);
    // The existence check has to come first, because the canonical path of something missing is
    // empty. For an existing entry, links are resolved.
    if (!candidate.isEmpty() && info.exists())
        return info.isDir() ? info.canonicalFilePath() : info.canonicalPath();
    if (!candidate.isEmpty()) {
        // Only two levels are tried. For a missing /a/b/devicesupport.xml the result is /a/b if
        // that folder exists, else /a, and if that is missing too the current directory.
        const QFileInfo container(info.absolutePath());
        if (container.isDir())
            return container.absoluteFilePath();
        const QFileInfo parent(container.absolutePath());
        if (parent.isDir())
            return parent.absoluteFilePath();
    }
    return QDir::currentPath();
}

bool namesSomethingThatExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace

KvDesignFileUserPrompts::KvDesignFileUserPrompts()
    : IKvFileManagerUserPrompts(nullptr)
{
}

KvDesignFileUserPrompts::~KvDesignFileUserPrompts() = default;

// The group and the keys below name values kept between runs. Changing one of these strings makes
// the answers stored under the old name unreachable.
const QString &KvDesignFileUserPrompts::settingsGroup()
{
    static const QString group = QStringLiteral("KvBackendWrapper");
    return group;
}

const QString &KvDesignFileUserPrompts::hintKey()
{
    static const QString key = QStringLiteral("hint");
    return key;
}

const QString &KvDesignFileUserPrompts::mpnKey()
{
    static const QString key = QStringLiteral("mpn");
    return key;
}

const QString &KvDesignFileUserPrompts::companionMpnsKey()
{
    static const QString key = QStringLiteral("companion_mpns");
    return key;
}

QString KvDesignFileUserPrompts::getSaveFileName()
{
    const KvArrowCursorForPrompt cursor;
    QString fileName
        = KvUserMessages::current().saveFileName(dialogParent(), tr("Save Design"), QDir::currentPath(), designFilter());
    // Any suffix counts as typed: "board" becomes "board.orvia", but "board.v2" stays as it is.
    // The empty check keeps a cancelled dialog from turning into a file named only ".orvia".
    if (!fileName.isEmpty() && QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".orvia");
    return fileName;
}

QMessageBox::StandardButton KvDesignFileUserPrompts::askSaveChanges(bool allowDiscard)
{
    const KvArrowCursorForPrompt cursor;
    // Without allowDiscard there is no No button, so the user can only save or cancel. Callers
    // then need to handle just those two answers.
    const QMessageBox::StandardButtons buttons = allowDiscard
        ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
        : QMessageBox::Yes | QMessageBox::Cancel;
    return KvUserMessages::warning(dialogParent(), QGuiApplication::applicationDisplayName(),
                                   tr("The document has been modified.\nDo you want to save your changes?"), buttons,
                                   QMessageBox::Yes);
}

QString KvDesignFileUserPrompts::getOpenFileName()
{
    const KvArrowCursorForPrompt cursor;
    return KvUserMessages::current().openFileName(dialogParent(), tr("Open Design"), QDir::currentPath(),
                                                  designFilter());
}

std::unique_ptr<KvNewDesignData> KvDesignFileUserPrompts::promptNewDesign(
    const QString &suggestedFileName, const std::optional<QString> &mcuMpn,
    const std::optional<QStringList> &companionMpns, const KvNewDesignUpdateCallback &update)
{
    if (!update)
        throw std::bad_function_call();

    const KvArrowCursorForPrompt cursor;
    // Stays open until the function returns: the remembered answers are read here and the new ones
    // written through the same store after the dialog is accepted.
    const std::unique_ptr<QSettings> store = openRememberedAnswers();
    const QString rememberedMpn = store->value(mpnKey()).toString();
    const QStringList rememberedCompanions = store->value(companionMpnsKey()).toStringList();

    KvNewDesignDialog dialog(dialogParent());
    dialog.setMinimumSize(200, 100);
    {
        // The inner scope ends the wait cursor before the dialog is run. This first fill also
        // happens before any signal is connected, so it cannot start a refresh.
        const KvOverrideCursor wait(Qt::WaitCursor);
        dialog.setFileName(suggestedFileName);
        const KvNewDesignDataUpdate offer = update(dialog.fileName(), dialog.deviceSupportLibraryFileName());
        // A value given by the caller wins even when it is empty: an empty companion list is
        // passed on as such, and only an absent one falls back to the remembered list.
        dialog.applyUpdate(offer, mcuMpn.value_or(rememberedMpn), companionMpns.value_or(rememberedCompanions));
    }

    connect(
        &dialog, &KvNewDesignDialog::customDeviceSupportLibraryRequested, &dialog,
        [this, &dialog](const QString &path) {
            // selectLibraryFile stores the choice at once, so it stays remembered even if the
            // new-design dialog is cancelled afterwards. A cancelled choice leaves the dialog's
            // library alone.
            const QString chosen = selectLibraryFile(path);
            if (!chosen.isEmpty())
                dialog.setDeviceSupportLibrary(chosen, projmgmt::DesignFileHint);
        },
        Qt::DirectConnection);
    // Applying an offer may itself change the file name or library, and the direct connections
    // would then call refresh again from inside itself. The flag drops such nested calls, which
    // could otherwise recurse without end.
    bool refreshing = false;
    const auto refresh = [&] {
        if (refreshing)
            return;
        refreshing = true;
        const KvOverrideCursor wait(Qt::WaitCursor);
        const KvNewDesignDataUpdate offer = update(dialog.fileName(), dialog.deviceSupportLibraryFileName());
        dialog.applyUpdate(offer, rememberedMpn, rememberedCompanions);
        refreshing = false;
    };
    connect(&dialog, &KvNewDesignDialog::fileNameChanged, &dialog, refresh, Qt::DirectConnection);
    connect(&dialog, &KvNewDesignDialog::deviceSupportLibraryFileNameChanged, &dialog, refresh,
            Qt::DirectConnection);

    // A headless run also ends here, after the one update call above. Result 0 marks the record as
    // not accepted, and the remembered device answers are left untouched.
    if (runDialog(dialog) != QDialog::Accepted)
        return std::make_unique<KvNewDesignData>(0, QString(), QStringList(), QString(), projmgmt::Default);

    const QString chosenMpn = dialog.mcuMpn();
    const QStringList chosenCompanions = dialog.checkedCompanions();
    store->setValue(mpnKey(), chosenMpn);
    store->setValue(companionMpnsKey(), chosenCompanions);
    // The MCU comes first in the part number list and the companions follow: MCU A with companions
    // B and C gives A, B, C. An empty MCU would still take the first place.
    return std::make_unique<KvNewDesignData>(KvOpenNewFileData::accepted, dialog.fileName(),
                                             QStringList(chosenMpn) + chosenCompanions,
                                             dialog.deviceSupportLibraryFileName(), dialog.librarySource());
}

QString KvDesignFileUserPrompts::selectDevice(const std::vector<config::ipc::KvDcDevice> &devices)
{
    std::vector<std::pair<QString, QString>> entries;
    for (const config::ipc::KvDcDevice &device : devices)
        entries.emplace_back(fromStd(device.displayName), fromStd(device.id));
    return chooseEntry(tr("Select the device to edit the configuration of."), entries);
}

QString KvDesignFileUserPrompts::selectLibraryFile(const QString &startPath)
{
    const KvArrowCursorForPrompt cursor;
    const std::unique_ptr<QSettings> store = openRememberedAnswers();
    const QString hint = store->value(hintKey()).toString();
    // An existing start path wins, then the remembered library. With neither, the missing start
    // path is still used, since libraryStartFolder can find a folder above it.
    const QString candidate = !hint.isEmpty() && !namesSomethingThatExists(startPath) ? hint : startPath;
    // The fixed file name is appended whatever the candidate was called, so the dialog starts out
    // proposing devicesupport.xml in that folder.
    const QString startSelection = QDir(libraryStartFolder(candidate)).filePath(libraryFileName());

    const QString chosen = KvUserMessages::current().openFileName(
        dialogParent(), tr("Select 'Device Support Library' location."), startSelection,
        tr("Library (%1)").arg(libraryFileName()));
    if (!chosen.isEmpty())
        store->setValue(hintKey(), chosen);
    return chosen;
}

QString KvDesignFileUserPrompts::chooseFromList(const QString &labelText,
                                                const std::vector<config::ipc::KvParamChoice> &choices)
{
    std::vector<std::pair<QString, QString>> entries;
    for (const config::ipc::KvParamChoice &choice : choices)
        entries.emplace_back(fromStd(choice.displayName), fromStd(choice.id));
    return chooseEntry(labelText, entries);
}

// A dialog without title: the label, the list of display names (each carrying its id) and OK and Cancel.
QString KvDesignFileUserPrompts::chooseEntry(const QString &labelText,
                                             const std::vector<std::pair<QString, QString>> &entries)
{
    const KvArrowCursorForPrompt cursor;
    QDialog dialog(dialogParent());
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(labelText, &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *list = new QListWidget(&dialog);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (const auto &[displayName, id] : entries) {
        auto *item = new QListWidgetItem(displayName, list);
        // The id travels with the row, so two entries with the same display name can still be told
        // apart.
        item->setData(Qt::UserRole, id);
    }
    // Preselects the first entry, so OK without a click returns it. An empty list has no current
    // item, which the check after the dialog turns into an empty result.
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if (runDialog(dialog) != QDialog::Accepted || !list->currentItem())
        return QString();
    return list->currentItem()->data(Qt::UserRole).toString();
}

void KvDesignFileUserPrompts::showError(const QString &text, const QString &informativeText,
                                        const QString &detailedText)
{
    showMessage(QMessageBox::Critical, text, informativeText, detailedText);
}

void KvDesignFileUserPrompts::showInformation(const QString &text, const QString &informativeText,
                                              const QString &detailedText)
{
    showMessage(QMessageBox::Information, text, informativeText, detailedText);
}

void KvDesignFileUserPrompts::showWarning(const QString &text, const QString &informativeText,
                                          const QString &detailedText)
{
    showMessage(QMessageBox::Warning, text, informativeText, detailedText);
}

// The shell's message boxes carry one text: the parts that are given follow each other, a blank line apart.
void KvDesignFileUserPrompts::showMessage(QMessageBox::Icon icon, const QString &text, const QString &informativeText,
                                          const QString &detailedText)
{
    const KvArrowCursorForPrompt cursor;
    QStringList parts;
    for (const QString &part : { text, informativeText, detailedText }) {
        if (!part.isEmpty())
            parts << part;
    }
    KvUserMessages::current().showMessage(icon, dialogParent(), QGuiApplication::applicationDisplayName(),
                                          parts.join(QStringLiteral("\n\n")), QMessageBox::Ok, QMessageBox::Ok);
}

bool KvDesignFileUserPrompts::confirmLibraryPrograms(const QString &canonicalLibraryPath)
{
    // Refuses before the message layer is asked, so no automatic answer given there can allow the
    // programs to run.
    if (KvUserMessages::isHeadless())
        return false;
    const KvArrowCursorForPrompt cursor;
    const QMessageBox::StandardButton answer = KvUserMessages::warning(
        dialogParent(), QGuiApplication::applicationDisplayName(),
        tr("The design names the device support library\n%1\nwhich you have not chosen yourself. Its tool "
           "programs run whenever the design is saved.\n\nDo you trust this library and allow its programs to run?")
            .arg(canonicalLibraryPath),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Only an explicit Yes allows the programs. No is the default button, so pressing Enter
    // without reading refuses.
    return answer == QMessageBox::Yes;
}

int KvDesignFileUserPrompts::runDialog(QDialog &dialog)
{
    if (KvUserMessages::isHeadless())
        return QDialog::Rejected;
    // Blocks in its own event loop until the dialog closes. Callers rely on this: their dialogs
    // live on the stack, their slots capture locals by reference, and they read the widgets after
    // it returns.
    return dialog.exec();
}

} // namespace orvia::config_toolkit

#include "moc_KvDesignFileUserPrompts.cpp"
