#pragma once

#include <QString>

namespace orvia::config_toolkit {

// What code that draws no window asks of the user: a message to read, a question answered Yes or No, and the value
// still open in an editor of a window, committed before a document is written. A program that shows windows installs
// the window shell's message boxes here where it makes its application, so that a test or a headless run answers
// them as it answers every box. Until then, and in a program without windows, a message is told on the error stream
// as "<title>: <text>", every question is answered No and no editor is open.
class KvUserPrompts
{
public:
    enum class Severity { Warning, Critical };

    virtual ~KvUserPrompts() = default;

    // Shows the text with an Ok button.
    virtual void tell(Severity severity, const QString &title, const QString &text) = 0;
    // Asks with the buttons Yes and No; true for Yes.
    virtual bool ask(Severity severity, const QString &title, const QString &text) = 0;
    // Commits the value of the editor that holds the keyboard focus, if one does.
    virtual void commitOpenEditor() = 0;

    // The prompts in use: the installed ones, else the error stream's.
    static KvUserPrompts &current();
    // Installs prompts (not owned; nullptr restores the error stream's) and returns the previous ones.
    static KvUserPrompts *install(KvUserPrompts *prompts);
    // Whether nobody can answer a window in this run (the headless generate run): the window's prompts then report
    // on the error stream and take the safe answer.
    static void setHeadless(bool headless);
    static bool isHeadless();
    // "<title>: <text>" and a line feed on the standard error stream, flushed.
    static void writeToErrorStream(const QString &title, const QString &text);
};

} // namespace orvia::config_toolkit
