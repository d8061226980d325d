// The plain generate near the least address space it needs: just above the limit under which the program's
// libraries can be mapped at all, building the configuration's model makes Qt objects and connections whose
// allocations Qt never checks. Every run there ends with its files written or with the out-of-memory message, never
// with a signal.
#include "tests/app/KvProgramRun.h"
#include "tests/common/KvAddressSpaceSweep.h"
#include "tests/common/KvTestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

// The launcher that runs the program as a user without privileges, where this user may become one (the runs that
// ended on a signal were such a user's); none otherwise.
QStringList unprivilegedUser()
{
    if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return {};
    return { QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
             QStringLiteral("--clear-groups") };
}

// Folders of the runs, each with a copy of the example configuration, open to any user.
class GenerateFolders
{
public:
    explicit GenerateFolders(int count)
    {
        QFile::setPermissions(m_root.path(), QFile::permissions(m_root.path()) | QFileDevice::ReadOther
                                                 | QFileDevice::WriteOther | QFileDevice::ExeOther);
        for (int i = 0; i < count; ++i) {
            const QString folder = m_root.filePath(QString::number(i));
            orvia::test::copyFile(QStringLiteral(KV_SOURCE_DIR "/examples/board.kvplexa"),
                                  folder + QStringLiteral("/board.kvplexa"));
            for (const QString &path : { folder, folder + QStringLiteral("/board.kvplexa") }) {
                QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther
                                                | QFileDevice::WriteOther | QFileDevice::ExeOther);
            }
            m_folders << folder;
        }
    }
    bool isValid() const { return m_root.isValid(); }
    const QStringList &folders() const { return m_folders; }
    QString home() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    QStringList m_folders;
};

} // namespace

TEST(KvGenerateAddressSpace, PlainGenerateEndsCleanlyJustAboveTheLibrariesNeed)
{
    if (orvia::test::underAddressSanitizer)
        GTEST_SKIP() << "the address sanitiser's shadow memory alone needs more address space than these limits";
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "needs prlimit";
    // Steps of a sixth of a mebibyte from a mebibyte below the least limit the loader maps the libraries under,
    // found to the mebibyte, to three mebibytes above it.
    constexpr int steps = 24;
    const QStringList user = unprivilegedUser();
    const GenerateFolders folders(steps + 1);
    ASSERT_TRUE(folders.isValid());
    const QProcessEnvironment environment = orvia::test::programEnvironment(folders.home(), folders.home());
    const auto limited = [&user](qint64 bytes) {
        return user
            + QStringList { QStringLiteral("prlimit"), QStringLiteral("--as=%1").arg(bytes), QStringLiteral("--"),
                            QStringLiteral(KV_PROGRAM) };
    };
    const orvia::test::KvLimitedCommand plainGenerate = [&folders, &limited](qint64 bytes, int index) {
        const QString folder = folders.folders().at(index);
        return orvia::test::KvParallelCommand { limited(bytes)
                                                    + QStringList { QStringLiteral("--generate"),
                                                                    QStringLiteral("--config"),
                                                                    folder + QStringLiteral("/board.kvplexa") },
                                                folder };
    };
    const qint64 loaded = orvia::test::leastLoadableLimit(
        [&limited](qint64 bytes, int) {
            return orvia::test::KvParallelCommand { limited(bytes) + QStringList { QStringLiteral("--version") },
                                                    QString() };
        },
        environment);
    std::vector<qint64> limits;
    for (int i = 0; i <= steps; ++i)
        limits.push_back(loaded - orvia::test::kvMebibyte + i * orvia::test::kvMebibyte / 6);
    orvia::test::expectCleanEndsUnderLimits(plainGenerate, limits, environment,
                                            QStringLiteral("Not enough memory: plexa-configurator stopped"));
}
