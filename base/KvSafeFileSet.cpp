#include "base/KvSafeFileSet.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace orvia::config_toolkit {

// One file of the set: its new content waits in a temporary file, its old content and time are kept for putting it
// back.
class KvSafeFileSet::KvPendingReplacement
{
public:
    explicit KvPendingReplacement(const QString &path)
        : m_path(path)
        , m_writer(path)
    {
        QFile old(path);
        m_existed = QFileInfo(path).isFile() && old.open(QIODevice::ReadOnly);
        if (!m_existed)
            return;
        m_previous = old.readAll();
        struct stat status = {};
        if (::fstat(old.handle(), &status) == 0)
            m_modified = status.st_mtim;
    }

    KvSafeFileWriter::Result write(const QByteArray &bytes, const QByteArray &ending)
    {
        return m_writer.writeAll(bytes, ending);
    }
    KvSafeFileWriter::Result commit() { return m_writer.commit(); }
    const QString &path() const { return m_path; }

    // Undoes a replacement that took place. The old content comes back with its old modification time, so that the
    // file is as it was for whatever compares times too (a build, an account of the files a run changed).
    void restore()
    {
        if (!m_existed) {
            QFile::remove(m_path);
            return;
        }
        if (!KvSafeFileWriter::write(m_path, m_previous).isSuccess() || !m_modified)
            return;
        // A time that cannot be set back leaves the old content in place all the same.
        const struct timespec times[2] = { { 0, UTIME_OMIT }, *m_modified };
        ::utimensat(AT_FDCWD, QFile::encodeName(m_path).constData(), times, 0);
    }

private:
    QString m_path;
    KvSafeFileWriter m_writer;
    QByteArray m_previous;
    std::optional<struct timespec> m_modified;
    bool m_existed = false;
};

KvSafeFileSet::KvSafeFileSet() = default;
KvSafeFileSet::~KvSafeFileSet() = default;

KvSafeFileWriter::Result KvSafeFileSet::add(const QString &path, const QByteArray &bytes, const QByteArray &ending)
{
    auto file = std::make_unique<KvPendingReplacement>(path);
    const KvSafeFileWriter::Result written = file->write(bytes, ending);
    if (written.isSuccess())
        m_files.push_back(std::move(file));
    return written;
}

KvSafeFileWriter::Result KvSafeFileSet::commit(QString &failedPath)
{
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        const KvSafeFileWriter::Result committed = m_files[i]->commit();
        if (!committed.isSuccess()) {
            failedPath = m_files[i]->path();
            // A file whose folder could not be flushed was replaced all the same.
            const std::size_t replaced = committed.replaced ? i + 1 : i;
            for (std::size_t done = 0; done < replaced; ++done)
                m_files[done]->restore();
            return committed;
        }
    }
    return {};
}

QStringList KvSafeFileSet::paths() const
{
    QStringList paths;
    for (const auto &file : m_files)
        paths << file->path();
    return paths;
}

} // namespace orvia::config_toolkit
