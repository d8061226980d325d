#pragma once

#include "base/KvError.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

class QIODevice;

namespace orvia::config_toolkit {

// Writes a whole file so that afterwards it holds either every new byte or, byte for byte, what it held before:
// through QSaveFile, whose temporary file replaces the old one only when complete. QSaveFile flushes the file to the
// disk before the replacement but ignores the result; here that flush is checked, so that an I/O error (the data may
// never reach the disk) fails the write and leaves the old file. Once the file is in place the folder that holds it
// is flushed to the disk too, since until then a power cut may bring back the old file, or no file when it was new;
// a failure there fails the write as well. Writing and committing are separate steps, so that several files can be
// written in full before any of them replaces its old one.
class KvSafeFileWriter
{
public:
    struct Result
    {
        // CannotKeep: a set of files (KvSafeFileSet) was refused, since it could not keep the old versions it might
        // have to put back; no file was touched.
        enum Failure { None, CannotOpen, CannotWrite, CannotKeep };
        Failure failure = None;
        // The system's reason, for instance "No space left on device"; empty on success.
        QString reason;
        // The file holds the new content, but the flush of its folder failed: the old content may come back after a
        // power cut. Never set when the file was new, since the new file is removed again then.
        bool replaced = false;

        bool isSuccess() const { return failure == None; }
        // "Unable to write <path>: <reason>", or success.
        KvError error(const QString &path) const;
    };

    explicit KvSafeFileWriter(const QString &path);
    KvSafeFileWriter(const KvSafeFileWriter &) = delete;
    KvSafeFileWriter &operator=(const KvSafeFileWriter &) = delete;

    // Opens the temporary file; writeAll and commit open it themselves.
    Result open();
    // The temporary file, for writers that stream into a device (open() first). A failed write there fails commit().
    QIODevice &device() { return m_file; }
    // Writes every byte, then those of the ending, to the temporary file; the file itself is not touched yet. The
    // ending is written apart so that a long text need not be copied to end it with a line end.
    Result writeAll(const QByteArray &bytes, const QByteArray &ending = QByteArray());
    // Flushes the temporary file to the disk, puts it in the file's place and flushes the folder. Uncommitted, the
    // temporary file goes with the writer.
    Result commit();

    // writeAll, then commit.
    static Result write(const QString &path, const QByteArray &bytes);
    // Makes the folder and every missing folder above it, each flushed into the folder that holds it, so that the
    // files a run writes into a new folder do not vanish with it after a power cut.
    static Result makeFolder(const QString &path);
    // Writes every byte to the device, in as many calls as it takes; a failure gives the reason of the call that
    // failed.
    static Result writeAllTo(QIODevice &device, const QByteArray &bytes);
    // Flushes the data of an open file to the disk. A file system that cannot flush says so with EINVAL: there is
    // nothing to wait for then, and no failure.
    static Result flushFile(int descriptor);
    // Flushes the folder's own list of entries to the disk, so that a name put in it or taken from it lasts through
    // a power cut. A folder that may be written but not read cannot be flushed by this process: what was put in it
    // stays.
    static Result flushFolder(const QString &folder);

private:
    Result syncFolder() const;

    QString m_path;
    QSaveFile m_file;
    bool m_targetExisted = false;
};

} // namespace orvia::config_toolkit
