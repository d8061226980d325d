#pragma once

#include "base/KvSafeFileWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orvia::config_toolkit {

// Replaces several files all or nothing, such as a source and its header: every new content is written in full to a
// temporary file beside its file before any file is replaced, and the old version of every file is kept under a
// hidden name of its folder (a hard link, or a copy where the file system has none) before any file is replaced.
// Should a replacement still fail, the files already replaced get their old versions back, the same file with its
// content, mode, owner and times (one that did not exist before is removed again); an old version that cannot be
// moved back is kept beside its file under the file's name with ".old", which the failure names. The hidden names go
// when the set ends; those of a set that was killed go with the next set in that folder. A hidden name that holds the
// only copy of an old version is never removed: one that could be neither moved back nor named beside its file (its
// folder turned read-only), which the failure names, or one of a file replaced before its set was killed, gets its
// name with ".old" from a later set in that folder once the folder takes a new name. A file whose old version
// can be neither linked nor read (a file this user may write but not read, where the file system, or the kernel's
// protected hard links for another user's file, refuse the link) is replaced after every other file, when none of
// them can fail any more; a set with two such files is refused before anything is replaced.
class KvSafeFileSet
{
public:
    KvSafeFileSet();
    ~KvSafeFileSet();
    KvSafeFileSet(const KvSafeFileSet &) = delete;
    KvSafeFileSet &operator=(const KvSafeFileSet &) = delete;

    // Writes the bytes and then the ending to the temporary file of the path; the file itself is not touched yet.
    KvSafeFileWriter::Result add(const QString &path, const QByteArray &bytes, const QByteArray &ending = QByteArray());
    // Replaces the files in the order they were added, but for a file whose old version could not be kept, which
    // goes last. On a failure failedPath names the file that could not be replaced (or made lasting on the disk), or
    // the second file whose old version could not be kept (CannotKeep), and every file is as it was before; one that
    // could not be put back as it was (its folder turned read-only meanwhile) is named in the failure's reason with
    // what it holds and where its old version is kept. Where only the flush of the last file's folder failed and that
    // file's old version could not be kept, every file keeps its new content, as the reason says.
    KvSafeFileWriter::Result commit(QString &failedPath);

    // The added files, in order.
    QStringList paths() const;

private:
    class KvPendingReplacement;

    KvSafeFileWriter::Result keepOldVersions(QString &failedPath);
    KvSafeFileWriter::Result replaceAll(QString &failedPath);

    std::vector<std::unique_ptr<KvPendingReplacement>> m_files;
};

} // namespace orvia::config_toolkit
