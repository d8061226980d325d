// A windowed program that links the shell and asks one question of code without windows (KvUserPrompts): it writes
// on its output each message box that asks it, which it answers Yes itself, and then the answer. With "--install" it
// first installs the shell's message boxes as those prompts, as a program does where it makes its application; with
// "--headless" its run is headless.
#include "base/KvUserPrompts.h"
#include "shell/KvUserMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

using orvia::config_toolkit::KvUserMessages;
using orvia::config_toolkit::KvUserPrompts;

namespace {

// Answers the message box that is open, if one is.
void answerOpenBox()
{
    auto *const box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
        return;
    std::printf("box: %s: %s\n", qUtf8Printable(box->windowTitle()), qUtf8Printable(box->text()));
    std::fflush(stdout);
    if (QAbstractButton *const yes = box->button(QMessageBox::Yes))
        yes->click();
    else
        box->reject();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--headless")))
        KvUserPrompts::setHeadless(true);
    if (arguments.contains(QStringLiteral("--install")))
        KvUserPrompts::install(&KvUserMessages::messageBoxPrompts());
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, &answerOpenBox);
    answering.start(10);
    const bool yes = KvUserPrompts::current().ask(KvUserPrompts::Severity::Warning, QStringLiteral("Probe"),
                                                  QStringLiteral("Go on?"));
    std::printf("answer: %s\n", yes ? "Yes" : "No");
    return 0;
}
