/*
 * Helpers for code generation tests, in three groups. One supplies a fixed instance name to
 * expression evaluation. Two scope guards make writes fail, by a file size limit or a small full
 * tmpfs, and undo it in their destructors. The free functions check generated text below its
 * header comment and compile the generated C sources.
 */
#include "tests/toolkit/codegen/KvCodeGenTestSupport.h"

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvCCompiler.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/mount.h>
#include <sys/resource.h>

namespace orvia::test {

using namespace orvia::config_toolkit::expressions;

KvInstanceContext::KvInstanceContext(const QString &name)
    : m_name(name)
{
}

std::optional<KvExprItem> KvInstanceContext::lookupIdentifier(const KvExprTypeMgr &types, const QString &name)
{
    if (name == QLatin1String("INST_NAME"))
        return KvExprItem(types.stringType(), m_name);
    return std::nullopt;
}

// Reports every call as unresolved, whatever the name or arguments.
std::optional<KvExprItem> KvInstanceContext::callFunction(const KvExprTypeMgr &, const QString &,
                                                          const std::vector<KvExprItem> &)
{
    return std::nullopt;
}

KvFileSizeLimit::KvFileSizeLimit(unsigned long bytes)
{
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_previous = limit.rlim_cur;
    // The write past the limit then fails with EFBIG instead of ending the process.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes; the hard limit stays, so the destructor can raise the soft one
    // again without privileges. The limit covers the whole process, not one file.
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

KvFileSizeLimit::~KvFileSizeLimit()
{
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The limit goes back before the signal handler, so no write meets the low limit with the
    // earlier handler active.
    limit.rlim_cur = m_previous;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previousHandler);
}

KvSmallTmpfs::KvSmallTmpfs(const QString &folder, int kilobytes)
    : m_folder(folder)
{
    const QByteArray options = QByteArray("size=") + QByteArray::number(kilobytes) + "k";
    m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

KvSmallTmpfs::~KvSmallTmpfs()
{
    // MNT_DETACH lets the unmount succeed while files in the folder are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void KvSmallTmpfs::fill(const QString &fillerName)
{
    QFile filler(m_folder + QLatin1Char('/') + fillerName);
    // Unbuffered, so a full disk shows in the result of write() itself and ends the loops below.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(512, 'x');
    while (filler.write(block) == block.size()) { }
    // The last partial block too, byte by byte.
    while (filler.write("x", 1) == 1) { }
}

QString generatedBodyOf(const QString &path)
{
    const QString text = QString::fromUtf8(readFile(path));
    const int end = text.indexOf(QStringLiteral("*/\n\n"));
    return end < 0 ? text : text.mid(end + 4);
}

void expectGeneratedTexts(const QDir &output, const std::vector<std::pair<QString, QString>> &expected)
{
    for (const auto &[file, text] : expected) {
        const QString body = generatedBodyOf(output.filePath(file));
        EXPECT_TRUE(body.contains(text)) << file.toStdString() << " lacks:\n"
                                         << text.toStdString() << "\nin:\n"
                                         << body.toStdString();
    }
}

void expectSourcesCompile(const std::vector<QFileInfo> &files, const QDir &output, const QStringList &options)
{
    for (const QFileInfo &file : files) {
        if (file.suffix() != QLatin1String("c"))
            continue;
        const KvCompileResult compiled = compileC(file.filePath(), { output.path(), dataPath("pdl") }, options);
        // A compiler that cannot start ends the loop at once, while a file that fails to compile
        // is reported and the rest still run.
        ASSERT_TRUE(compiled.started) << "no C compiler";
        EXPECT_TRUE(compiled.passed) << file.fileName().toStdString() << "\n"
                                     << compiled.output.toStdString() << "\n"
                                     << readFile(file.filePath()).toStdString();
    }
}

} // namespace orvia::test
