#pragma once

#include <QMessageBox>
#include <QString>

class QFileDialog;
class QWidget;

namespace orvia::config_toolkit {

class KvUserPrompts;

// Every message box and file dialog of the shell goes through here, so that a headless run never waits on a
// dialog (texts go to the standard error stream, questions are answered No, dialogs are cancelled) and tests
// can answer them by installing their own handler.
class KvUserMessages
{
public:
    virtual ~KvUserMessages() = default;

    virtual QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                                    const QString &text, QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
        = 0;
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &directory,
                                 const QString &filter)
        = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                 const QString &filter)
        = 0;
    // Runs a save-file dialog the caller configured (labels, suffix, view) and returns its first selected file, or
    // an empty text when it was cancelled. By default the plain question with the dialog's title, folder and
    // filters, so that every handler answers it.
    virtual QString saveFileFromDialog(QFileDialog &dialog);

    // The handler in use: the installed one, else the headless one when the run is headless, else real dialogs.
    static KvUserMessages &current();
    // Installs a handler (not owned; nullptr restores the default) and returns the previous one.
    static KvUserMessages *install(KvUserMessages *handler);
    // The run's headless flag, which code without windows reads as KvUserPrompts::isHeadless.
    static void setHeadless(bool headless);
    static bool isHeadless();
    // The message boxes as the prompts of code without windows: what it tells and asks goes to the handler in use. A
    // program that shows windows installs them (KvUserPrompts::install) where it makes its application; linking the
    // shell installs nothing.
    static KvUserPrompts &messageBoxPrompts();

    static QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons
                                                = QMessageBox::Yes | QMessageBox::No,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
};

} // namespace orvia::config_toolkit
