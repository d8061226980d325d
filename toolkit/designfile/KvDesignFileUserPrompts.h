#pragma once

#include "toolkit/designfile/IKvFileManagerUserPrompts.h"
#include "toolkit/designfile/KvNewDesignDataUpdate.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDialog;

namespace orvia::config_toolkit {

class KvNewDesignData;

// What the new-design dialog should offer for a file name and a library path typed so far.
using KvNewDesignUpdateCallback
    = std::function<KvNewDesignDataUpdate(const QString &fileName, const QString &libraryPath)>;

// Every question the design side asks the user and every error it reports. Message boxes and file dialogs go
// through the shell's message handler, so a headless run or a test answers them without a window; the prompts'
// own dialogs are run through runDialog, which a headless run answers with Cancel and a test can replace.
// Remembered answers (the last library, the last MCU and companions) live in the settings store only.
class KvDesignFileUserPrompts : public IKvFileManagerUserPrompts
{
    Q_OBJECT

public:
    KvDesignFileUserPrompts();
    ~KvDesignFileUserPrompts() override;

    // The file name for Save As, with the ".orvia" suffix added when none was typed; empty when cancelled.
    QString getSaveFileName() override;
    QMessageBox::StandardButton askSaveChanges(bool allowDiscard) override;
    QString getOpenFileName() override;

    // Runs the new-design dialog. The update callback says which devices and library to offer for the typed file
    // name and library; it must be set (an empty one throws std::bad_function_call before anything is shown).
    // The MCU and companions to preselect default to the remembered ones. Always returns a record; its result is
    // accepted only when the user accepted the dialog.
    virtual std::unique_ptr<KvNewDesignData> promptNewDesign(const QString &suggestedFileName,
                                                             const std::optional<QString> &mcuMpn,
                                                             const std::optional<QStringList> &companionMpns,
                                                             const KvNewDesignUpdateCallback &update);
    // The id of the device the user picks; empty when cancelled.
    virtual QString selectDevice(const std::vector<config::ipc::KvDcDevice> &devices);
    // A device support library file chosen by the user, starting near the given path or the remembered one;
    // empty when cancelled. A chosen file is remembered.
    virtual QString selectLibraryFile(const QString &startPath);
    // The id of the choice the user picks; empty when cancelled.
    virtual QString chooseFromList(const QString &labelText, const std::vector<config::ipc::KvParamChoice> &choices);
    virtual void showError(const QString &text, const QString &informativeText = QString(),
                           const QString &detailedText = QString());
    virtual void showInformation(const QString &text, const QString &informativeText = QString(),
                                 const QString &detailedText = QString());
    virtual void showWarning(const QString &text, const QString &informativeText = QString(),
                             const QString &detailedText = QString());

    // Whether the tool programs of a library that the user has not chosen himself (named by its canonical path)
    // may run. A headless run and a cancelled question answer false. The caller records a yes.
    virtual bool confirmLibraryPrograms(const QString &canonicalLibraryPath);

    // The settings group of the remembered answers, and its keys.
    static const QString &settingsGroup();
    static const QString &hintKey();
    static const QString &mpnKey();
    static const QString &companionMpnsKey();

protected:
    // Runs one of the prompts' own dialogs and returns its result code. A headless run rejects it without showing
    // it; tests override this to answer the dialog themselves.
    virtual int runDialog(QDialog &dialog);

private:
    QString chooseEntry(const QString &labelText, const std::vector<std::pair<QString, QString>> &entries);
    void showMessage(QMessageBox::Icon icon, const QString &text, const QString &informativeText,
                     const QString &detailedText);
};

} // namespace orvia::config_toolkit
