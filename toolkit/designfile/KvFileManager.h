#pragma once

#include <QObject>
#include <QString>

#include <boost/noncopyable.hpp>
#include <memory>

class QAction;
class QUndoStack;

namespace orvia::config_toolkit {

class IKvFileManagerUserPrompts;

// What the user answered when asked for a new file. Subclasses add the data their kind of file needs.
class KvOpenNewFileData : private boost::noncopyable
{
public:
    // The value of result when the user accepted the prompt.
    static constexpr int accepted = 1;

    virtual ~KvOpenNewFileData() = default;

    bool isAccepted() const { return result == accepted; }

    int result = 0;
    QString fileName;
};

// The life cycle of the one file a window edits: which file is open, whether it is modified, and the user's steps
// open, new, close, save and save as. It knows nothing of the file's contents: a subclass does the real opening,
// creating, closing and saving in the hooks. Edits go on the undo stack, whose clean state is the file's unmodified
// state; only the most recent edit can be undone. Every question to the user goes through the prompts object, and
// the manager shows no message of its own: the hooks report their failures and return false or an empty path.
class KvFileManager : public QObject, private boost::noncopyable
{
    Q_OBJECT

public:
    // Takes ownership of the prompts and the undo stack (it becomes their parent).
    KvFileManager(IKvFileManagerUserPrompts *prompts, QUndoStack *undoStack, QObject *parent = nullptr);
    ~KvFileManager() override;

    // Asks for the new file's data first and closes the current file only when the user accepted.
    bool newDesign();
    // Asks for a file and opens it; false when the user cancelled.
    bool openWithPrompt();
    // Offers to save a modified file, then closes it; false when the file is still open.
    bool requestClose(bool allowDiscard);
    // Commits the value of an editor that still has the focus before it decides.
    bool isFileModified() const;
    // Saves under the current name, or asks for one when there is none.
    bool save();
    bool saveAs();

    QString fileName() const { return m_fileName; }
    bool isFileOpen() const { return !m_fileName.isEmpty(); }
    // Stores the name, makes a file's folder the current directory and announces the name, even an empty one.
    void setFileName(const QString &name);

    // Empties the undo stack without announcing an edit.
    void clearUndoHistory();
    QAction *createUndoAction(QObject *parent) const;
    QAction *createRedoAction(QObject *parent) const;
    // Lets every edit be undone; the stack accepts a new limit only while it is empty.
    void removeUndoLimit();
    // Whether an undo can follow an edit. A run that never undoes (the headless road) says no before it opens its
    // file: its edits still go on the stack, which tells whether the file is modified, but none of them reads what
    // it changed in order to give it back.
    void setUndoCanFollow(bool canFollow) { m_undoCanFollow = canFollow; }
    bool undoCanFollow() const { return m_undoCanFollow; }
    QUndoStack *undoStack() const { return m_undoStack; }
    IKvFileManagerUserPrompts *prompts() const { return m_prompts; }

    // The hooks that do the real work, for the subclass to supply; callers use the steps above.
    virtual bool openExistingFile(const QString &path) = 0;
    // Asks the user for the data of a new file; the suggested name may be empty.
    virtual std::unique_ptr<KvOpenNewFileData> promptNewDesign(const QString &suggestedName) = 0;
    // Creates the file and returns its path; empty on failure.
    virtual QString newFile(std::unique_ptr<KvOpenNewFileData> data) = 0;
    virtual bool closeFile() = 0;
    // Saves to the path; generate asks for the follow-up processing after the save.
    virtual bool saveFile(const QString &path, bool generate) = 0;
    // Saves without the follow-up processing.
    virtual bool saveFileAs(const QString &path) = 0;

public slots:
    // Opens the file when it exists, else asks for a new file with that name as the suggestion. The current file
    // is closed first, so a failed open leaves no file open.
    bool openFile(const QString &filename);

signals:
    void isFileModifiedChanged();
    // Every push, undo and redo.
    void fileModified();
    void filenameChanged(const QString &fileName);

private:
    void connectModifiedRelay();
    void takeAsOpened(const QString &path);

    IKvFileManagerUserPrompts *m_prompts;
    QUndoStack *m_undoStack;
    QString m_fileName;
    QMetaObject::Connection m_modifiedRelay;
    bool m_undoCanFollow = true;
};

} // namespace orvia::config_toolkit
