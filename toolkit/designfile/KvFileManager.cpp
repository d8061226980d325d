/*
 * Drives one file through open, new, save and close, with the contents left to the virtual hooks.
 * Opening and creating both pass through requestClose, and a success ends in takeAsOpened, which
 * clears the history and then announces the name. The stored name tells whether a file is open,
 * and the undo stack's clean state tells whether it is modified. Index changes of the stack are
 * relayed as fileModified, except while the history is being cleared.
 */
#include "toolkit/designfile/KvFileManager.h"

#include "shell/KvUserMessages.h"
#include "toolkit/designfile/IKvFileManagerUserPrompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QUndoStack>
#include <QWidget>

namespace orvia::config_toolkit {

namespace {

// Moves the keyboard focus away and back, so that an editor still holding a typed value writes it to the model,
// and so to the undo stack, before the file's state is judged or saved.
void commitFileManagerFocusedEditor()
{
    // Focus widgets exist only under a QApplication; a console or plain GUI run has no editor to
    // commit.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (QWidget *focused = QApplication::focusWidget()) {
        focused->clearFocus();
        focused->setFocus(Qt::OtherFocusReason);
    }
}

void describeUndoAction(QAction *action, QKeySequence::StandardKey shortcuts, const QString &statusTip)
{
    action->setShortcuts(shortcuts);
    action->setStatusTip(statusTip);
}

} // namespace

KvFileManager::KvFileManager(IKvFileManagerUserPrompts *prompts, QUndoStack *undoStack, QObject *parent)
    : QObject(parent)
    , m_prompts(prompts)
    , m_undoStack(undoStack)
{
    m_prompts->setParent(this);
    m_undoStack->setParent(this);
    m_undoStack->setUndoLimit(1);
    connect(m_undoStack, &QUndoStack::cleanChanged, this, &KvFileManager::isFileModifiedChanged);
    connectModifiedRelay();
}

KvFileManager::~KvFileManager() = default;

void KvFileManager::connectModifiedRelay()
{
    m_modifiedRelay = connect(m_undoStack, &QUndoStack::indexChanged, this, &KvFileManager::fileModified);
}

bool KvFileManager::openFile(const QString &filename)
{
    if (!requestClose(true))
        return false;

    QString path;
    bool opened = false;
    // A path that does not exist is not an error: it goes to the prompt for a new file, as an
    // empty name does.
    if (!filename.isEmpty() && QFileInfo::exists(filename)) {
        opened = openExistingFile(filename);
        path = filename;
    } else {
        std::unique_ptr<KvOpenNewFileData> data = promptNewDesign(filename);
        if (data && data->isAccepted()) {
            path = newFile(std::move(data));
            opened = !path.isEmpty();
        }
    }
    if (opened)
        takeAsOpened(path);
    return opened;
}

bool KvFileManager::newDesign()
{
    std::unique_ptr<KvOpenNewFileData> data = promptNewDesign(QString());
    if (!data || !data->isAccepted())
        return false;
    if (!requestClose(true))
        return false;
    const QString path = newFile(std::move(data));
    if (path.isEmpty())
        return false;
    takeAsOpened(path);
    return true;
}

void KvFileManager::takeAsOpened(const QString &path)
{
    // The history goes first, so that slots run by filenameChanged already find a clean stack.
    clearUndoHistory();
    setFileName(path);
}

bool KvFileManager::openWithPrompt()
{
    const QString filename = m_prompts->getOpenFileName();
    if (filename.isEmpty())
        return false;
    return openFile(filename);
}

bool KvFileManager::requestClose(bool allowDiscard)
{
    if (!isFileOpen())
        return true;
    commitFileManagerFocusedEditor();
    // A headless run has nobody to answer, and its own road has saved the design or said why it could not: it
    // closes as the unanswered question would, without printing the question after that account.
    if (isFileModified() && !KvUserMessages::isHeadless()) {
        // A failed save or Cancel keeps the file open with its edits; an answer other than Yes or
        // Cancel goes on to close without saving.
        switch (m_prompts->askSaveChanges(allowDiscard)) {
        case QMessageBox::Yes:
            if (!save())
                return false;
            break;
        case QMessageBox::Cancel:
            return false;
        default:
            break;
        }
    }
    // Name and history are dropped only after the hook has closed the file, so a refusal leaves
    // both as they were.
    if (!closeFile())
        return false;
    clearUndoHistory();
    setFileName(QString());
    return true;
}

bool KvFileManager::isFileModified() const
{
    // The commit may push an edit, so this const query can itself cause fileModified to be
    // emitted.
    commitFileManagerFocusedEditor();
    return !m_undoStack->isClean();
}

bool KvFileManager::save()
{
    commitFileManagerFocusedEditor();
    const bool saved = isFileOpen() ? saveFile(m_fileName, true) : saveAs();
    // After saveAs the stack is already clean, and a second setClean changes nothing.
    if (saved)
        m_undoStack->setClean();
    return saved;
}

bool KvFileManager::saveAs()
{
    commitFileManagerFocusedEditor();
    const QString name = m_prompts->getSaveFileName();
    if (name.isEmpty())
        return false;
    // The old name stays current until the save has succeeded.
    if (!saveFile(name, true))
        return false;
    m_undoStack->setClean();
    setFileName(name);
    return true;
}

void KvFileManager::setFileName(const QString &name)
{
    m_fileName = name;
    // Closing a file passes an empty name, which leaves the current directory where it was.
    if (!name.isEmpty())
        QDir::setCurrent(QFileInfo(name).absolutePath());
    emit filenameChanged(name);
}

void KvFileManager::clearUndoHistory()
{
    // QUndoStack::clear emits indexChanged, which the relay would report as an edit. The
    // cleanChanged connection stays, so clearing a modified stack still announces its return to
    // clean.
    disconnect(m_modifiedRelay);
    m_undoStack->clear();
    connectModifiedRelay();
}

QAction *KvFileManager::createUndoAction(QObject *parent) const
{
    // The stack itself enables and disables the action and appends the command's text to this
    // prefix.
    QAction *action = m_undoStack->createUndoAction(parent, tr("&Undo"));
    describeUndoAction(action, QKeySequence::Undo, tr("Undo action."));
    return action;
}

QAction *KvFileManager::createRedoAction(QObject *parent) const
{
    QAction *action = m_undoStack->createRedoAction(parent, tr("&Redo"));
    describeUndoAction(action, QKeySequence::Redo, tr("Redo action."));
    return action;
}

void KvFileManager::removeUndoLimit()
{
    // Zero means no limit to QUndoStack.
    m_undoStack->setUndoLimit(0);
}

} // namespace orvia::config_toolkit

#include "moc_KvFileManager.cpp"
