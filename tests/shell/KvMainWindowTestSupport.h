#pragma once

// Shared by the window tests: a message handler that records every message and dialog and answers them from a
// script, so that no test ever waits on a dialog.
#include "shell/KvUserMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace orvia::test {

class KvRecordingMessages : public config_toolkit::KvUserMessages
{
public:
    struct Message
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };
    struct Dialog
    {
        QString caption;
        QString directory;
        QString filter;
    };

    KvRecordingMessages() { previous = install(this); }
    ~KvRecordingMessages() override { install(previous); }
    KvRecordingMessages(const KvRecordingMessages &) = delete;
    KvRecordingMessages &operator=(const KvRecordingMessages &) = delete;

    QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, QWidget *, const QString &title,
                                            const QString &text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton) override
    {
        messages.push_back({ icon, title, text, buttons });
        if (answers.empty())
            return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
        const QMessageBox::StandardButton answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QString openFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter) override
    {
        return nextFileName(caption, directory, filter);
    }
    QString saveFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter) override
    {
        return nextFileName(caption, directory, filter);
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Message &message : messages)
            result << message.text;
        return result;
    }

    std::vector<Message> messages;
    std::vector<Dialog> dialogs;
    // Answers to the next questions, in order; without one a box is answered Ok when it has Ok, else No.
    std::deque<QMessageBox::StandardButton> answers;
    // The files the next dialogs choose; an empty name (or none) cancels.
    std::deque<QString> fileNames;

private:
    QString nextFileName(const QString &caption, const QString &directory, const QString &filter)
    {
        dialogs.push_back({ caption, directory, filter });
        if (fileNames.empty())
            return {};
        const QString name = fileNames.front();
        fileNames.pop_front();
        return name;
    }

    KvUserMessages *previous = nullptr;
};

// Restores the current directory, which opening and saving configurations change.
class KvCurrentDirectoryGuard
{
public:
    ~KvCurrentDirectoryGuard() { QDir::setCurrent(saved); }

private:
    QString saved = QDir::currentPath();
};

// Runs the event loop until the condition holds, for at most the given number of passes.
inline bool processEventsUntil(const std::function<bool()> &condition, int passes = 100)
{
    for (int pass = 0; pass < passes && !condition(); ++pass)
        QCoreApplication::processEvents();
    return condition();
}

} // namespace orvia::test
