/*
 * Prepares files that a child process can write but neither link nor read, and runs functions in
 * such a child. byTheKernel() chooses between the two ways for make() and run() alike, so the
 * owner and mode of the file fit the child that meets it. read() lets the test itself look at the
 * result afterwards.
 */
#include "tests/common/KvUnlinkableFile.h"

#include "tests/common/KvChildProcess.h"
#include "tests/common/KvFailingSystemCall.h"
#include "tests/common/KvTestSupport.h"

#include <QFile>

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvia::test {

QString KvUnlinkableFile::unavailable()
{
    if (byTheKernel() || KvFailingSystemCall::available())
        return QString();
    return QStringLiteral("the kernel protects no hard links for this test (it needs the superuser and "
                          "/proc/sys/fs/protected_hardlinks 1), and system calls cannot be made to fail here");
}

bool KvUnlinkableFile::byTheKernel()
{
    return ::geteuid() == 0 && readFile(QStringLiteral("/proc/sys/fs/protected_hardlinks")).trimmed() == "1";
}

void KvUnlinkableFile::make(const QString &path, const QByteArray &content)
{
    writeFile(path, content);
    const QByteArray name = QFile::encodeName(path);
    if (byTheKernel()) {
        // The superuser's, which nobody may write but not read.
        ASSERT_EQ(::chmod(name.constData(), 0622), 0);
        return;
    }
    ASSERT_EQ(::chmod(name.constData(), 0200), 0);
    // Mode 0200 lets the owner alone write, so the superuser hands the file to the user the child
    // runs as. Without the superuser the file already belongs to this test's user.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(name.constData(), KvChildProcess::unprivilegedUser(), KvChildProcess::unprivilegedGroup()),
                  0);
    }
}

QByteArray KvUnlinkableFile::run(const std::function<QByteArray()> &function)
{
    if (byTheKernel())
        return KvChildProcess::runAsUnprivilegedUser(function);
    // A link of a name (flags 0), not the one that puts a writer's open file in place.
    return KvFailingSystemCall(SYS_linkat, EPERM).whenArgumentIs(4, 0).asUnprivilegedUser().run(function);
}

QByteArray KvUnlinkableFile::read(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    // stat needs no read permission on the file, so status is filled whenever unreadable is true.
    // A missing file fails both calls and reads as empty.
    const bool unreadable = ::access(name.constData(), R_OK) != 0 && ::stat(name.constData(), &status) == 0;
    if (unreadable)
        ::chmod(name.constData(), (status.st_mode & 07777) | S_IRUSR);
    const QByteArray content = readFile(path);
    // The mask drops the file type from the mode and puts back the permissions found before.
    if (unreadable)
        ::chmod(name.constData(), status.st_mode & 07777);
    return content;
}

} // namespace orvia::test
