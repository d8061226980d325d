#include "toolkit/design/KvDesignManager.h"

#include "tests/toolkit/design/KvDesignManagerTestSupport.h"
#include "toolkit/design/IKvLockedResourcesManager.h"
#include "toolkit/design/KvDesignDeviceContext.h"
#include "toolkit/design/KvDesignManagerFactory.h"
#include "toolkit/personalities/KvPersonalityExprEval.h"
#include "toolkit/projmgmt/KvDesignFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw;
using orvia::test::KvManagerLibrary;
using orvia::test::managerDesignText;
using orvia::test::managerDevice;
using orvia::test::managerExampleDesign;

namespace {

class DesignManagerTest : public ::testing::Test
{
protected:
    std::unique_ptr<KvDesignManager> makeManager(const QByteArray &devices)
    {
        return std::make_unique<KvDesignManager>(library.openText("design.orvia", managerDesignText(devices)),
                                                 &library.environment);
    }

    std::unique_ptr<KvDesignManager> makeManagerOf(const QString &example)
    {
        return std::make_unique<KvDesignManager>(library.openCopy(example), &library.environment);
    }

    KvManagerLibrary library;
};

} // namespace

TEST_F(DesignManagerTest, DeviceIdsAndDisplayNames)
{
    const struct
    {
        QByteArray devices;
        QStringList ids;
        QStringList names;
    } cases[] = {
        { managerDevice("TVK52B-24QFN"), { "TVK52B-24QFN[0]" }, { "" } },
        { managerDevice("TVK52A-32QFN") + managerDevice("TVK52B-24QFN"),
          { "TVK52A-32QFN[0]", "TVK52B-24QFN[0]" },
          { "TVK52A-32QFN", "TVK52B-24QFN" } },
        { managerDevice("TVK52B-24QFN") + managerDevice("TVK52B-24QFN"),
          { "TVK52B-24QFN[0]", "TVK52B-24QFN[1]" },
          { "TVK52B-24QFN (0)", "TVK52B-24QFN (1)" } },
        { managerDevice("TVK52B-24QFN") + managerDevice("TVK52A-32QFN") + managerDevice("TVK52B-24QFN"),
          { "TVK52B-24QFN[0]", "TVK52A-32QFN[0]", "TVK52B-24QFN[1]" },
          { "TVK52B-24QFN (0)", "TVK52A-32QFN", "TVK52B-24QFN (1)" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ids.join(' ').toStdString());
        auto manager = makeManager(c.devices);
        EXPECT_EQ(manager->getDeviceIds(), c.ids);
        QStringList names;
        for (const QString &id : c.ids) {
            names << manager->getDeviceDisplayName(id);
            EXPECT_EQ(manager->getDevice(id)->name, id.left(id.indexOf('[')));
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(DesignManagerTest, ExampleWithOnePartTwice)
{
    auto manager = makeManagerOf(managerExampleDesign("same-part-twice.orvia"));
    EXPECT_EQ(manager->getDeviceIds(), QStringList({ "TVK52B-24QFN[0]", "TVK52B-24QFN[1]" }));
    EXPECT_EQ(manager->getDeviceDisplayName("TVK52B-24QFN[1]"), "TVK52B-24QFN (1)");
    // Each device keeps its own stored configuration.
    EXPECT_EQ(manager->deviceContext("TVK52B-24QFN[0]").evaluator->aliases("ioss[0].port[0].pin[3]"),
              QStringList({ "wake_first" }));
    EXPECT_EQ(manager->deviceContext("TVK52B-24QFN[1]").evaluator->aliases("ioss[0].port[0].pin[3]"),
              QStringList({ "wake_second" }));
}

TEST_F(DesignManagerTest, UnknownDeviceIdThrows)
{
    auto manager = makeManager(managerDevice("TVK52B-24QFN"));
    try {
        manager->getDeviceDisplayName("TVK52B-24QFN[1]");
        FAIL() << "no exception";
    } catch (const std::out_of_range &error) {
        EXPECT_STREQ(error.what(), "invalid unordered_map<K, T> key");
    }
}

TEST_F(DesignManagerTest, UnsupportedDeviceGivesNoManager)
{
    auto file
        = library.openText("design.orvia", managerDesignText(managerDevice("TVK52B-24QFN") + managerDevice("NOPE-1")));
    ASSERT_TRUE(file);
    KvDesignManagerFactory factory(&library.environment);
    try {
        factory.createDesignManager(std::move(file));
        FAIL() << "no exception";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Device 'NOPE-1' is not supported");
    }
    EXPECT_FALSE(file);
}

TEST_F(DesignManagerTest, UnchangedSaveWritesNothing)
{
    auto manager = makeManager(managerDevice("TVK52B-24QFN"));
    const QString path = library.folder.filePath("design.orvia");
    const QByteArray before = orvia::test::readFile(path);
    QFile::remove(path);
    EXPECT_FALSE(manager->isModified());
    EXPECT_TRUE(manager->save().isSuccess());
    EXPECT_FALSE(QFileInfo::exists(path));

    orvia::test::writeFile(path, before);
    const QString hint = library.folder.filePath("lib/devicesupport.xml");
    EXPECT_TRUE(manager->setDeviceLibraryHintPath(hint));
    EXPECT_TRUE(manager->isModified());
    EXPECT_TRUE(manager->save().isSuccess());
    EXPECT_TRUE(orvia::test::readFile(path).contains("device_library_hint_path=\"lib/devicesupport.xml\""));
    EXPECT_FALSE(manager->isModified());
}

TEST_F(DesignManagerTest, HintPathSetTwiceChangesNothing)
{
    auto manager = makeManager(managerDevice("TVK52B-24QFN"));
    EXPECT_TRUE(manager->getDeviceLibraryHintPath().isEmpty());
    QDir(library.folder.path()).mkpath("lib");
    EXPECT_TRUE(manager->setDeviceLibraryHintPath(library.folder.filePath("lib")));
    ASSERT_TRUE(manager->save().isSuccess());
    // Another spelling of the same folder relativises to the same text.
    EXPECT_FALSE(manager->setDeviceLibraryHintPath(library.folder.filePath("lib/../lib")));
    EXPECT_FALSE(manager->isModified());
    EXPECT_EQ(manager->getDeviceLibraryHintPath(), QDir(library.folder.filePath("lib")).canonicalPath());
}

TEST_F(DesignManagerTest, CodeGenOverrideMovesOutputFolderAndBack)
{
    auto manager = makeManager(managerDevice("TVK52B-24QFN"));
    const QString standard = QDir(library.folder.path()).absoluteFilePath("GeneratedSource");
    QTemporaryDir override;
    KvDesignDeviceContext *contextBefore = &manager->deviceContext("TVK52B-24QFN[0]");

    manager->setCodeGenOverride(QDir(override.path()));
    EXPECT_EQ(library.environment.outputDir.absolutePath(), QDir(override.path()).absolutePath());
    // A rebuild makes every part anew.
    EXPECT_NE(&manager->deviceContext("TVK52B-24QFN[0]"), contextBefore);

    manager->setCodeGenOverride(std::nullopt);
    EXPECT_EQ(library.environment.outputDir.absolutePath(), standard);
}

TEST_F(DesignManagerTest, FailedReloadKeepsThePreviousBuild)
{
    auto manager = makeManager(managerDevice("TVK52B-24QFN") + managerDevice("TVK52A-32QFN"));
    IKvLockedResourcesManager *locked = manager->getLockedResourcesManager();
    KvDesignDeviceContext *context = &manager->deviceContext("TVK52B-24QFN[0]");
    auto *members = manager->getGloballyExposedMembersContext();
    const QString output = library.environment.outputDir.absolutePath();

    library.registry.supportedDevices.erase("TVK52A-32QFN");
    QTemporaryDir override;
    try {
        manager->setCodeGenOverride(QDir(override.path()));
        FAIL() << "no exception";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Device 'TVK52A-32QFN' is not supported");
    }
    EXPECT_EQ(manager->getLockedResourcesManager(), locked);
    EXPECT_EQ(&manager->deviceContext("TVK52B-24QFN[0]"), context);
    EXPECT_EQ(manager->getGloballyExposedMembersContext(), members);
    EXPECT_EQ(library.environment.outputDir.absolutePath(), output);
    EXPECT_EQ(manager->getDeviceIds(), QStringList({ "TVK52B-24QFN[0]", "TVK52A-32QFN[0]" }));
    // The model still works after the failure.
    EXPECT_FALSE(manager->isModified());
    manager->markAllEvalsDirty();
}

TEST_F(DesignManagerTest, SetDevicesRebuildsTheDeviceSet)
{
    auto manager = makeManager(managerDevice("TVK52B-24QFN"));
    auto *members = manager->getGloballyExposedMembersContext();
    const devicedb::KvDcDevice *a = library.registry.supportedDevices.at("TVK52A-32QFN");
    const devicedb::KvDcDevice *b = library.registry.supportedDevices.at("TVK52B-24QFN");
    manager->setDevices({ b, a, b });
    EXPECT_EQ(manager->getDeviceIds(), QStringList({ "TVK52B-24QFN[0]", "TVK52A-32QFN[0]", "TVK52B-24QFN[1]" }));
    EXPECT_TRUE(manager->isModified());
    EXPECT_NE(manager->getGloballyExposedMembersContext(), members);
}

TEST_F(DesignManagerTest, DirtyMarkReachesEveryDeviceOnce)
{
    auto manager
        = makeManager(managerDevice("TVK52B-24QFN") + managerDevice("TVK52A-32QFN") + managerDevice("TVK52B-24QFN"));
    std::map<QString, int> marks;
    for (const QString &id : manager->getDeviceIds()) {
        QObject::connect(manager->deviceContext(id).evaluator.get(),
                         &personalities::IKvPersonalityEvaluator::markedDirty, [&marks, id] { ++marks[id]; });
    }
    manager->deviceContext("TVK52A-32QFN[0]").evaluator->markDirty();
    EXPECT_EQ(
        marks,
        (std::map<QString, int> { { "TVK52A-32QFN[0]", 2 }, { "TVK52B-24QFN[0]", 1 }, { "TVK52B-24QFN[1]", 1 } }));
}
