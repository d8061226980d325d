#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace orvia::test {

// Old files that a forked child running as a user without privileges may replace but can neither link nor read, so
// that no copy of their old version can be kept: as the kernel's protected hard links make a file of another user of
// mode 0622 for nobody, where the test runs as the superuser and the kernel protects hard links; elsewhere a file of
// the child's own user of mode 0200 in a child whose links of a name are refused (EPERM), as on a file system
// without hard links. The test gives the child's user the folders the files are in.
class KvUnlinkableFile
{
public:
    // Why neither can be arranged here; empty where one can.
    static QString unavailable();
    // Whether the kernel refuses the links, with no system call made to fail.
    static bool byTheKernel();
    // A file of the content that the child will be able to write but neither link nor read.
    static void make(const QString &path, const QByteArray &content);
    // What the function returned in such a child (KvChildProcess::runAsUnprivilegedUser).
    static QByteArray run(const std::function<QByteArray()> &function);
    // The content of the file, or of one that took its mode: a file of mode 0200 is read by its owner, when the test
    // does not run as the superuser, with the mode lent a read permission a moment.
    static QByteArray read(const QString &path);
};

} // namespace orvia::test
