// The example designs through the whole service, as the design-file client drives it: the real library, the real
// design model, the handler's records.
#include "toolkit/design/KvBackendAdapter.h"

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/design/KvBackendTestSupport.h"
#include "toolkit/design/KvConfiguratorBackendImpl.h"
#include "toolkit/projmgmt/KvDeviceSupportLibraryFinderChainBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace rpc = orvia::config::ipc;
using orvia::config_toolkit::IKvBackendServer;

const QString serviceExampleLibrary
    = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/devicesupport.xml");
const QString serviceExampleTools = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/tools");

QString serviceExampleDesignPath(const QString &name)
{
    return QStringLiteral(KV_SOURCE_DIR "/examples/designs/") + name;
}

// The service over the example library with one design copied into a temporary folder and opened; without a
// source nothing is opened.
struct ServiceExampleDesign
{
    explicit ServiceExampleDesign(const QString &source)
    {
        orvia::config_toolkit::projmgmt::KvDeviceSupportLibraryOpenNewFinderChain chain(serviceExampleLibrary, 2);
        auto created = orvia::config_toolkit::createBackendAdapter(chain, serviceExampleTools, false);
        if (created.isFailure()) {
            failure = created.message().toStdString();
            return;
        }
        server = std::move(created.value());
        if (source.isEmpty())
            return;
        path = folder.filePath(QFileInfo(source).fileName());
        QFile::copy(source, path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        rpc::KvErr opened;
        backend().openDesign(opened, path.toStdString());
        if (!opened.success)
            failure = opened.message;
    }
    ~ServiceExampleDesign()
    {
        if (server) {
            rpc::KvErr closed;
            backend().closeDesign(closed);
        }
    }

    rpc::ConfiguratorBackendIf &backend() { return *server->backend(); }

    orvia::test::KvBackendKitScope kits;
    QTemporaryDir folder;
    QString path;
    std::unique_ptr<IKvBackendServer> server;
    std::string failure;
};

const rpc::KvParam *serviceParam(const rpc::KvPersonality &personality, const std::string &id)
{
    const auto found = std::find_if(personality.parameters.begin(), personality.parameters.end(),
                                    [&](const rpc::KvParam &param) { return param.id == id; });
    return found == personality.parameters.end() ? nullptr : &*found;
}

// The AMUX buses of the example die reach the pads of ports 0 to 2.
QStringList serviceAmuxPins()
{
    QStringList pins;
    for (int port = 0; port < 3; ++port) {
        for (int pin = 0; pin < 8; ++pin)
            pins << QStringLiteral("ioss[0].port[%1].pin[%2]").arg(port).arg(pin);
    }
    pins.sort();
    return pins;
}

// The touch personality evaluates at its channel: its sensing mux offers every pin that the channel's two sensing
// bits reach over the AMUX buses (pins of different ports sharing a display text stay apart), and no notice says it
// could not be evaluated.
TEST(KvExampleDesignService, TouchPersonalityOffersTheSensingPins)
{
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch.orvia")));
    ASSERT_TRUE(example.failure.empty()) << example.failure;

    rpc::KvPersonalityResult result;
    example.backend().getPersonality(result, "zedo[0].zedo[0]", "TVK52A-32QFN[0]");
    ASSERT_TRUE(result.error.success) << result.error.message;
    ASSERT_TRUE(result.__isset.personality);
    EXPECT_EQ(result.personality.templateData.id, "tvk52zedo-1.0");
    const rpc::KvParam *arm = serviceParam(result.personality, "sense#MUX#0");
    ASSERT_TRUE(arm);
    QStringList offeredPins;
    for (const rpc::KvParamChoice &choice : arm->choices) {
        const QString id = QString::fromStdString(choice.id);
        if (id.startsWith(QStringLiteral("ioss[")))
            offeredPins << id;
    }
    offeredPins.sort();
    EXPECT_EQ(offeredPins, serviceAmuxPins());

    std::vector<rpc::KvNotice> notices;
    example.backend().getAllNotices(notices);
    for (const rpc::KvNotice &notice : notices)
        EXPECT_FALSE(QString::fromStdString(notice.message).contains(QStringLiteral("Unable to evaluate")))
            << notice.message;
}

// The library offers the companion die only as a companion, and both touch-channel templates at the channel.
TEST(KvExampleDesignService, LibraryOffersACompanionAndTwoChannelTemplates)
{
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch.orvia")));
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    std::vector<std::string> mcus;
    example.backend().getSupportedDevices(mcus, rpc::KvDeviceType::MCU);
    std::vector<std::string> companions;
    example.backend().getSupportedDevices(companions, rpc::KvDeviceType::COMPANION);
    EXPECT_EQ(companions, std::vector<std::string> { "TVK53C-24QFN" });
    EXPECT_EQ(std::count(mcus.begin(), mcus.end(), "TVK53C-24QFN"), 0);
    EXPECT_EQ(std::count(mcus.begin(), mcus.end(), "TVK52A-32QFN"), 1);

    std::vector<rpc::KvPersonalityTemplate> templates;
    example.backend().getPersonalityTemplates(templates, "zedo[0].zedo[0]", "TVK52A-32QFN[0]");
    std::vector<std::string> ids;
    for (const rpc::KvPersonalityTemplate &offered : templates)
        ids.push_back(offered.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string> { "tvk52prox-1.0", "tvk52zedo-1.0" }));
}

// Code generation through the service: the sources go beside the design; the library's own tool leaves its marker
// naming the instance, unless a root-cause error stops every tool (the sources are still written).
TEST(KvExampleDesignService, GenerateWritesTheSourcesAndRunsTheLibraryToolUnlessErrorsExist)
{
    const struct
    {
        const char *name;
        const char *threshold;
        bool success;
        std::string message;
        bool marker;
    } cases[] = {
        { "clean design", "200", true, "Success!", true },
        { "root-cause error", "4090", false,
          "Errors exist in the project's configuration:\n    The proximity threshold is above the sensor's full scale",
          false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ServiceExampleDesign example(orvia::test::dataPath(QStringLiteral("service/prox.orvia")));
        ASSERT_TRUE(example.failure.empty()) << example.failure;
        rpc::KvErr set;
        example.backend().setParameter(set, "zedo[0].zedo[1]", "Threshold", c.threshold, "TVK52A-32QFN[0]");
        ASSERT_TRUE(set.success) << set.message;

        rpc::KvErr generated;
        example.backend().generateCode(generated, true);
        EXPECT_EQ(generated.success, c.success);
        EXPECT_EQ(generated.message, c.message);
        const QDir output(QFileInfo(example.path).dir().filePath(QStringLiteral("GeneratedSource")));
        EXPECT_TRUE(QFileInfo::exists(output.filePath(QStringLiteral("kvcfg.h"))));
        const QString marker = output.filePath(QStringLiteral("kvmarker.txt"));
        EXPECT_EQ(QFileInfo::exists(marker), c.marker);
        if (c.marker) {
            EXPECT_EQ(orvia::test::readFile(marker), QByteArray("near\n"));
        }
    }
}

// A new design of the MCU and its companion: the companion's device is built from the data its die shares, so its
// locations are listed like the MCU's.
TEST(KvExampleDesignService, NewDesignTakesTheCompanionBesideTheMcu)
{
    ServiceExampleDesign example { QString() };
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    const QString path = example.folder.filePath(QStringLiteral("pair.orvia"));
    rpc::KvErr created;
    example.backend().createDesign(created, { "TVK52A-32QFN", "TVK53C-24QFN" }, path.toStdString());
    ASSERT_TRUE(created.success) << created.message;

    std::vector<rpc::KvDcDevice> devices;
    example.backend().getDesignDevices(devices);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1].id, "TVK53C-24QFN[0]");
    EXPECT_EQ(devices[1].displayName, "TVK53C-24QFN");
    for (const rpc::KvDcDevice &device : devices) {
        SCOPED_TRACE(device.id);
        std::vector<rpc::KvLocationInfo> locations;
        example.backend().getLocations(locations, device.id);
        EXPECT_FALSE(locations.empty());
    }
}

} // namespace

// A design naming a template the library lacks keeps what it stored: the placeholder shows each stored value and
// the missing template's name as they stand, runs none of them, and a save writes them back unchanged.
TEST(KvExampleDesignService, MissingTemplateKeepsTheStoredTextsVerbatim)
{
    const struct
    {
        const char *id;
        const char *value; // as the design file writes it
        const char *text;
    } stored[] = {
        { "Sum", "`${1+2}`", "`${1+2}`" },
        { "DesignFile", "`${kv_design_file()}`", "`${kv_design_file()}`" },
        { "Plain", "plain", "plain" },
    };
    QString params;
    for (const auto &s : stored)
        params += QStringLiteral("<Param id=\"%1\" value=\"%2\"/>").arg(QLatin1String(s.id), QLatin1String(s.value));
    QByteArray design = orvia::test::readFile(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
    const QByteArray placed = "<Personality template=\"tvk5gpio\" version=\"1.0\"/>\n                </Block>\n"
                              "                <Block location=\"zedo[0].zedo[0]\">";
    ASSERT_TRUE(design.contains(placed));
    design.replace(
        placed,
        "<Personality template=\"gone`${1+2}`\" version=\"1.0\">" + params.toUtf8()
            + "</Personality>\n                </Block>\n                <Block location=\"zedo[0].zedo[0]\">");
    QTemporaryDir source;
    const QString sourcePath = source.filePath(QStringLiteral("missing-template.orvia"));
    orvia::test::writeFile(sourcePath, design);

    ServiceExampleDesign example(sourcePath);
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    rpc::KvPersonalityResult result;
    example.backend().getPersonality(result, "ioss[0].port[2]", "TVK52A-32QFN[0]");
    ASSERT_TRUE(result.error.success) << result.error.message;
    ASSERT_TRUE(result.__isset.personality);
    for (const auto &s : stored) {
        SCOPED_TRACE(s.id);
        const rpc::KvParam *param = serviceParam(result.personality, s.id);
        ASSERT_TRUE(param);
        EXPECT_EQ(param->value, s.text);
    }

    std::vector<rpc::KvNotice> notices;
    example.backend().getAllNotices(notices);
    const auto missing = std::find_if(notices.begin(), notices.end(), [](const rpc::KvNotice &notice) {
        return QString::fromStdString(notice.message).contains(QStringLiteral("is not available"));
    });
    ASSERT_NE(missing, notices.end());
    EXPECT_EQ(missing->message, "The personality 'gone`${1+2}`-1.0', instantiated at 'GPIO port', is not available.");

    const QString savedPath = example.folder.filePath(QStringLiteral("saved.orvia"));
    rpc::KvErr saved;
    example.backend().saveDesign(saved, savedPath.toStdString());
    ASSERT_TRUE(saved.success) << saved.message;
    const QByteArray written = orvia::test::readFile(savedPath);
    EXPECT_TRUE(written.contains("template=\"gone`${1+2}`\"")) << written.toStdString();
    for (const auto &s : stored) {
        SCOPED_TRACE(s.id);
        EXPECT_TRUE(written.contains(QStringLiteral("<Param id=\"%1\" value=\"%2\"/>")
                                         .arg(QLatin1String(s.id), QLatin1String(s.value))
                                         .toUtf8()))
            << written.toStdString();
    }
}
