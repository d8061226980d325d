#include "base/KvSafeFileSet.h"

#include <QFile>
#include <QFileInfo>

namespace orvia::config_toolkit {

// One file of the set: its new content waits in a temporary file, its old content is kept for putting it back.
class KvSafeFileSet::KvPendingReplacement
{
public:
    explicit KvPendingReplacement(const QString &path)
        : m_path(path)
        , m_writer(path)
    {
        QFile old(path);
        m_existed = QFileInfo(path).isFile() && old.open(QIODevice::ReadOnly);
        if (m_existed)
            m_previous = old.readAll();
    }

    KvSafeFileWriter::Result write(const QByteArray &bytes, const QByteArray &ending)
    {
        return m_writer.writeAll(bytes, ending);
    }
    KvSafeFileWriter::Result commit() { return m_writer.commit(); }
    const QString &path() const { return m_path; }

    // Undoes a replacement that took place.
    void restore()
    {
        if (m_existed)
            KvSafeFileWriter::write(m_path, m_previous);
        else
            QFile::remove(m_path);
    }

private:
    QString m_path;
    KvSafeFileWriter m_writer;
    QByteArray m_previous;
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
