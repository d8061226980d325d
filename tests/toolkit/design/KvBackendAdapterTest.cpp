#include "toolkit/design/KvBackendAdapter.h"

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/design/KvBackendTestSupport.h"
#include "toolkit/design/KvConfiguratorBackendImpl.h"
#include "toolkit/projmgmt/KvDeviceSupportLibraryFinderChainBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace rpc = orvia::config::ipc;
using orvia::config_toolkit::IKvBackendServer;
using orvia::config_toolkit::createBackendAdapter;

const QString adapterExampleLibrary = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/devicesupport.xml");
const QString adapterExampleTools = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/tools");

std::unique_ptr<IKvBackendServer> adapterForChosenLibrary()
{
    orvia::config_toolkit::projmgmt::KvDeviceSupportLibraryOpenNewFinderChain chain(adapterExampleLibrary, 2);
    auto server = createBackendAdapter(chain, adapterExampleTools, false);
    EXPECT_TRUE(server.isSuccess()) << server.message().toStdString();
    return server.isSuccess() ? std::move(server.value()) : nullptr;
}

std::string adapterUtf8(const QString &text)
{
    return text.toStdString();
}

TEST(KvBackendAdapter, LibraryOnlyADesignNamesRunsNoProgramUntilConfirmed)
{
    orvia::test::KvBackendKitScope kits;
    orvia::config_toolkit::projmgmt::KvDeviceSupportLibraryOpenExistingFinderChain chain(
        QString(), QString(), QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch.orvia"));
    auto server = createBackendAdapter(chain, adapterExampleTools, false);
    ASSERT_TRUE(server.isSuccess()) << server.message().toStdString();
    EXPECT_EQ(server.value()->librarySource(), 1);
    EXPECT_FALSE(server.value()->toolProgramsAllowed());
    server.value()->allowToolPrograms();
    EXPECT_TRUE(server.value()->toolProgramsAllowed());

    const auto chosen = adapterForChosenLibrary();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->toolProgramsAllowed());
    EXPECT_EQ(chosen->libraryPath(), adapterExampleLibrary);
}

TEST(KvBackendAdapter, MissingLibraryIsTheFindersError)
{
    orvia::config_toolkit::projmgmt::KvDeviceSupportLibraryOpenNewFinderChain chain(
        QStringLiteral("/nonexistent/devicesupport.xml"), 2);
    const auto server = createBackendAdapter(chain, adapterExampleTools, false);
    EXPECT_TRUE(server.isFailure());
    EXPECT_FALSE(server.message().isEmpty());
}

// The example design through the whole service: open, read, save unchanged, save as, close.
TEST(KvBackendAdapter, ExampleDesignOpensSavesAndCloses)
{
    orvia::test::KvBackendKitScope kits;
    QTemporaryDir folder;
    const QString design = folder.filePath(QStringLiteral("touch.orvia"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch.orvia"), design));
    QFile(design).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray original = orvia::test::readFile(design);
    const auto server = adapterForChosenLibrary();
    ASSERT_TRUE(server);
    rpc::ConfiguratorBackendIf &backend = *server->backend();

    rpc::KvErr opened;
    backend.openDesign(opened, adapterUtf8(design));
    ASSERT_TRUE(opened.success) << opened.message;
    const QString lock = QFileInfo(design).canonicalFilePath() + QStringLiteral(".lock");
    EXPECT_TRUE(QFileInfo::exists(lock));

    std::vector<rpc::KvDcDevice> devices;
    backend.getDesignDevices(devices);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].id, "TVK52A-32QFN[0]");
    EXPECT_EQ(devices[0].mpn, "TVK52A-32QFN");
    EXPECT_EQ(devices[0].displayName, "");

    std::set<std::string> used;
    backend.getUsedLocations(used, devices[0].id);
    EXPECT_EQ(used.count("zedo[0].zedo[0]"), 1u);
    std::vector<rpc::KvLocationInfo> locations;
    backend.getLocations(locations, devices[0].id);
    EXPECT_FALSE(locations.empty());

    // A device the design does not hold is answered, not thrown.
    rpc::KvPersonalityResult unknown;
    backend.getPersonality(unknown, "zedo[0].zedo[0]", "NOPE[0]");
    EXPECT_FALSE(unknown.error.success);

    rpc::KvErr saved;
    backend.saveDesign(saved, adapterUtf8(design));
    EXPECT_TRUE(saved.success) << saved.message;
    EXPECT_EQ(orvia::test::readFile(design), original);

    const QString moved = folder.filePath(QStringLiteral("moved/touch2.orvia"));
    QDir().mkpath(QFileInfo(moved).absolutePath());
    rpc::KvErr savedAs;
    backend.saveDesign(savedAs, adapterUtf8(moved));
    EXPECT_TRUE(savedAs.success) << savedAs.message;
    EXPECT_TRUE(QFileInfo::exists(moved));
    EXPECT_FALSE(QFileInfo::exists(lock));
    std::string generated;
    backend.getGeneratedFilePath(generated, "kvcfg_x", "");
    EXPECT_TRUE(QString::fromStdString(generated).endsWith(QStringLiteral("moved/GeneratedSource/kvcfg_x.")))
        << generated;

    rpc::KvErr closed;
    backend.closeDesign(closed);
    EXPECT_TRUE(closed.success);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(moved).canonicalFilePath() + QStringLiteral(".lock")));
}

} // namespace

namespace {

// The files a generation of the example board writes into the folder, by name, the sentinel's time aside.
QMap<QString, QByteArray> generatedFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
        if (file.fileName() != QStringLiteral("kvcfg.timestamp"))
            files.insert(file.fileName(), orvia::test::readFile(file.filePath()));
    }
    return files;
}

QMap<QString, QByteArray> generateExampleDesign(const QString &folder, bool prepared)
{
    const QString design = folder + QStringLiteral("/touch.orvia");
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(QFile::copy(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch-board.orvia"), design));
    QFile(design).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const auto server = adapterForChosenLibrary();
    if (!server)
        return {};
    if (prepared)
        server->prepareCodeGeneration();
    rpc::ConfiguratorBackendIf &backend = *server->backend();
    rpc::KvErr result;
    backend.openDesign(result, adapterUtf8(design));
    EXPECT_TRUE(result.success) << result.message;
    backend.setCodeGenOverride(result, adapterUtf8(folder + QStringLiteral("/out")));
    backend.generateCode(result, false);
    EXPECT_TRUE(result.success) << result.message;
    backend.closeDesign(result);
    return generatedFiles(folder + QStringLiteral("/out"));
}

} // namespace

// Making a server ready for code generation changes none of the files it generates; a server made ready and taken
// apart at once waits for what it started.
TEST(KvBackendAdapter, ServerMadeReadyForCodeGenerationGeneratesTheSameFiles)
{
    orvia::test::KvBackendKitScope kits;
    QTemporaryDir folder;
    const QMap<QString, QByteArray> plain = generateExampleDesign(folder.filePath(QStringLiteral("plain")), false);
    const QMap<QString, QByteArray> ready = generateExampleDesign(folder.filePath(QStringLiteral("ready")), true);
    EXPECT_FALSE(plain.isEmpty());
    EXPECT_EQ(ready.keys(), plain.keys());
    for (const QString &name : plain.keys())
        EXPECT_EQ(ready.value(name), plain.value(name)) << name.toStdString();
    for (int i = 0; i < 3; ++i) {
        const auto server = adapterForChosenLibrary();
        ASSERT_TRUE(server);
        server->prepareCodeGeneration();
        server->prepareCodeGeneration();
    }
}
