// The configuration file commands of the configurator window: New, Open, Close, Import, Save, Save As and
// Export, with the prompts that guard them, the file dialogs and the failure messages.
#include "base/KvConfigFileManager.h"
#include "base/KvConfigurationBase.h"
#include "shell/KvMainWindowExt.h"
#include "shell/KvUserMessages.h"

#include <QApplication>
#include <QFileInfo>

namespace orvia::config_toolkit {

namespace {

// A failure that carries no message: the user cancelled, or the failure has already been shown.
KvError silentFailure()
{
    // showFailure skips an empty message, so a command that ends this way only refreshes the
    // window.
    return KvError(QString());
}

QString messageTitle()
{
    return QGuiApplication::applicationDisplayName();
}

} // namespace

// The lower-case word goes inside a sentence, "Failed to import the configuration."; the
// capitalised form opens a dialog title, "Import Configuration File". They are separate strings so
// that each can be translated for its place.
QString KvMainWindowExt::openOperationWord(bool isImport)
{
    return isImport ? tr("import") : tr("open");
}

QString KvMainWindowExt::openOperationTitle(bool isImport)
{
    return isImport ? tr("Import") : tr("Open");
}

QString KvMainWindowExt::saveOperationWord(bool isExport)
{
    return isExport ? tr("export") : tr("save");
}

QString KvMainWindowExt::saveOperationTitle(bool isExport)
{
    return isExport ? tr("Export") : tr("Save");
}

// Hooks and commands are virtual, and a call through a member pointer still reaches a derived
// override. When the hook declines, nothing is run, reported or refreshed here. After the command
// the refresh follows even on failure, since the attempt may have left a status text or a changed
// state.
void KvMainWindowExt::runCommand(BeforeHook before, Command command, const QString &failurePrefix)
{
    if (!(this->*before)())
        return;
    const KvError result = (this->*command)();
    showFailure(failurePrefix, result);
    updateTitleAndActions();
}

void KvMainWindowExt::on_actionNewConfigTriggered()
{
    runCommand(&KvMainWindowExt::beforeNewConfig, &KvMainWindowExt::newConfig,
               tr("Failed to create new configuration.\n."));
}

void KvMainWindowExt::on_actionOpenConfigTriggered()
{
    runCommand(&KvMainWindowExt::beforeOpenConfig, &KvMainWindowExt::openConfig,
               tr("Failed to open the configuration.\n."));
}

void KvMainWindowExt::on_actionCloseConfigTriggered()
{
    runCommand(&KvMainWindowExt::beforeCloseConfig, &KvMainWindowExt::closeConfig,
               tr("Failed to close the configuration.\n."));
}

void KvMainWindowExt::on_actionImportConfigTriggered()
{
    runCommand(&KvMainWindowExt::beforeImportConfig, &KvMainWindowExt::importConfig,
               tr("Failed to import the configuration.\n"));
}

void KvMainWindowExt::on_actionSaveConfigTriggered()
{
    // A configuration that was never saved is saved as with Save As: error check, dialog, no disk-change check.
    if (!configFileManager->hasFilePath()) {
        on_actionSaveAsConfigTriggered();
        return;
    }
    runCommand(&KvMainWindowExt::beforeSaveConfig, &KvMainWindowExt::saveConfig,
               tr("Failed to save the configuration.\n"));
}

void KvMainWindowExt::on_actionSaveAsConfigTriggered()
{
    runCommand(&KvMainWindowExt::beforeSaveAsConfig, &KvMainWindowExt::saveAsConfig,
               tr("Failed to save the configuration.\n"));
}

void KvMainWindowExt::on_actionExportConfigTriggered()
{
    runCommand(&KvMainWindowExt::beforeExportConfig, &KvMainWindowExt::exportConfig,
               tr("Failed to export the configuration.\n"));
}

// New, Open, Close and Import replace the current configuration, so their hooks ask about unsaved
// changes. An override returning false stops the command without a message.
bool KvMainWindowExt::beforeNewConfig()
{
    return maybeSave();
}

bool KvMainWindowExt::beforeOpenConfig()
{
    return maybeSave();
}

bool KvMainWindowExt::beforeCloseConfig()
{
    return maybeSave();
}

bool KvMainWindowExt::beforeImportConfig()
{
    return maybeSave();
}

bool KvMainWindowExt::beforeSaveConfig()
{
    // The disk check comes first; if the user declines to overwrite, the question about errors is
    // not asked.
    return confirmOverwriteIfChanged() && checkErrorsBeforeSave(false);
}

// There is no disk check here, because the user picks the target in the dialog that follows.
bool KvMainWindowExt::beforeSaveAsConfig()
{
    return checkErrorsBeforeSave(false);
}

bool KvMainWindowExt::beforeExportConfig()
{
    return checkErrorsBeforeSave(true);
}

KvError KvMainWindowExt::newConfig()
{
    configFileManager->newConfiguration();
    return KvError::success();
}

KvError KvMainWindowExt::openConfig()
{
    return openFileDialog(false);
}

KvError KvMainWindowExt::closeConfig()
{
    configFileManager->closeConfiguration();
    return KvError::success();
}

KvError KvMainWindowExt::importConfig()
{
    return openFileDialog(true);
}

KvError KvMainWindowExt::saveConfig()
{
    return saveConfigFile();
}

KvError KvMainWindowExt::saveAsConfig()
{
    return saveFileDialog(false);
}

KvError KvMainWindowExt::exportConfig()
{
    return saveFileDialog(true);
}

void KvMainWindowExt::showFailure(const QString &prefix, const KvError &error)
{
    // Both tests matter: openConfigFile returns code 0 with a message after a success, and a
    // silent failure has no message.
    if (error.code != 0 && !error.message().isEmpty())
        showWarning(prefix + error.message());
}

void KvMainWindowExt::showWarning(const QString &text)
{
    if (!text.isEmpty())
        KvUserMessages::warning(this, messageTitle(), text, QMessageBox::Ok);
}

// True means the caller may discard the current configuration: nothing was modified, the user
// chose No, or the save succeeded. Cancel, a declined check and a failed save all give false and
// leave the edits in place. For a configuration without a path, Yes leads to the file dialog, and
// cancelling that counts as a failed save.
bool KvMainWindowExt::maybeSave()
{
    if (!isModified())
        return true;
    const QMessageBox::StandardButton answer = KvUserMessages::question(
        this, messageTitle(), tr("The configuration has been modified.\nDo you want to save your changes?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::No)
        return true;
    // Whatever is neither Yes nor No stops the caller.
    if (answer != QMessageBox::Yes)
        return false;
    if (!checkErrorsBeforeSave(false) || !confirmOverwriteIfChanged())
        return false;
    const KvError saved = saveConfigFile();
    // This save does not pass through runCommand, so the refresh and the failure message are done
    // here.
    updateTitleAndActions();
    if (saved.isFailure()) {
        showFailure(tr("Failed to save the configuration.\n"), saved);
        return false;
    }
    return true;
}

bool KvMainWindowExt::checkErrorsBeforeSave(bool isExport)
{
    // An editor that is still open commits its value when it loses the focus.
    if (QWidget *focus = QApplication::focusWidget()) {
        focus->clearFocus();
        // Gives the focus back so that the user can go on typing in the same editor. Both calls
        // come before the errors are collected; otherwise the value just typed would be missing
        // from the check.
        focus->setFocus(Qt::OtherFocusReason);
    }
    const QString errors = formatConfigurationErrors();
    if (errors.isEmpty())
        return true;
    QString text = tr("The configuration contains errors:\n") + errors;
    // With errors present, a tool that forbids saving ends here. Otherwise the user decides, and
    // for an export the question reads "Do you want to export configuration?".
    if (forbidSavingWithErrors()) {
        text += tr("\nPlease fix them in order to save the configuration.");
        KvUserMessages::critical(this, messageTitle(), text, QMessageBox::Ok);
        return false;
    }
    text += tr("\nDo you want to %1 configuration?").arg(saveOperationWord(isExport));
    return KvUserMessages::warning(this, messageTitle(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// True when the file is unchanged or the user accepts overwriting it. The check only asks; it does
// not reload the file.
bool KvMainWindowExt::confirmOverwriteIfChanged()
{
    if (!configFileManager->fileChangedOnDisk())
        return true;
    return KvUserMessages::question(
               this, messageTitle(),
               tr("Date/time of file '%1' changed. Rewrite anyway?").arg(configFileManager->filePath()),
               QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok;
}

QString KvMainWindowExt::configFileFilter()
{
    // The placeholder directly follows the asterisk, so the extension has to include its dot:
    // ".abc" gives "*.abc".
    return tr("Configurator files (*%1);;Obsolete configurator files (*.h);;All files (*.*)")
        .arg(configFileManager->fileExtension());
}

KvError KvMainWindowExt::openFileDialog(bool isImport)
{
    const QString file
        = KvUserMessages::current().openFileName(this, tr("%1 Configuration File").arg(openOperationTitle(isImport)),
                                                 configFileManager->dialogPath(), configFileFilter());
    // Cancelling the dialog leaves the current configuration loaded.
    if (file.isEmpty())
        return silentFailure();
    return openConfigFile(file, isImport);
}

KvError KvMainWindowExt::openConfigFile(const QString &path, bool isImport)
{
    const KvError result = loadConfigFile(path, isImport);
    // Refreshes before the message box opens, so the window behind it already shows the state
    // after the attempt.
    updateTitleAndActions();
    if (result.isFailure()) {
        showFailure(tr("Failed to %1 the configuration.\n").arg(openOperationWord(isImport)), result);
        // The failure has been shown, so a silent one is returned; otherwise runCommand would show
        // it a second time.
        return silentFailure();
    }
    // Keeps a message that came with a successful load, but with code 0, so showFailure does not
    // present it as an error.
    return KvError(0, result.message());
}

KvError KvMainWindowExt::loadConfigFile(const QString &path, bool isImport)
{
    if (path.isEmpty())
        return silentFailure();
    const QString canonical = KvConfigFileManager::canonicalPath(path);
    // Stays until the caller refreshes: openConfigFile and initFromCommandLine both clear it
    // through updateTitleAndActions.
    showStatusMessage(tr("Loading %1...", "General status in status bar").arg(canonical));
    const KvError result = isImport ? configFileManager->importFile(canonical) : configFileManager->openFile(canonical);
    // Records the path the manager reports as open and not the one passed in. If that is empty,
    // addRecentFile ignores it.
    if (result.isSuccess())
        addRecentFile(configFileManager->openedFilePath());
    return result;
}

// Used to filter drags. It looks only at the kind of file, its readability and its extension, so
// loading an accepted file can still fail.
bool KvMainWindowExt::canOpenFile(const QString &path)
{
    const QString canonical = KvConfigFileManager::canonicalPath(path);
    const QFileInfo info(canonical);
    return info.exists() && info.isFile() && info.isReadable()
        && (configFileManager->hasConfigExtension(canonical) || KvConfigFileManager::isObsoleteHeader(canonical));
}

KvError KvMainWindowExt::saveConfigFile()
{
    // maybeSave can get here with a configuration that has no path yet; the dialog then takes over
    // the whole save.
    if (!configFileManager->hasFilePath())
        return saveFileDialog(false);
    showStatusMessage(tr("Saving %1...").arg(configFileManager->filePath()));
    const KvError saved = configFileManager->save();
    if (saved.isFailure())
        return saved;
    // The configuration file is already written at this point. When saveDesign declines, the
    // modified flag stays set, so the user is asked again before the configuration is replaced.
    if (!saveDesign())
        return silentFailure();
    configuration->setModified(false);
    addRecentFile(configFileManager->openedFilePath());
    return KvError::success();
}

KvError KvMainWindowExt::saveFileDialog(bool isExport)
{
    const QString file = KvUserMessages::current().saveFileName(
        this, tr("%1 Configuration File").arg(saveOperationTitle(isExport)), configFileManager->dialogPath(),
        tr("Configurator files (*%1);;All files (*.*)").arg(configFileManager->fileExtension()));
    // A silent failure, so that maybeSave treats a cancelled dialog as not saved and stops its
    // caller.
    if (file.isEmpty())
        return silentFailure();
    showStatusMessage(tr("%1 %2...").arg(saveOperationTitle(isExport), file));
    const KvError written = isExport ? configFileManager->exportTo(KvConfigFileManager::canonicalPath(file))
                                     : configFileManager->saveAs(file);
    if (written.isFailure())
        return written;
    // An export writes a copy and leaves the edits unsaved in the current configuration. After
    // exporting a modified configuration, closing the window still asks whether to save.
    if (!isExport) {
        if (!saveDesign())
            return silentFailure();
        configuration->setModified(false);
    }
    addRecentFile(configFileManager->openedFilePath());
    return KvError::success();
}

} // namespace orvia::config_toolkit
