#pragma once

#include "base/KvSafeFileWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orvia::config_toolkit {

// Replaces several files all or nothing, such as a source and its header: every new content is written in full to a
// temporary file beside its file before any file is replaced, and should a replacement still fail, the files
// already replaced get their old content and modification time back (one that did not exist before is removed
// again).
class KvSafeFileSet
{
public:
    KvSafeFileSet();
    ~KvSafeFileSet();
    KvSafeFileSet(const KvSafeFileSet &) = delete;
    KvSafeFileSet &operator=(const KvSafeFileSet &) = delete;

    // Writes the bytes and then the ending to the temporary file of the path; the file itself is not touched yet.
    KvSafeFileWriter::Result add(const QString &path, const QByteArray &bytes, const QByteArray &ending = QByteArray());
    // Replaces the files in the order they were added. On a failure failedPath names the file that could not be
    // replaced (or made lasting on the disk), and every file is as it was before.
    KvSafeFileWriter::Result commit(QString &failedPath);

    // The added files, in order.
    QStringList paths() const;

private:
    class KvPendingReplacement;
    std::vector<std::unique_ptr<KvPendingReplacement>> m_files;
};

} // namespace orvia::config_toolkit
