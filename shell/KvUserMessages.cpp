/*
 * Sends message boxes and file dialogs to one handler, looked up anew at each call: an installed
 * one, else a console one in a headless run, else real Qt dialogs. The static helpers differ only
 * in the icon they pass to that handler's showMessage. Code without windows comes in through a
 * prompts adapter that ends in the same showMessage, so one installed handler answers both. The
 * installed pointer is shared by the whole process and has no lock.
 */
#include "shell/KvUserMessages.h"

#include "base/KvRunLog.h"
#include "base/KvUserPrompts.h"

#include <QApplication>
#include <QFileDialog>

namespace orvia::config_toolkit {

namespace {

// Each call blocks in a modal dialog until the user answers; the file dialogs give an empty text
// when cancelled.
class KvDialogMessages : public KvUserMessages
{
public:
    QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                            const QString &text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) override
    {
        QMessageBox box(icon, title, text, buttons, parent);
        // With NoButton, QMessageBox picks the default button itself.
        box.setDefaultButton(defaultButton);
        // For standard buttons exec returns the button's own value, so the cast is exact; the box
        // has no other buttons.
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
    QString openFileName(QWidget *parent, const QString &caption, const QString &directory,
                         const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, directory, filter);
    }
    QString saveFileName(QWidget *parent, const QString &caption, const QString &directory,
                         const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, directory, filter);
    }
    // Runs the caller's own dialog, where the base version would pass on just its title, folder
    // and filters and lose the other settings.
    QString saveFileFromDialog(QFileDialog &dialog) override
    {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
};

// Nobody can answer a dialog on the headless road: report on the error stream and take the safe answer.
class KvConsoleMessages : public KvUserMessages
{
public:
    QMessageBox::StandardButton showMessage(QMessageBox::Icon, QWidget *, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) override
    {
        KvUserPrompts::writeToErrorStream(title, text);
        // The order decides the answer: Yes and No give No, Ok and Cancel give Cancel, and Ok
        // alone gives Ok.
        for (QMessageBox::StandardButton answer : { QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok }) {
            if (buttons.testFlag(answer))
                return answer;
        }
        // Reached when none of the three is offered, for instance Yes alone; callers must not take
        // this for consent.
        return QMessageBox::NoButton;
    }
    // An empty text reads as a cancelled dialog. saveFileFromDialog needs no override, since the
    // base version ends in saveFileName.
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
};

// Returns a reference to the pointer, so that install can assign through it.
KvUserMessages *&installedHandler()
{
    static KvUserMessages *handler = nullptr;
    return handler;
}

// What code without windows asks the user goes through the message boxes here, and so to the handler in use.
class KvMessageBoxPrompts : public KvUserPrompts
{
public:
    void tell(Severity severity, const QString &title, const QString &text) override
    {
        KvUserMessages::current().showMessage(icon(severity), QApplication::activeWindow(), title, text,
                                              QMessageBox::Ok, QMessageBox::NoButton);
    }
    bool ask(Severity severity, const QString &title, const QString &text) override
    {
        // Anything but Yes counts as a refusal, so a headless run, answered No by the console
        // handler, gives false.
        return KvUserMessages::current().showMessage(icon(severity), QApplication::activeWindow(), title, text,
                                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
            == QMessageBox::Yes;
    }
    // Moves the keyboard focus away and back, so that an editor still open in a view commits its value.
    void commitOpenEditor() override
    {
        if (!KvRunLog::isWidgetsApplication())
            return;
        // Null when no widget of the application has the focus; then nothing is moved.
        if (QWidget *focused = QApplication::focusWidget()) {
            focused->clearFocus();
            focused->setFocus(Qt::OtherFocusReason);
        }
    }

private:
    // Every severity other than Critical is shown as a warning.
    static QMessageBox::Icon icon(Severity severity)
    {
        return severity == Severity::Critical ? QMessageBox::Critical : QMessageBox::Warning;
    }
};

} // namespace

KvUserPrompts &KvUserMessages::messageBoxPrompts()
{
    // Built at the first call and kept until the program ends, so the reference may be stored.
    static KvMessageBoxPrompts prompts;
    return prompts;
}

KvUserMessages &KvUserMessages::current()
{
    static KvDialogMessages dialogs;
    static KvConsoleMessages console;
    // Asked before the headless flag, so that a test's handler also answers in a headless run.
    if (installedHandler())
        return *installedHandler();
    if (KvUserPrompts::isHeadless())
        return console;
    return dialogs;
}

// Only the pointer is kept: the handler must outlive its installation. Nested installations are
// undone in reverse order, each putting back the pointer it was given.
KvUserMessages *KvUserMessages::install(KvUserMessages *handler)
{
    KvUserMessages *previous = installedHandler();
    installedHandler() = handler;
    return previous;
}

QString KvUserMessages::saveFileFromDialog(QFileDialog &dialog)
{
    // Two filters "C (*.c)" and "All (*)" become "C (*.c);;All (*)", the form saveFileName's
    // filter takes. A file already selected in the dialog is not passed on.
    return saveFileName(dialog.parentWidget(), dialog.windowTitle(), dialog.directory().absolutePath(),
                        dialog.nameFilters().join(QStringLiteral(";;")));
}

void KvUserMessages::setHeadless(bool headless)
{
    // The flag has its one home in KvUserPrompts, so both classes agree on it.
    KvUserPrompts::setHeadless(headless);
}

bool KvUserMessages::isHeadless()
{
    return KvUserPrompts::isHeadless();
}

QMessageBox::StandardButton KvUserMessages::critical(QWidget *parent, const QString &title, const QString &text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    return current().showMessage(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton KvUserMessages::warning(QWidget *parent, const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return current().showMessage(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton KvUserMessages::information(QWidget *parent, const QString &title, const QString &text,
                                                        QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton defaultButton)
{
    return current().showMessage(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton KvUserMessages::question(QWidget *parent, const QString &title, const QString &text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    return current().showMessage(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

} // namespace orvia::config_toolkit
