// The device modifier over the real backend service, on copies of the example designs with the example library
// given explicitly.
#include "toolkit/designfile/KvDesignFileDeviceModifier.h"

#include "tests/toolkit/designfile/KvDesignFileModifierTestSupport.h"
#include "toolkit/designfile/KvPersonalitySnapshot.h"

#include <QFile>
#include <QMimeData>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using orvia::test::KvModRecordingPrompts;
using orvia::test::KvModTestManager;
namespace rpc = orvia::config::ipc;

namespace {

const QString modServiceDevice = QStringLiteral("TVK52A-32QFN[0]");

class KvModServiceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The example parts need the evaluation kit; the library is read as if it were installed.
        qputenv("KV_SUPPORTED_KITS", "TVK5-EVK");
        design = folder.filePath(QStringLiteral("touch.orvia"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch.orvia"), design));
        QFile(design).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        prompts = new KvModRecordingPrompts;
        manager = std::make_unique<KvModTestManager>(orvia::test::modExampleLibrary(), orvia::test::modExampleTools(),
                                                     prompts, nullptr);
        ASSERT_TRUE(manager->openFile(design)) << prompts->errors.join(QLatin1Char('\n')).toStdString();
        modifier = manager->deviceModifier(modServiceDevice);
        QObject::connect(modifier, &KvDesignFileDeviceModifier::locationChanged, [this] { ++locationSignals; });
    }
    void TearDown() override { qunsetenv("KV_SUPPORTED_KITS"); }

    QTemporaryDir folder;
    QString design;
    KvModRecordingPrompts *prompts = nullptr;
    std::unique_ptr<KvModTestManager> manager;
    KvDesignFileDeviceModifier *modifier = nullptr;
    int locationSignals = 0;
};

std::vector<std::string> modServiceIds(const std::vector<rpc::KvLocationInfo> &locations)
{
    std::vector<std::string> ids;
    for (const auto &info : locations)
        ids.push_back(info.id);
    return ids;
}

TEST_F(KvModServiceFixture, ReadsTheExampleDesign)
{
    const auto top = modServiceIds(modifier->locations());
    EXPECT_NE(std::find(top.begin(), top.end(), "zedo[0].zedo[0]"), top.end());
    EXPECT_NE(std::find(top.begin(), top.end(), "tcpwm[0].cnt[1]"), top.end());
    EXPECT_EQ(modifier->findLocation("tcpwm[0].cnt[1]").displayName, "Counter 1");
    EXPECT_EQ(modifier->findLocation("nowhere").id, "");

    EXPECT_TRUE(modifier->hasPersonality(QStringLiteral("zedo[0].zedo[0]")));
    EXPECT_FALSE(modifier->hasPersonality(QStringLiteral("tcpwm[0].cnt[0]")));
    EXPECT_EQ(modifier->personalityTemplateId(QStringLiteral("zedo[0].zedo[0]")), QStringLiteral("tvk52zedo-1.0"));
    EXPECT_EQ(modifier->usedLocations(), std::set<std::string> { "zedo[0].zedo[0]" });
    EXPECT_EQ(modifier->aliases(QStringLiteral("ioss[0].port[1].pin[2]")),
              (QStringList { QStringLiteral("button1"), QStringLiteral("slider_left") }));
    EXPECT_TRUE(modifier->isConfigurable(QStringLiteral("tcpwm[0].cnt[0]")));
    EXPECT_FALSE(modifier->isConfigurable(QStringLiteral("peri[0]")));

    // Two versions of one counter: the choice offers the newer, the full list both, newer first.
    const auto choices = modifier->personalityChoices(QStringLiteral("tcpwm[0].cnt[0]"));
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].id, "tvk5counter-2.0");
    EXPECT_EQ(choices[0].displayName, "Counter-2.0");
    const auto all = modifier->allPersonalityChoices(QStringLiteral("tcpwm[0].cnt[0]"));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].displayName, "Counter-2.0");
    EXPECT_EQ(all[1].displayName, "Counter-1.0");

    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(KvModServiceFixture, AliasEditIsUndone)
{
    const QString zedo = QStringLiteral("zedo[0].zedo[0]");
    ASSERT_EQ(modifier->aliases(zedo), QStringList { QStringLiteral("touch") });
    modifier->setAliases({}, zedo, QStringLiteral("Zedo"), { QStringLiteral("touch"), QStringLiteral("pad") });
    EXPECT_EQ(modifier->aliases(zedo), (QStringList { QStringLiteral("touch"), QStringLiteral("pad") }));
    EXPECT_TRUE(manager->isFileModified());
    EXPECT_EQ(locationSignals, 1);
    manager->undoStack()->undo();
    EXPECT_EQ(modifier->aliases(zedo), QStringList { QStringLiteral("touch") });
    EXPECT_EQ(locationSignals, 2);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(KvModServiceFixture, OnlyWellFormedDataNamingAnOfferedTemplateMayBeDropped)
{
    const QString target = QStringLiteral("zedo[0].zedo[1]");
    const QString format = QStringLiteral("application/orviakit-personality;id=tvk52zedo-1.0");
    const QByteArray valid = KvPersonalitySnapshot::encode({ { QStringLiteral("<owning_core>"), QString() },
                                                             { QStringLiteral("SensorCount"), QStringLiteral("1") } });
    QByteArray hugeCount;
    {
        QDataStream out(&hugeCount, QIODevice::WriteOnly);
        out << quint32(0x7FFFFFFF) << quint32(2) << quint16('a');
    }
    const struct
    {
        const char *name;
        QString format;
        QByteArray payload;
        bool accepted;
        bool readable;
    } cases[] = {
        { "our own data", format, valid, true, true },
        { "letter case of the id", QStringLiteral("application/orviakit-personality;id=TVK52ZEDO-1.0"), valid, false, true },
        { "template not offered", QStringLiteral("application/orviakit-personality;id=tvk5counter-2.0"), valid, false, true },
        { "wrong MIME type", QStringLiteral("text/plain"), valid, false, false },
        { "truncated", format, valid.left(valid.size() - 1), false, false },
        { "huge announced count", format, hugeCount, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setData(c.format, c.payload);
        EXPECT_EQ(modifier->canDropPersonality(&data, target), c.accepted);
        // Unreadable data dropped anyway is refused before it reaches the undo stack or the design.
        if (!c.readable) {
            modifier->dropPersonality({}, QStringLiteral("Drop"), target, QStringLiteral("Zedo 1"), &data);
            EXPECT_EQ(manager->undoStack()->count(), 0);
        }
    }
    EXPECT_FALSE(modifier->hasPersonality(target));
}

TEST_F(KvModServiceFixture, DevicesTheDesignLacksAnswerEmpty)
{
    for (const char *id : { "TVK52B-24QFN[0]", "" }) {
        SCOPED_TRACE(id);
        rpc::KvDcDevice device;
        device.id = id;
        KvDesignFileDeviceModifier stray(manager.get(), device);
        EXPECT_NO_THROW({
            EXPECT_FALSE(stray.hasPersonality(QStringLiteral("zedo[0].zedo[0]")));
            EXPECT_TRUE(stray.parameters(QStringLiteral("zedo[0].zedo[0]")).empty());
            EXPECT_TRUE(stray.locations().empty());
            EXPECT_TRUE(stray.usedLocations().empty());
            EXPECT_FALSE(stray.isConfigurable(QStringLiteral("zedo[0].zedo[0]")));
            EXPECT_TRUE(stray.aliases(QStringLiteral("zedo[0].zedo[0]")).isEmpty());
            stray.applyPersonalityState("zedo[0].zedo[0]", "Zedo", KvPersonalityState());
        });
        EXPECT_FALSE(prompts->errors.isEmpty());
        prompts->errors.clear();
    }
    EXPECT_TRUE(modifier->hasPersonality(QStringLiteral("zedo[0].zedo[0]")));
}

} // namespace
