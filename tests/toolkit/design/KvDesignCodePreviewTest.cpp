/*
 * Checks how the preview text for one location is chosen from a list of stored personalities and a
 * code generating callback. The test opens a real device, places one hand-made personality on it
 * and passes a lambda that records what it was asked and returns a prepared answer. Changing that
 * answer between calls covers generated code, a failure with a message, and a result that carries
 * no code.
 */
#include "toolkit/design/KvDesignCodePreview.h"

#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw;
using personalities::KvPersonality;

namespace {

// All collections and the firmware are left empty, since the callback in the test supplies the
// code and nothing is evaluated from the template.
std::unique_ptr<personalities::KvPersonalityTemplateInfo> previewTestTemplate()
{
    return std::make_unique<personalities::KvPersonalityTemplateInfo>(
        QStringLiteral("blob"), QStringLiteral("Blob"), QStringLiteral("Test/Blob"), KvVersion { 1, 0, -1, -1 },
        QString(), std::unordered_map<QString, KvVersion>(), personalities::KvPersonalityDependencies(),
        std::unordered_map<QString, QString>(), personalities::KvPersonalityTemplateInfo::ParamTemplates(),
        std::vector<personalities::KvPersonalityDrc>(), personalities::KvPersonalityFirmware(), QFileInfo());
}

} // namespace

TEST(KvDesignCodePreview, PreviewOfThePersonalityAtTheLocation)
{
    // Declared before the device, which is opened with a pointer to it, so that it is destroyed
    // after the device.
    devicedb::KvDeviceDbCache cache;
    auto device = devicedb::KvDcDevice::open(
        QDir(QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices/tvk5/tvk52/TVK52A-32QFN")),
        &cache);
    ASSERT_TRUE(device.isSuccess()) << device.message().toStdString();
    // The personality takes a plain pointer to this template, so the owner stays in scope for the
    // whole test.
    const auto blob = previewTestTemplate();
    KvPersonality zedo(blob.get(), fitter::fitlib::KvFitChipLocation(QStringLiteral("zedo[0].zedo[0]")));
    const std::vector<const KvPersonality *> stored { &zedo };

    QString askedFile;
    QStringList askedAliases;
    std::optional<KvResultOrError<QString>> answer;
    // Dereferences the optional, so an answer must be set before a preview that reaches the
    // callback.
    const auto generate = [&](const QStringList &aliases, const KvPersonality &personality, const QString &fileName) {
        EXPECT_EQ(&personality, &zedo);
        askedAliases = aliases;
        askedFile = fileName;
        return *answer;
    };
    const QStringList aliases { QStringLiteral("touch") };

    answer = KvResultOrError<QString>(QStringLiteral("int x;"));
    EXPECT_EQ(KvDesignCodePreview::preview(*device.value(), stored, QStringLiteral("zedo[0].zedo[0]"), aliases, generate),
              QStringLiteral("int x;"));
    EXPECT_EQ(askedAliases, aliases);
    EXPECT_TRUE(askedFile.startsWith(QStringLiteral("kvcfg_"))) << askedFile.toStdString();

    // The error's message ends up in the preview text behind a fixed prefix, rather than being
    // thrown.
    answer = KvResultOrError<QString>(KvError(-1, QStringLiteral("No firmware.")));
    EXPECT_EQ(KvDesignCodePreview::preview(*device.value(), stored, QStringLiteral("zedo[0].zedo[0]"), aliases, generate),
              QStringLiteral("Unable to generate code. No firmware."));

    // A success code without a value is neither code nor a failure to report, and preview throws.
    answer = KvResultOrError<QString>(KvError::success());
    EXPECT_THROW(KvDesignCodePreview::preview(*device.value(), stored, QStringLiteral("zedo[0].zedo[0]"), aliases, generate),
                 std::runtime_error);

    // Only the full location matches: "zedo[0]" is a prefix of the stored one and yields an empty
    // text. The cleared file name stays empty, which shows that the callback was not run.
    askedFile.clear();
    EXPECT_EQ(KvDesignCodePreview::preview(*device.value(), stored, QStringLiteral("zedo[0]"), aliases, generate), QString());
    EXPECT_TRUE(askedFile.isEmpty());
}
