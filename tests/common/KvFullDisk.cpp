/*
 * Offers two ways to make writes run out of room: a file-size limit on the process, and a tiny
 * file system that can be filled, emptied or made read-only. Both are set up in the constructor
 * and undone in the destructor.
 */
#include "tests/common/KvFullDisk.h"

#include <QFile>

#include <csignal>
#include <sys/mount.h>

namespace orvia::test {

KvFileSizeLimit::KvFileSizeLimit(qint64 bytes, FileSizeSignal signal)
{
    m_previousHandler = std::signal(SIGXFSZ, signal == FileSizeSignal::Ignored ? SIG_IGN : SIG_DFL);
    getrlimit(RLIMIT_FSIZE, &m_previous);
    rlimit limited = m_previous;
    // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again
    // without privileges.
    limited.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limited);
}

KvFileSizeLimit::~KvFileSizeLimit()
{
    // The limit goes first, so that no write meets it under the restored handler.
    setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
}

KvSmallTmpfs::KvSmallTmpfs(int kibibytes)
{
    if (!m_folder.isValid())
        return;
    const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", 0, options.constData()) == 0;
}

KvSmallTmpfs::~KvSmallTmpfs()
{
    // Detaching works even while a file in it is still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
}

void KvSmallTmpfs::fill()
{
    QFile filler(filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // The last partial block, byte by byte, so that not even a small write finds room.
    while (filler.write("x", 1) == 1) {
    }
}

void KvSmallTmpfs::removeFiller()
{
    QFile::remove(filePath(QStringLiteral("filler")));
}

bool KvSmallTmpfs::makeReadOnly()
{
    return m_mounted
        && ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr)
        == 0;
}

} // namespace orvia::test
