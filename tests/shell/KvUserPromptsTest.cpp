#include "base/KvUserPrompts.h"

#include "tests/shell/KvMainWindowTestSupport.h"
#include "shell/KvUserMessages.h"

#include <QEvent>
#include <QLineEdit>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

using orvia::config_toolkit::KvUserMessages;
using orvia::config_toolkit::KvUserPrompts;
using orvia::test::KvRecordingMessages;
using Severity = KvUserPrompts::Severity;

// A program that links the shell answers what code without windows tells and asks with the shell's message boxes,
// through the handler in use; a message has the Ok button, a question Yes and No.
TEST(KvUserPrompts, TheShellsMessageBoxesAnswerForCodeWithoutWindows)
{
    const struct
    {
        const char *name;
        bool question;
        Severity severity;
        QMessageBox::StandardButton answer;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        bool yes;
    } cases[] = {
        { "critical message", false, Severity::Critical, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok,
          false },
        { "warning message", false, Severity::Warning, QMessageBox::Ok, QMessageBox::Warning, QMessageBox::Ok, false },
        { "question answered Yes", true, Severity::Critical, QMessageBox::Yes, QMessageBox::Critical,
          QMessageBox::Yes | QMessageBox::No, true },
        { "question answered No", true, Severity::Warning, QMessageBox::No, QMessageBox::Warning,
          QMessageBox::Yes | QMessageBox::No, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KvRecordingMessages messages;
        messages.answers.push_back(c.answer);
        bool yes = false;
        if (c.question)
            yes = KvUserPrompts::current().ask(c.severity, QStringLiteral("Title"), QStringLiteral("Go on?"));
        else
            KvUserPrompts::current().tell(c.severity, QStringLiteral("Title"), QStringLiteral("Go on?"));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].icon, c.icon);
        EXPECT_EQ(messages.messages[0].title, QStringLiteral("Title"));
        EXPECT_EQ(messages.messages[0].text, QStringLiteral("Go on?"));
        EXPECT_EQ(messages.messages[0].buttons, c.buttons);
        EXPECT_EQ(yes, c.yes);
    }
}

// The headless flag is one: the generate run sets it where no shell is linked, and the shell's boxes obey it.
TEST(KvUserPrompts, TheHeadlessRunIsHeadlessForTheShellsBoxesToo)
{
    KvUserPrompts::setHeadless(true);
    const bool shellHeadless = KvUserMessages::isHeadless();
    testing::internal::CaptureStderr();
    const bool yes = KvUserPrompts::current().ask(Severity::Critical, QStringLiteral("Title"), QStringLiteral("Go on?"));
    const std::string errors = testing::internal::GetCapturedStderr();
    KvUserMessages::setHeadless(false);
    EXPECT_TRUE(shellHeadless);
    EXPECT_FALSE(KvUserPrompts::isHeadless());
    EXPECT_FALSE(yes);
    EXPECT_EQ(errors, "Title: Go on?\n");
}

// Without the shell's boxes every message goes to the error stream, every question is answered No, and no editor
// is open.
TEST(KvUserPrompts, WithoutTheShellTheErrorStreamTellsAndQuestionsAreAnsweredNo)
{
    KvUserPrompts *const shell = KvUserPrompts::install(nullptr);
    testing::internal::CaptureStderr();
    KvUserPrompts::current().tell(Severity::Warning, QStringLiteral("Command line arguments:"), QStringLiteral("-x"));
    const bool yes = KvUserPrompts::current().ask(Severity::Critical, QStringLiteral("Title"), QStringLiteral("Go on?"));
    KvUserPrompts::current().commitOpenEditor();
    const std::string errors = testing::internal::GetCapturedStderr();
    KvUserPrompts::install(shell);
    EXPECT_NE(shell, nullptr);
    EXPECT_FALSE(yes);
    EXPECT_EQ(errors, "Command line arguments:: -x\nTitle: Go on?\n");
}

// A program that links the shell asks through its message boxes only once it has installed them, where it makes its
// application: linking the shell installs nothing behind its back, and in a headless run the boxes answer No on the
// error stream.
TEST(KvUserPrompts, TheMessageBoxesAskOnlyInAProgramThatInstallsThem)
{
    const struct
    {
        const char *name;
        QStringList arguments;
        const char *output;
        bool toldOnErrorStream;
    } cases[] = {
        { "installed", { "--install" }, "box: Probe: Go on?\nanswer: Yes\n", false },
        { "linked, not installed", {}, "answer: No\n", true },
        { "installed in a headless run", { "--install", "--headless" }, "answer: No\n", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess probe;
        probe.start(QStringLiteral(KV_MESSAGE_BOX_PROBE), c.arguments);
        // A box that nobody answers would keep the probe waiting.
        if (!probe.waitForFinished(30000)) {
            probe.kill();
            probe.waitForFinished();
            FAIL() << "the probe did not end: " << probe.readAllStandardOutput().toStdString();
        }
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.exitCode(), 0);
        EXPECT_EQ(probe.readAllStandardOutput().toStdString(), c.output);
        EXPECT_EQ(probe.readAllStandardError().contains("Probe: Go on?\n"), c.toldOnErrorStream);
    }
}

namespace {

// Counts the focus an object loses.
class KvFocusOutCounter : public QObject
{
public:
    int focusOuts = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            ++focusOuts;
        return false;
    }
};

} // namespace

// The shell commits the editor that holds the focus (as a view's delegate commits on losing it) by taking the focus
// away and giving it back.
TEST(KvUserPrompts, TheShellCommitsTheFocusedEditor)
{
    QLineEdit editor;
    KvFocusOutCounter counter;
    editor.installEventFilter(&counter);
    editor.show();
    QApplication::setActiveWindow(&editor);
    editor.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &editor);
    KvUserPrompts::current().commitOpenEditor();
    EXPECT_EQ(counter.focusOuts, 1);
    EXPECT_EQ(QApplication::focusWidget(), &editor);
}
