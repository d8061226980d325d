// The example designs through the whole service, as the design-file client drives it: the real library, the real
// design model, the handler's records.
#include "tests/common/KvFullDisk.h"
#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/codegen/KvAmuxBusModel.h"
#include "tests/toolkit/codegen/KvCCompiler.h"
#include "tests/toolkit/design/KvBackendTestSupport.h"
#include "toolkit/design/KvBackendAdapter.h"
#include "toolkit/design/KvConfiguratorBackendImpl.h"
#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/projmgmt/KvDeviceSupportLibraryFinderChainBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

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
    // The copy goes into the given folder, else into a temporary one of its own; the library is the example's
    // unless another one is given.
    explicit ServiceExampleDesign(const QString &source, const QString &intoFolder = QString(),
                                  const QString &library = serviceExampleLibrary)
    {
        orvia::config_toolkit::projmgmt::KvDeviceSupportLibraryOpenNewFinderChain chain(library, 2);
        // The library's tool programs live beside its libraries folder.
        const QString tools = QFileInfo(library).dir().absoluteFilePath(QStringLiteral("../tools"));
        auto created = orvia::config_toolkit::createBackendAdapter(chain, QDir::cleanPath(tools), false);
        if (created.isFailure()) {
            failure = created.message().toStdString();
            return;
        }
        server = std::move(created.value());
        if (source.isEmpty())
            return;
        path = QDir(intoFolder.isEmpty() ? folder.path() : intoFolder).filePath(QFileInfo(source).fileName());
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

// The "is not unique" warnings of the open design, each as its location and message.
std::vector<std::string> serviceDuplicateNames(rpc::ConfiguratorBackendIf &backend)
{
    std::vector<rpc::KvNotice> notices;
    backend.getAllNotices(notices);
    std::vector<std::string> duplicates;
    for (const rpc::KvNotice &notice : notices) {
        if (QString::fromStdString(notice.message).endsWith(QStringLiteral("is not unique.")))
            duplicates.push_back(notice.ownerPath.back() + ": " + notice.message);
    }
    return duplicates;
}

// An alias on a pin is a name like any other: the touch block aliased like the example's button pin gives a warning
// at each of the two, and a counter with the same alias a third.
TEST(KvExampleDesignService, AliasesOnPinsTakePartInTheUniqueNames)
{
    QTemporaryDir edited;
    const QString source = edited.filePath(QStringLiteral("touch.orvia"));
    QByteArray text = orvia::test::readFile(serviceExampleDesignPath(QStringLiteral("touch.orvia")));
    ASSERT_EQ(text.count("<Alias value=\"touch\"/>"), 1);
    text.replace("<Alias value=\"touch\"/>", "<Alias value=\"button0\"/>");
    orvia::test::writeFile(source, text);

    ServiceExampleDesign example(source);
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    const std::string pin
        = "ioss[0].port[1].pin[0]: The name 'button0' for location 'ioss[0].port[1].pin[0]', is not unique.";
    const std::string touch = "zedo[0].zedo[0]: The name 'button0' for location 'Zedo channel', is not unique.";
    EXPECT_EQ(serviceDuplicateNames(example.backend()), (std::vector<std::string> { pin, touch }));

    rpc::KvErr set;
    example.backend().setAliases(set, "tcpwm[0].cnt[0]", "TVK52A-32QFN[0]", { "button0" });
    ASSERT_TRUE(set.success) << set.message;
    const std::string counter = "tcpwm[0].cnt[0]: The name 'button0' for location 'Counter 0', is not unique.";
    EXPECT_EQ(serviceDuplicateNames(example.backend()), (std::vector<std::string> { pin, counter, touch }));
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

const std::string serviceTouchDevice = "TVK52A-32QFN[0]";
const std::string serviceTouchBlock = "zedo[0].zedo[0]";

// The value of a configurator parameter of the open design; empty when it has none.
std::string serviceConfiguratorParam(ServiceExampleDesign &example, const std::string &name)
{
    std::map<std::string, rpc::KvTypedValue> params;
    example.backend().getConfiguratorParams(params, "touch-tuner");
    const auto found = params.find(name);
    return found == params.end() ? std::string() : found->second.value;
}

// Closes the design and opens the file again through the same service, as the next session would.
rpc::KvErr serviceReopen(ServiceExampleDesign &example, const QString &path)
{
    rpc::KvErr result;
    example.backend().closeDesign(result);
    example.backend().openDesign(result, path.toStdString());
    return result;
}

// A save that fails at any byte (a full disk) fails with the file's name and the system's reason, leaves the old
// file byte for byte and the design modified; the next save with room writes the change, and the file opens again.
TEST(KvExampleDesignService, SaveThatCannotWriteEveryByteKeepsTheFileAndTheChange)
{
    for (const qint64 failAt : { qint64(0), qint64(1), qint64(1000), qint64(2619) }) {
        SCOPED_TRACE(failAt);
        ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch.orvia")));
        ASSERT_TRUE(example.failure.empty()) << example.failure;
        const QByteArray old = orvia::test::readFile(example.path);
        rpc::KvErr set;
        example.backend().setConfiguratorParam(set, "touch-tuner", "gain", "8");
        ASSERT_TRUE(set.success) << set.message;

        rpc::KvErr saved;
        {
            orvia::test::KvFileSizeLimit limit(failAt);
            example.backend().saveDesign(saved, example.path.toStdString());
        }
        EXPECT_FALSE(saved.success);
        EXPECT_EQ(saved.message,
                  "Error saving file (" + QFileInfo(example.path).absoluteFilePath().toStdString()
                      + "): File too large; the file was not changed.");
        EXPECT_EQ(orvia::test::readFile(example.path), old);
        EXPECT_TRUE(example.backend().isModified());

        example.backend().saveDesign(saved, example.path.toStdString());
        ASSERT_TRUE(saved.success) << saved.message;
        EXPECT_FALSE(example.backend().isModified());
        const rpc::KvErr reopened = serviceReopen(example, example.path);
        ASSERT_TRUE(reopened.success) << reopened.message;
        EXPECT_EQ(serviceConfiguratorParam(example, "gain"), "8");
    }
}

// The same on a real full file system, where one can be mounted.
TEST(KvExampleDesignService, SaveOnAFullFileSystemKeepsTheFileAndTheChange)
{
    orvia::test::KvSmallTmpfs disk(256);
    if (!disk.isMounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch.orvia")), disk.path());
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    const QByteArray old = orvia::test::readFile(example.path);
    rpc::KvErr set;
    example.backend().setConfiguratorParam(set, "touch-tuner", "gain", "8");
    ASSERT_TRUE(set.success) << set.message;

    disk.fill();
    rpc::KvErr saved;
    example.backend().saveDesign(saved, example.path.toStdString());
    EXPECT_FALSE(saved.success);
    EXPECT_EQ(saved.message,
              "Error saving file (" + QFileInfo(example.path).absoluteFilePath().toStdString()
                  + "): No space left on device; the file was not changed.");
    EXPECT_EQ(orvia::test::readFile(example.path), old);
    EXPECT_TRUE(example.backend().isModified());

    disk.removeFiller();
    example.backend().saveDesign(saved, example.path.toStdString());
    ASSERT_TRUE(saved.success) << saved.message;
    const rpc::KvErr reopened = serviceReopen(example, example.path);
    ASSERT_TRUE(reopened.success) << reopened.message;
    EXPECT_EQ(serviceConfiguratorParam(example, "gain"), "8");
}

// A text that XML cannot hold is refused where it enters, naming what it was meant for; nothing changes and the
// design still saves into a file that opens.
TEST(KvExampleDesignService, TextThatXmlCannotHoldIsRefusedWhereItEnters)
{
    const std::string refusal = "The text holds the character U+000B, which an XML file cannot hold.";
    const struct
    {
        const char *name;
        std::function<rpc::KvErr(rpc::ConfiguratorBackendIf &)> change;
        std::string message;
    } cases[] = {
        { "configurator custom data",
          [](rpc::ConfiguratorBackendIf &backend) {
              rpc::KvErr result;
              backend.setConfiguratorCustomData(result, "touch-tuner", "tuning", "raw\x0B", "");
              return result;
          },
          "The custom data block 'tuning' of configurator 'touch-tuner' was not stored: " + refusal },
        { "configurator parameter",
          [](rpc::ConfiguratorBackendIf &backend) {
              rpc::KvErr result;
              backend.setConfiguratorParam(result, "touch-tuner", "gain", "8\x0B");
              return result;
          },
          "The parameter 'gain' of configurator 'touch-tuner' was not stored: " + refusal },
        { "personality parameter",
          [](rpc::ConfiguratorBackendIf &backend) {
              rpc::KvErr result;
              backend.setParameter(result, serviceTouchBlock, "SensorName0", "button\x0B", serviceTouchDevice);
              return result;
          },
          "The value of parameter 'SensorName0' at zedo[0].zedo[0] was not stored: " + refusal },
        { "personality placed with values",
          [](rpc::ConfiguratorBackendIf &backend) {
              rpc::KvPersonalityResult result;
              backend.setPersonality(result, serviceTouchBlock, "", "", "tvk52zedo-1.0",
                                     { { "SensorName0", "button\x0B" } }, serviceTouchDevice);
              return result.error;
          },
          "The value of parameter 'SensorName0' at zedo[0].zedo[0] was not stored: " + refusal },
        { "lock reason",
          [](rpc::ConfiguratorBackendIf &backend) {
              rpc::KvPersonalityResult result;
              backend.setPersonality(result, serviceTouchBlock, "", "board\x0B", "tvk52zedo-1.0", {},
                                     serviceTouchDevice);
              return result.error;
          },
          "The lock reason at zedo[0].zedo[0] was not stored: " + refusal },
        { "aliases",
          [](rpc::ConfiguratorBackendIf &backend) {
              rpc::KvErr result;
              backend.setAliases(result, serviceTouchBlock, serviceTouchDevice, { "touch", "touch\x0B" });
              return result;
          },
          "The aliases of zedo[0].zedo[0] were not stored: " + refusal },
        { "locked route",
          [](rpc::ConfiguratorBackendIf &backend) {
              rpc::KvRouteUpdate update;
              update.__set_id("ioss[0].port[1].pin[0];zedo[0].zedo[0].sense[0]");
              rpc::KvRouteResources locked;
              locked.__set_switches({ "zedo_sense_a0", "zedo_sense\x0B" });
              update.__set_locked(locked);
              rpc::KvErr result;
              backend.updateRoutes(result, update, serviceTouchDevice);
              return result;
          },
          "The route ioss[0].port[1].pin[0];zedo[0].zedo[0].sense[0] was not stored: " + refusal },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch.orvia")));
        ASSERT_TRUE(example.failure.empty()) << example.failure;
        const QByteArray old = orvia::test::readFile(example.path);

        const rpc::KvErr result = c.change(example.backend());
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, c.message);
        EXPECT_FALSE(example.backend().isModified());

        rpc::KvErr saved;
        example.backend().saveDesign(saved, example.path.toStdString());
        ASSERT_TRUE(saved.success) << saved.message;
        EXPECT_EQ(orvia::test::readFile(example.path), old);
        const rpc::KvErr reopened = serviceReopen(example, example.path);
        EXPECT_TRUE(reopened.success) << reopened.message;
    }
}

// An operation on a device id that the design does not hold says which id it is; a read without an error record
// leaves its output as it came. Nothing changes either way.
TEST(KvExampleDesignService, UnknownDeviceIdIsNamed)
{
    const std::string unknown = "TVK52A-32QFN[7]";
    const std::string refusal = "failed: Unknown device id 'TVK52A-32QFN[7]'.";
    const std::string kept = "kept";
    const auto told
        = [](const rpc::KvErr &error) { return std::string(error.success ? "ok: " : "failed: ") + error.message; };
    // Each case answers its error record's text, or whether its output stayed as it came.
    const auto keptWhen = [&](bool same) { return same ? kept : std::string("changed"); };
    const struct
    {
        const char *operation;
        std::function<std::string(rpc::ConfiguratorBackendIf &)> run;
        std::string expected;
    } cases[] = {
        { "setPersonality",
          [&](rpc::ConfiguratorBackendIf &b) {
              rpc::KvPersonalityResult r;
              b.setPersonality(r, serviceTouchBlock, "", "", "tvk52zedo-1.0", {}, unknown);
              return told(r.error) + (r.__isset.personality ? " +personality" : "");
          },
          refusal },
        { "disablePersonality",
          [&](rpc::ConfiguratorBackendIf &b) {
              rpc::KvErr r;
              b.disablePersonality(r, serviceTouchBlock, unknown);
              return told(r);
          },
          refusal },
        { "getPersonality",
          [&](rpc::ConfiguratorBackendIf &b) {
              rpc::KvPersonalityResult r;
              b.getPersonality(r, serviceTouchBlock, unknown);
              return told(r.error) + (r.__isset.personality ? " +personality" : "");
          },
          refusal },
        { "getPersonalityInfo",
          [&](rpc::ConfiguratorBackendIf &b) {
              rpc::KvPersonalityResult r;
              b.getPersonalityInfo(r, serviceTouchBlock, unknown);
              return told(r.error) + (r.__isset.personality ? " +personality" : "");
          },
          refusal },
        { "setParameter",
          [&](rpc::ConfiguratorBackendIf &b) {
              rpc::KvErr r;
              b.setParameter(r, serviceTouchBlock, "SensorCount", "1", unknown);
              return told(r);
          },
          refusal },
        { "getRoutes",
          [&](rpc::ConfiguratorBackendIf &b) {
              rpc::KvRouteResult r;
              b.getRoutes(r, unknown);
              return told(r.error) + (r.routes.empty() ? "" : " +routes");
          },
          refusal },
        { "updateRoutes",
          [&](rpc::ConfiguratorBackendIf &b) {
              rpc::KvRouteUpdate update;
              update.__set_id("ioss[0].port[1].pin[0];zedo[0].zedo[0].sense[0]");
              rpc::KvErr r;
              b.updateRoutes(r, update, unknown);
              return told(r);
          },
          refusal },
        { "setAliases",
          [&](rpc::ConfiguratorBackendIf &b) {
              rpc::KvErr r;
              b.setAliases(r, serviceTouchBlock, unknown, { "other" });
              return told(r);
          },
          refusal },
        { "getHwResourceCategories",
          [&](rpc::ConfiguratorBackendIf &b) {
              std::vector<rpc::KvHwResourceCategory> r(1);
              b.getHwResourceCategories(r, unknown);
              return keptWhen(r.size() == 1);
          },
          kept },
        { "getSchematicJson",
          [&](rpc::ConfiguratorBackendIf &b) {
              std::string r;
              b.getSchematicJson(r, 0, unknown);
              return keptWhen(r == "{}");
          },
          kept },
        { "getSchematicStylesJson",
          [&](rpc::ConfiguratorBackendIf &b) {
              std::string r;
              b.getSchematicStylesJson(r, 0, unknown);
              return keptWhen(r == "[]");
          },
          kept },
        { "getSchematicNames",
          [&](rpc::ConfiguratorBackendIf &b) {
              std::map<std::string, std::string> r { { "k", "v" } };
              b.getSchematicNames(r, 0, unknown);
              return keptWhen(r.size() == 1);
          },
          kept },
        { "queryNames",
          [&](rpc::ConfiguratorBackendIf &b) {
              std::vector<std::string> r { "k" };
              b.queryNames(r, true, 1, "zedo", unknown);
              return keptWhen(r.size() == 1);
          },
          kept },
        { "getLocations",
          [&](rpc::ConfiguratorBackendIf &b) {
              std::vector<rpc::KvLocationInfo> r(1);
              b.getLocations(r, unknown);
              return keptWhen(r.size() == 1);
          },
          kept },
        { "getUsedLocations",
          [&](rpc::ConfiguratorBackendIf &b) {
              std::set<std::string> r { "k" };
              b.getUsedLocations(r, unknown);
              return keptWhen(r.size() == 1);
          },
          kept },
        { "getPersonalityTemplates",
          [&](rpc::ConfiguratorBackendIf &b) {
              std::vector<rpc::KvPersonalityTemplate> r(1);
              b.getPersonalityTemplates(r, serviceTouchBlock, unknown);
              return keptWhen(r.size() == 1);
          },
          kept },
        { "getConstraints",
          [&](rpc::ConfiguratorBackendIf &b) {
              std::vector<rpc::KvConstraint> r(1);
              b.getConstraints(r, serviceTouchBlock, unknown);
              return keptWhen(r.size() == 1);
          },
          kept },
        { "getCodePreview",
          [&](rpc::ConfiguratorBackendIf &b) {
              std::string r = "k";
              b.getCodePreview(r, serviceTouchBlock, unknown);
              return keptWhen(r == "k");
          },
          kept },
        { "getAliases",
          [&](rpc::ConfiguratorBackendIf &b) {
              std::vector<std::string> r { "k" };
              b.getAliases(r, serviceTouchBlock, unknown);
              return keptWhen(r == std::vector<std::string> { "k" });
          },
          kept },
    };
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch.orvia")));
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(c.run(example.backend()), c.expected);
        EXPECT_FALSE(example.backend().isModified());
    }
}

// The device-database limits in force for one test.
struct ServiceReadLimit
{
    explicit ServiceReadLimit(qint64 maxFileSize)
    {
        auto limits = saved;
        limits.maxFileSize = maxFileSize;
        orvia::config_toolkit::devicedb::KvDeviceDbLimits::setCurrent(limits);
    }
    ~ServiceReadLimit() { orvia::config_toolkit::devicedb::KvDeviceDbLimits::setCurrent(saved); }

    const orvia::config_toolkit::devicedb::KvDeviceDbLimits saved
        = orvia::config_toolkit::devicedb::KvDeviceDbLimits::current();
};

// A save whose file would be larger than a design file may be to be opened again fails before the file is
// replaced, and says which setting sets the limit; the refused open of a file over the limit says the same.
TEST(KvExampleDesignService, SaveLargerThanTheReadLimitFailsAndKeepsTheFile)
{
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch.orvia")));
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    const QByteArray old = orvia::test::readFile(example.path);
    const std::string absolute = QFileInfo(example.path).absoluteFilePath().toStdString();
    ServiceReadLimit limit(old.size() + 100);
    rpc::KvErr set;
    example.backend().setConfiguratorCustomData(set, "touch-tuner", "notes", std::string(200, 'n'), "");
    ASSERT_TRUE(set.success) << set.message;

    rpc::KvErr saved;
    example.backend().saveDesign(saved, example.path.toStdString());
    EXPECT_FALSE(saved.success);
    const QString expected = QStringLiteral("Error saving file (%1): The design would take ... bytes, more than the %2 "
                                            "bytes a design file may have to be opened again (setting "
                                            "\"KvDeviceDatabase/maxFileSize\"); the file was not changed.")
                                 .arg(QString::fromStdString(absolute))
                                 .arg(old.size() + 100);
    const QString message = QString::fromStdString(saved.message);
    EXPECT_TRUE(message.startsWith(expected.section(QStringLiteral("..."), 0, 0))) << saved.message;
    EXPECT_TRUE(message.endsWith(expected.section(QStringLiteral("..."), 1))) << saved.message;
    EXPECT_EQ(orvia::test::readFile(example.path), old);
    EXPECT_TRUE(example.backend().isModified());

    // A file above the limit is refused with the limit and its setting.
    ServiceReadLimit lower(old.size() - 1);
    const rpc::KvErr reopened = serviceReopen(example, example.path);
    EXPECT_FALSE(reopened.success);
    EXPECT_EQ(reopened.type, rpc::KvErrType::INVALID_DESIGN_FILE);
    EXPECT_EQ(reopened.message,
              "Could not open file: " + absolute + ": The file is larger than " + std::to_string(old.size() - 1)
                  + " bytes, the limit set by the setting \"KvDeviceDatabase/maxFileSize\".");
}

// The holder of a design saves it under any spelling of its own path, in place and at once.
TEST(KvExampleDesignService, SaveUnderAnotherSpellingOfItsOwnPathSavesInPlace)
{
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch.orvia")));
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    const QDir folder(example.folder.path());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(example.path, folder.filePath(QStringLiteral("link.orvia"))));
    ASSERT_TRUE(QFile::link(folder.path(), folder.filePath(QStringLiteral("folder-link"))));
    const QString previousCurrent = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const QString spellings[] = {
        QStringLiteral("./touch.orvia"),
        folder.filePath(QStringLiteral("sub/../touch.orvia")),
        folder.filePath(QStringLiteral("link.orvia")),
        folder.filePath(QStringLiteral("folder-link/touch.orvia")),
    };
    int value = 10;
    for (const QString &spelling : spellings) {
        SCOPED_TRACE(spelling.toStdString());
        rpc::KvErr set;
        example.backend().setConfiguratorParam(set, "touch-tuner", "gain", std::to_string(++value));
        ASSERT_TRUE(set.success) << set.message;
        rpc::KvErr saved;
        example.backend().saveDesign(saved, spelling.toStdString());
        EXPECT_TRUE(saved.success) << saved.message;
        EXPECT_EQ(saved.type, rpc::KvErrType::UNSPECIFIED);
        EXPECT_FALSE(example.backend().isModified());
        EXPECT_TRUE(orvia::test::readFile(example.path)
                        .contains("<Param name=\"gain\" value=\"" + QByteArray::number(value) + "\""));
        EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("link.orvia"))).isSymLink());
    }
    QDir::setCurrent(previousCurrent);
    EXPECT_EQ(folder.entryList({ QStringLiteral("*.lock") }, QDir::Files | QDir::Hidden),
              QStringList { QStringLiteral("touch.orvia.lock") });
}

// A hard link shares no path with the open design, yet another handler meets the lock through it, also once a save
// has replaced the file; the holder saves through the link.
TEST(KvExampleDesignService, AHardLinkToTheOpenDesignMeetsItsLock)
{
    ServiceExampleDesign holder(serviceExampleDesignPath(QStringLiteral("touch.orvia")));
    ASSERT_TRUE(holder.failure.empty()) << holder.failure;
    ServiceExampleDesign other { QString() };
    ASSERT_TRUE(other.failure.empty()) << other.failure;
    const QDir folder(holder.folder.path());
    const QString before = folder.filePath(QStringLiteral("hard-before.orvia"));
    ASSERT_EQ(::link(QFile::encodeName(holder.path).constData(), QFile::encodeName(before).constData()), 0);

    rpc::KvErr opened;
    other.backend().openDesign(opened, before.toStdString());
    EXPECT_FALSE(opened.success);
    EXPECT_EQ(opened.type, rpc::KvErrType::FILE_LOCKED);
    EXPECT_EQ(QString::fromStdString(opened.message).section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("A lock file exists on disk for this file indicating that the file is locked by another "
                             "application. The file can only be loaded into one application at a time."));
    // The lock beside the link, free and taken meanwhile, is given back with the refusal.
    EXPECT_FALSE(QFileInfo::exists(before + QStringLiteral(".lock")));

    // A save writes a new file in place of the old one; its lock goes with it.
    rpc::KvErr set;
    holder.backend().setConfiguratorParam(set, "touch-tuner", "gain", "8");
    rpc::KvErr saved;
    holder.backend().saveDesign(saved, holder.path.toStdString());
    ASSERT_TRUE(saved.success) << saved.message;
    const QString after = folder.filePath(QStringLiteral("hard-after.orvia"));
    ASSERT_EQ(::link(QFile::encodeName(holder.path).constData(), QFile::encodeName(after).constData()), 0);
    other.backend().openDesign(opened, after.toStdString());
    EXPECT_EQ(opened.type, rpc::KvErrType::FILE_LOCKED);

    holder.backend().setConfiguratorParam(set, "touch-tuner", "gain", "9");
    holder.backend().saveDesign(saved, after.toStdString());
    ASSERT_TRUE(saved.success) << saved.message;
    EXPECT_TRUE(orvia::test::readFile(after).contains("<Param name=\"gain\" value=\"9\""));
    other.backend().openDesign(opened, after.toStdString());
    EXPECT_EQ(opened.type, rpc::KvErrType::FILE_LOCKED);

    rpc::KvErr closed;
    holder.backend().closeDesign(closed);
    other.backend().openDesign(opened, after.toStdString());
    EXPECT_TRUE(opened.success) << opened.message;
}

// A lock file that cannot be written whole is reported with the system's reason, also when some of it could still
// be written and the write stopped part way (anywhere up to the host's name and the machine's identities at its
// end), and nothing is left of it.
TEST(KvExampleDesignService, ALockThatCannotBeWrittenIsReported)
{
    // What a lock file of this process holds: its length depends on the program's and the host's names.
    qint64 lockLength = 0;
    {
        QTemporaryDir folder;
        QLockFile lock(folder.filePath(QStringLiteral("probe.lock")));
        ASSERT_TRUE(lock.tryLock(0));
        lockLength = QFileInfo(folder.filePath(QStringLiteral("probe.lock"))).size();
    }
    ASSERT_GT(lockLength, 4);
    for (const qint64 bytes : { qint64(0), qint64(1), qint64(2), lockLength / 2, lockLength - 1 }) {
        SCOPED_TRACE(testing::Message() << "file-size limit " << bytes);
        ServiceExampleDesign example { QString() };
        ASSERT_TRUE(example.failure.empty()) << example.failure;
        const QString path = example.folder.filePath(QStringLiteral("touch.orvia"));
        QFile::copy(serviceExampleDesignPath(QStringLiteral("touch.orvia")), path);
        rpc::KvErr opened;
        {
            orvia::test::KvFileSizeLimit limit(bytes);
            example.backend().openDesign(opened, path.toStdString());
        }
        EXPECT_FALSE(opened.success);
        EXPECT_EQ(opened.type, rpc::KvErrType::FILE_LOCKED);
        EXPECT_EQ(opened.message,
                  "Failed to create lock file: " + QFileInfo(path).canonicalFilePath().toStdString()
                      + ".lock: File too large");
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock")));
    }
}

// Every example design through the service's generation with validation, as the design-file client runs it: a
// design that generates has no root-cause error and its sources hold what its personalities and routes call for
// (the firmware items of the example templates and the routing of the example library); an error fixture fails with
// exactly its expected notices. A design added to the examples must join the table.
TEST(KvExampleDesignService, EveryExampleDesignGeneratesOrIsAnErrorFixture)
{
    const std::string errors = "Errors exist in the project's configuration:\n    ";
    const std::string blockNotice = "Block '%1' must be enabled for '%2' to be connected as part of a net.";
    auto disabled = [&blockNotice](const char *block, const char *terminal) {
        return QString::fromStdString(blockNotice)
            .arg(QString::fromLatin1(block), QString::fromLatin1(terminal))
            .toStdString();
    };
    const struct
    {
        const char *design;
        std::string message;
        std::vector<std::pair<QString, QString>> expected;
        // Sources that need nothing but the example library's headers are compiled too; the touch block's include
        // the Plexa sources, which only the design road writes.
        bool compiles;
    } cases[] = {
        { "same-part-twice.orvia", "Success!", { { "kvcfg.h", "void init_kvcfg_all(void);\n" } }, true },
        { "touch-board.orvia",
          "Success!",
          { { "kvcfg_peripherals.h", "#define KV_PLEXA_PERI_CLK (24000000UL)\n" },
            { "kvcfg_peripherals.h", "#define Cmod_PORT GPIO_PRT1\n" },
            { "kvcfg_peripherals.h", "#define Proximity0_Sns0_PIN (5U)\n" },
            { "kvcfg_zedo.h", "#define touch_SENSORS 8\n" },
            { "kvcfg_routing.c", "\tHSIOM_AMUXA_CTL = " } },
          false },
        { "touch-v10.orvia",
          errors
              + "Personality 'ioss[0].port[1].pin[0] (button0)' uses 'ioss[0].port[1].pin[0]' which does not exist "
                "on the device.",
          {},
          false },
        { "touch-v11.orvia",
          errors + "The personality 'counter-2.1', instantiated at 'Counter 1', is not available.",
          {},
          false },
        { "touch.orvia",
          errors + disabled("GPIO port", "ioss[0].port[2].pin[1]") + "\n    "
              + disabled("Zedo channel", "zedo[0].zedo[1].sense[0]") + "\n    "
              + disabled("GPIO port", "ioss[0].port[1].pin[0]") + "\n    "
              + disabled("GPIO port", "ioss[0].port[1].pin[2]"),
          {},
          false },
        { "triggers-dsi.orvia",
          "Success!",
          { { "kvcfg_routing.c",
              "\tKv_TrigMux_Connect(TRIG0_IN_TCPWM0_OVF, TRIG0_OUT_TCPWM0_START, false, TRIGGER_TYPE_EDGE);\n" },
            { "kvcfg_routing.c",
              "\tKv_TrigMux_Connect(TRIG0_IN_ZEDO_DONE, TRIG0_OUT_ONE2ONE, false, "
              "TRIGGER_TYPE_LEVEL);\n" },
            { "kvcfg_routing.c", "\tKv_TrigMux_Select(TRIG1_OUT_ZEDO_START, false, TRIGGER_TYPE_EDGE);\n" },
            // The net of P2.0 and the touch block's shield port: the pad onto bus A, the bus's halves joined.
            { "kvcfg_routing.c", "\tHSIOM_AMUXA_CTL = (1u << 16);\n\tHSIOM_AMUX_SPLIT_CTL0 = 0x01 |\n\t\t0x02;\n" },
            { "kvcfg_routing.c", "\tHSIOM_AMUX_CTL |= HSIOM_AMUX_CTL_ENABLED_Msk;\n" },
            { "kvcfg_routing.h", "#define ioss_0_HSIOM P3_1_GPIO_DSI\n" },
            { "kvcfg_routing.h", "#define timers_tr_start_1_TRIGGER_OUT TRIG2_OUT_TCPWM0_START1\n" },
            { "kvcfg_tcpwm.h", "#include \"kv_tcpwm.h\"\n" },
            { "kvcfg_tcpwm.c", "\tticker_start();\n" },
            { "kvcfg_clocks.h", "#define clock_DIVIDER 4UL\n" } },
          true },
        { "two-devices.orvia",
          errors + disabled("GPIO port", "ioss[0].port[0].pin[3]") + "\n    "
              + disabled("Zedo channel", "zedo[0].zedo[0].sense[0]"),
          {},
          false },
        { "two-touch-devices.orvia",
          "Success!",
          { { "kvcfg_zedo.h", "#define front_touch_SENSORS 1\n" },
            { "kvcfg_zedo.h", "#define rear_touch_SENSORS 1\n" } },
          false },
    };
    QStringList listed;
    for (const auto &c : cases)
        listed << QString::fromLatin1(c.design);
    listed.sort();
    EXPECT_EQ(QDir(QStringLiteral(KV_SOURCE_DIR "/examples/designs"))
                  .entryList({ QStringLiteral("*.orvia") }, QDir::Files, QDir::Name),
              listed);

    for (const auto &c : cases) {
        SCOPED_TRACE(c.design);
        ServiceExampleDesign example(serviceExampleDesignPath(QString::fromLatin1(c.design)));
        ASSERT_TRUE(example.failure.empty()) << example.failure;
        rpc::KvErr generated;
        example.backend().generateCode(generated, true);
        EXPECT_EQ(generated.message, c.message);
        EXPECT_EQ(generated.success, c.message == "Success!");
        const QDir output(QFileInfo(example.path).dir().filePath(QStringLiteral("GeneratedSource")));
        for (const auto &[file, text] : c.expected)
            EXPECT_TRUE(QString::fromUtf8(orvia::test::readFile(output.filePath(file))).contains(text))
                << file.toStdString() << " lacks " << text.toStdString();
        if (!c.compiles)
            continue;
        for (const QString &source : output.entryList({ QStringLiteral("*.c") }, QDir::Files)) {
            const orvia::test::KvCompileResult compiled = orvia::test::compileC(
                output.filePath(source),
                { output.path(), QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/include") },
                { QStringLiteral("-Wextra") });
            EXPECT_TRUE(compiled.passed) << source.toStdString() << "\n" << compiled.output.toStdString();
        }
    }
}

// Every example design opened through the service and saved under another name beside the copy holds what it
// held: the examples stand in the layout and with the values that a save writes, so the saved text is the
// example's own, and nothing says that a locked route could not be kept. The designs in an older layout are
// written in the current one: their saved text is kept beside this test.
TEST(KvExampleDesignService, EveryExampleDesignSavesAsItWasOpened)
{
    const QString savedOlderLayouts = QStringLiteral(KV_SOURCE_DIR "/tests/toolkit/design/data/saved/");
    const std::map<QString, QString> olderLayouts {
        { QStringLiteral("touch-v10.orvia"), savedOlderLayouts + QStringLiteral("touch-v10.orvia") },
        { QStringLiteral("touch-v11.orvia"), savedOlderLayouts + QStringLiteral("touch-v11.orvia") },
    };
    const QStringList designs = QDir(QStringLiteral(KV_SOURCE_DIR "/examples/designs"))
                                    .entryList({ QStringLiteral("*.orvia") }, QDir::Files, QDir::Name);
    ASSERT_FALSE(designs.isEmpty());
    for (const QString &design : designs) {
        SCOPED_TRACE(design.toStdString());
        ServiceExampleDesign example(serviceExampleDesignPath(design));
        ASSERT_TRUE(example.failure.empty()) << example.failure;
        std::vector<rpc::KvNotice> notices;
        example.backend().getAllNotices(notices);
        for (const rpc::KvNotice &notice : notices)
            EXPECT_EQ(notice.message.find("locked route"), std::string::npos) << notice.message;

        const QString saved = QFileInfo(example.path).dir().filePath(QStringLiteral("saved-") + design);
        rpc::KvErr result;
        example.backend().saveDesign(result, saved.toStdString());
        ASSERT_TRUE(result.success) << result.message;
        const auto older = olderLayouts.find(design);
        const QString expected = older == olderLayouts.end() ? serviceExampleDesignPath(design) : older->second;
        EXPECT_EQ(QString::fromUtf8(orvia::test::readFile(saved)), QString::fromUtf8(orvia::test::readFile(expected)));
    }
}

// A route locked on an arm towards a common terminal that the mux no longer offers cannot be used or saved: a
// warning names the route, the arm and the terminal, and the save that drops it is no silent loss.
TEST(KvExampleDesignService, ALockedRouteThatCannotBeKeptIsWarnedOf)
{
    QByteArray design = orvia::test::readFile(serviceExampleDesignPath(QStringLiteral("touch.orvia")));
    const QByteArray kept = "<LockedRoute common=\"zedo[0].zedo[0].sense[1]\">";
    ASSERT_TRUE(design.contains(kept));
    design.replace(kept, "<LockedRoute common=\"zedo[0].zedo[0].sense[0]\">");
    QTemporaryDir source;
    const QString sourcePath = source.filePath(QStringLiteral("old-common.orvia"));
    orvia::test::writeFile(sourcePath, design);

    ServiceExampleDesign example(sourcePath);
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    std::vector<rpc::KvNotice> notices;
    example.backend().getAllNotices(notices);
    std::vector<std::string> warnings;
    for (const rpc::KvNotice &notice : notices) {
        if (notice.message.find("locked route") != std::string::npos) {
            EXPECT_EQ(notice.severity, rpc::KvNoticeSeverity::WARNING);
            warnings.push_back(notice.message);
        }
    }
    EXPECT_EQ(warnings,
              std::vector<std::string> {
                  "The locked route 'ioss0_pad_amuxa_8, zedo_sense_a0' of arm 0 (ioss[0].port[1].pin[0]) "
                  "of the mux 'sense' leads to zedo[0].zedo[0].sense[0], which the mux no longer offers: "
                  "the route is not used, and a save drops it." });

    const QString saved = QFileInfo(example.path).dir().filePath(QStringLiteral("saved.orvia"));
    rpc::KvErr result;
    example.backend().saveDesign(result, saved.toStdString());
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_FALSE(orvia::test::readFile(saved).contains("LockedRoute"));
}

// The notices of the design whose message holds the text, each a warning.
std::vector<std::string> serviceWarnings(rpc::ConfiguratorBackendIf &backend, const std::string &holding)
{
    std::vector<rpc::KvNotice> notices;
    backend.getAllNotices(notices);
    std::vector<std::string> warnings;
    for (const rpc::KvNotice &notice : notices) {
        if (notice.message.find(holding) != std::string::npos) {
            EXPECT_EQ(notice.severity, rpc::KvNoticeSeverity::WARNING);
            warnings.push_back(notice.message);
        }
    }
    return warnings;
}

// The warnings of the design that tell of dropped locked routes.
std::vector<std::string> droppedRouteWarnings(rpc::ConfiguratorBackendIf &backend)
{
    return serviceWarnings(backend, "was dropped");
}

// The switches locked on the route from the pin to the touch block's sensing input, whichever arm holds the pin;
// none when the route is not locked or does not exist.
std::set<std::string> serviceLockedSwitches(ServiceExampleDesign &example, const std::string &pin)
{
    rpc::KvRouteResult routes;
    example.backend().getRoutes(routes, serviceTouchDevice);
    for (const rpc::KvRoute &route : routes.routes) {
        if (route.id == pin + ";zedo[0].zedo[0].sense[1]")
            return { route.locked.switches.begin(), route.locked.switches.end() };
    }
    return {};
}

// A row's pin cleared from the touch block's mux drops the route locked on that arm, since the lock named the old
// pad. The drop is a warning that names the route, the arm and its old port; it stays while no arm holds the pin with
// its route locked again, whatever pin the arm gets meanwhile and whatever lock that pin gets there, and ends when the
// pin is back.
TEST(KvExampleDesignService, ALockedRouteDroppedByAnEditIsWarnedOfUntilItsPinIsBack)
{
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    ASSERT_EQ(droppedRouteWarnings(example.backend()), std::vector<std::string>());

    const std::string dropped
        = "The locked route 'amuxt0_aa_sl, amuxt0_aa_sr, ioss0_pad_amuxa_16, zedo_sense_a0' of the row "
          "'LinearSlider0_Sns0' on ioss[0].port[2].pin[0] (the mux 'sense' to zedo[0].zedo[0].sense[1]) was dropped "
          "because the row no longer has that pin: the route is not used, and a save does not keep it.";
    rpc::KvErr set;
    example.backend().setParameter(set, serviceTouchBlock, "sense#MUX#2", "", serviceTouchDevice);
    ASSERT_TRUE(set.success) << set.message;
    EXPECT_EQ(droppedRouteWarnings(example.backend()), std::vector<std::string> { dropped });

    example.backend().setParameter(set, serviceTouchBlock, "sense#MUX#2", "ioss[0].port[1].pin[4]", serviceTouchDevice);
    ASSERT_TRUE(set.success) << set.message;
    EXPECT_EQ(droppedRouteWarnings(example.backend()), std::vector<std::string> { dropped });

    // A lock of the arm's new pin is no lock of the old one.
    rpc::KvRouteUpdate update;
    update.__set_id("ioss[0].port[1].pin[4];zedo[0].zedo[0].sense[1]");
    rpc::KvRouteResources locked;
    locked.__set_switches({ "ioss0_pad_amuxa_12", "zedo_sense_a0" });
    update.__set_locked(locked);
    rpc::KvErr relocked;
    example.backend().updateRoutes(relocked, update, serviceTouchDevice);
    EXPECT_EQ(droppedRouteWarnings(example.backend()), std::vector<std::string> { dropped });
    EXPECT_EQ(serviceLockedSwitches(example, "ioss[0].port[1].pin[4]"),
              (std::set<std::string> { "ioss0_pad_amuxa_12", "zedo_sense_a0" }));

    // The old pin set back on another arm takes its lock back there, and the warning ends.
    example.backend().setParameter(set, serviceTouchBlock, "sense#MUX#8", "ioss[0].port[2].pin[0]", serviceTouchDevice);
    ASSERT_TRUE(set.success) << set.message;
    EXPECT_EQ(droppedRouteWarnings(example.backend()), std::vector<std::string>());
    EXPECT_EQ(serviceLockedSwitches(example, "ioss[0].port[2].pin[0]"),
              (std::set<std::string> { "amuxt0_aa_sl", "amuxt0_aa_sr", "ioss0_pad_amuxa_16", "zedo_sense_a0" }));
}

// A touch block that is removed takes its locked routes with it: that is no drop to warn of.
TEST(KvExampleDesignService, ARemovedBlockWarnsOfNoDroppedRoute)
{
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    rpc::KvErr disabled;
    example.backend().disablePersonality(disabled, serviceTouchBlock, serviceTouchDevice);
    ASSERT_TRUE(disabled.success) << disabled.message;
    EXPECT_EQ(droppedRouteWarnings(example.backend()), std::vector<std::string>());
}

// The example counter's start trigger is a port of its own: the counter offers the trigger lines that reach it, and
// reading the design's notices gives the same list on the first call as on every later one.
TEST(KvExampleDesignService, CounterOffersTheTriggersThatReachItsStart)
{
    QTemporaryDir source;
    const QString design = source.filePath(QStringLiteral("counter.orvia"));
    orvia::test::writeFile(
        design,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Design version=\"12\" xmlns=\"urn:orvia:config-toolkit:schemas:/xsd/kvdesignfile_v3\">\n"
        "<ToolInfo version=\"1.0.0\"/><Devices><Device mpn=\"TVK52A-32QFN\"><BlockConfig>\n"
        "<Block location=\"tcpwm[0].cnt[0]\"><Personality template=\"tvk5counter\" version=\"2.0\"/></Block>\n"
        "</BlockConfig><Netlist/></Device></Devices><Libraries/><ConfiguratorData/></Design>\n");
    ServiceExampleDesign example(design);
    ASSERT_TRUE(example.failure.empty()) << example.failure;

    std::vector<rpc::KvNotice> first;
    example.backend().getAllNotices(first);
    std::vector<rpc::KvNotice> second;
    example.backend().getAllNotices(second);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);

    rpc::KvPersonalityResult result;
    example.backend().getPersonality(result, "tcpwm[0].cnt[0]", "TVK52A-32QFN[0]");
    ASSERT_TRUE(result.error.success) << result.error.message;
    const rpc::KvParam *start = serviceParam(result.personality, "tr_start[0]");
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->value.empty());
    std::vector<std::string> offered;
    for (const rpc::KvParamChoice &choice : start->choices)
        offered.push_back(choice.id);
    EXPECT_EQ(offered, std::vector<std::string> { "tcpwm[0].tr_overflow[0]" });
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

namespace {

// A copy of the example library and its tools in the folder, with each (file, from, to) edit made to the copied
// text; answers the copy's library file.
QString serviceLibraryCopy(const QString &folder, const std::vector<std::array<QString, 3>> &edits)
{
    return orvia::test::exampleLibraryCopy(QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport"), folder, edits);
}

std::vector<std::string> serviceNoticeMessages(ServiceExampleDesign &example)
{
    std::vector<rpc::KvNotice> notices;
    example.backend().getAllNotices(notices);
    std::vector<std::string> messages;
    for (const rpc::KvNotice &notice : notices)
        messages.push_back(notice.message);
    return messages;
}

// A location text of a template that does not parse fails no operation of the design: a signal port such a text
// names reaches nothing, so its parameter offers no choice, and the personality is placed, migrated, read, checked
// and generated like any other. A firmware item whose location does not parse fails its own group's step only: the
// other groups and the wrapper are written, and the sentinel of an earlier run goes, so that nothing claims fresh
// sources.
TEST(KvExampleDesignService, LocationThatDoesNotParseFailsNoOperationOfTheDesign)
{
    const QString counterFile = QStringLiteral("libraries/personalities-1.0/personalities/timer/"
                                               "tvk5counter-2.0.kvpersonality");
    const std::array<QString, 3> bareStartPort { counterFile, QStringLiteral("port=\"tr_start[0]\""),
                                                 QStringLiteral("port=\"tr_start\"") };
    const std::array<QString, 3> unparsableFirmware {
        counterFile, QStringLiteral("_PERIOD\" value=\"`${PeriodCount}`\""),
        QStringLiteral("_PERIOD\" value=\"`${getInstFromLocation(&quot;tr_start&quot;, &quot;cnt&quot;)}`\"")
    };
    const struct
    {
        const char *name;
        std::vector<std::array<QString, 3>> edits;
        const char *placed;
        std::string port;
        std::vector<std::string> offered;
        std::string generated;
    } cases[] = {
        { "example counter", {}, "tvk5counter-2.0", "tr_start[0]", { "tcpwm[0].tr_overflow[0]" }, "Success!" },
        { "signal port that names no location", { bareStartPort }, "tvk5counter-2.0", "tr_start", {}, "Success!" },
        { "counter migrated onto such a port", { bareStartPort }, "tvk5counter-1.0", "tr_start", {}, "Success!" },
        { "firmware location that does not parse",
          { unparsableFirmware },
          "tvk5counter-2.0",
          "tr_start[0]",
          { "tcpwm[0].tr_overflow[0]" },
          "Code generation errors:\n\t- Unable to generate kvcfg_tcpwm.c and kvcfg_tcpwm.h: Failed to parse location "
          "'tr_start'. symbol '[' is expected but was not found.\n" },
    };
    const std::string counter = "tcpwm[0].cnt[0]";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir libraryFolder;
        const QString library = serviceLibraryCopy(libraryFolder.path(), c.edits);
        ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")), QString(), library);
        ASSERT_TRUE(example.failure.empty()) << example.failure;

        rpc::KvPersonalityResult placed;
        example.backend().setPersonality(placed, "peri[0]", "", "", "tvk5clkdiv-1.0", {}, serviceTouchDevice);
        ASSERT_TRUE(placed.error.success) << placed.error.message;
        example.backend().setPersonality(placed, counter, "", "", c.placed, {}, serviceTouchDevice);
        ASSERT_TRUE(placed.error.success) << placed.error.message;
        if (QString::fromLatin1(c.placed).endsWith(QStringLiteral("-1.0"))) {
            rpc::KvPersonalityUpdateReport report;
            example.backend().migratePersonalities(report, false);
            const auto migrated
                = std::find_if(report.items.begin(), report.items.end(), [](const rpc::KvPersonalityUpdateItem &item) {
                      return item.displayName == "Counter 0";
                  });
            ASSERT_NE(migrated, report.items.end());
            EXPECT_EQ(migrated->message,
                      "The following parameters did not have migration values specified, and "
                      "were set to a default: Compare0, CompareEnable1, Compare1, clock");
        }

        // The first reading of the notices already holds them.
        const std::vector<std::string> notices = serviceNoticeMessages(example);
        EXPECT_EQ(notices, std::vector<std::string> { "The 'Clock' parameter must not be empty." });
        EXPECT_EQ(serviceNoticeMessages(example), notices);

        rpc::KvErr set;
        example.backend().setParameter(set, counter, "clock", "peri_0", serviceTouchDevice);
        ASSERT_TRUE(set.success) << set.message;
        rpc::KvPersonalityResult read;
        example.backend().getPersonality(read, counter, serviceTouchDevice);
        ASSERT_TRUE(read.error.success) << read.error.message;
        EXPECT_EQ(read.personality.templateData.id, "tvk5counter-2.0");
        const rpc::KvParam *start = serviceParam(read.personality, c.port);
        ASSERT_TRUE(start);
        EXPECT_TRUE(start->value.empty());
        std::vector<std::string> offered;
        for (const rpc::KvParamChoice &choice : start->choices)
            offered.push_back(choice.id);
        EXPECT_EQ(offered, c.offered);
        EXPECT_TRUE(serviceNoticeMessages(example).empty());

        const QDir output(QFileInfo(example.path).dir().filePath(QStringLiteral("GeneratedSource")));
        const QString sentinel = output.filePath(QStringLiteral("kvcfg.timestamp"));
        orvia::test::writeFile(sentinel, "an earlier run\n");
        rpc::KvErr generated;
        example.backend().generateCode(generated, true);
        EXPECT_EQ(generated.message, c.generated);
        const bool success = c.generated == "Success!";
        EXPECT_EQ(generated.success, success);
        EXPECT_EQ(QFileInfo::exists(sentinel), success);
        EXPECT_NE(orvia::test::readFile(sentinel), QByteArray("an earlier run\n"));
        EXPECT_EQ(QFileInfo::exists(output.filePath(QStringLiteral("kvcfg_tcpwm.h"))), success);
        for (const char *written : { "kvcfg.h", "kvcfg.c", "kvcfg_clocks.c", "kvcfg_zedo.c", "kvcfg_peripherals.h" })
            EXPECT_TRUE(QFileInfo::exists(output.filePath(QString::fromLatin1(written)))) << written;
    }
}

// A common port of the touch block's sensing mux that names no location reaches nothing: every pin of the mux
// becomes an invalid connection that the notices name, from their first reading on, and nothing fails to run.
TEST(KvExampleDesignService, MuxCommonPortThatDoesNotParseMakesInvalidConnections)
{
    QTemporaryDir libraryFolder;
    const QString library = serviceLibraryCopy(
        libraryFolder.path(),
        { { QStringLiteral("libraries/personalities-1.0/personalities/touch/tvk52zedo-1.0.kvpersonality"),
            QStringLiteral("<Common port=\"sense[1]\"/>"), QStringLiteral("<Common port=\"sense\"/>") } });
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")), QString(), library);
    ASSERT_TRUE(example.failure.empty()) << example.failure;

    const std::vector<std::string> notices = serviceNoticeMessages(example);
    ASSERT_EQ(notices.size(), 8u);
    EXPECT_EQ(notices[0],
              "The connection \"ioss[0].port[1].pin[0]\" for signal \"Sensor pin 0\" is missing or invalid");
    EXPECT_EQ(serviceNoticeMessages(example), notices);
    rpc::KvPersonalityResult read;
    example.backend().getPersonality(read, serviceTouchBlock, serviceTouchDevice);
    EXPECT_TRUE(read.error.success) << read.error.message;
    rpc::KvErr generated;
    example.backend().generateCode(generated, true);
    std::string expected = "Errors exist in the project's configuration:";
    for (const std::string &notice : notices)
        expected += "\n    " + notice;
    EXPECT_EQ(generated.message, expected);
    rpc::KvErr saved;
    example.backend().saveDesign(saved, example.path.toStdString());
    EXPECT_TRUE(saved.success) << saved.message;
}

// Sets a parameter of the touch block through the service: the failure's message, empty on success.
std::string setServiceTouchParam(ServiceExampleDesign &example, const std::string &id, const std::string &value)
{
    rpc::KvErr set;
    example.backend().setParameter(set, serviceTouchBlock, id, value, serviceTouchDevice);
    return set.success ? std::string() : set.message;
}

// Sets the arm of the touch block's sensing mux to the pin through the service: the failure's message, empty on
// success.
std::string setServiceRowPin(ServiceExampleDesign &example, int arm, const std::string &pin)
{
    return setServiceTouchParam(example, "sense#MUX#" + std::to_string(arm), pin);
}

// Generates the design's code through the service: the failure's message, empty on success.
std::string generateServiceCode(ServiceExampleDesign &example)
{
    rpc::KvErr generated;
    example.backend().generateCode(generated, true);
    return generated.success ? std::string() : generated.message;
}

// The example board's arm of each row, with the row's pin as stored, the pad behind it and the row's name.
struct ServiceRowPin
{
    int arm;
    const char *pin;
    int pad;
    const char *row;
};

// The buses as the generated routing of the example's copy leaves them.
orvia::test::KvAmuxBusModel serviceBuses(const ServiceExampleDesign &example)
{
    const QDir output(QFileInfo(example.path).dir().filePath(QStringLiteral("GeneratedSource")));
    return orvia::test::KvAmuxBusModel(
        QString::fromUtf8(orvia::test::readFile(output.filePath(QStringLiteral("kvcfg_routing.c")))),
        QString::fromUtf8(orvia::test::readFile(
            QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/include/kv_device_headers.h"))));
}

// The rows' pads as the generated routing of the example's copy leaves them: what is wrong with them on the buses,
// empty when every row's pad is sensed over the bus of the select and no row's pad joins the other bus.
std::string serviceElectrodeProblem(const ServiceExampleDesign &example, const QList<int> &rowPads)
{
    return serviceBuses(example).electrodeProblem(rowPads).toStdString();
}

// The drop warning of the stored lock of the row's pin.
std::string serviceDropWarning(const ServiceRowPin &row, const char *switches)
{
    return "The locked route '" + std::string(switches) + "' of the row '" + row.row + "' on " + row.pin
        + " (the mux 'sense' to zedo[0].zedo[0].sense[1]) was dropped because the row no longer has that pin: the "
          "route is not used, and a save does not keep it.";
}

const ServiceRowPin serviceSliderRow0 { 2, "ioss[0].port[2].pin[0]", 16, "LinearSlider0_Sns0" };
const ServiceRowPin serviceProximityRow { 7, "ioss[0].port[2].pin[5]", 21, "Proximity0_Sns0" };
const char *const serviceSliderRow0Lock = "amuxt0_aa_sl, amuxt0_aa_sr, ioss0_pad_amuxa_16, zedo_sense_a0";
const char *const serviceProximityLock = "amuxt0_aa_sl, amuxt0_aa_sr, ioss0_pad_amuxa_21, zedo_sense_a0";

// A row's pin set straight to another pin leaves the lock made for the old pin: it is dropped and warned of, the
// warning lasts through code generation and stands in the generated notices, and the row is routed afresh over
// its own pad. Setting the old pin back, as an undo does, stores the lock again and ends the warning.
TEST(KvExampleDesignService, APinMovedInOneStepDropsItsLockUntilItComesBack)
{
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    ASSERT_EQ(setServiceRowPin(example, 2, "ioss[0].port[1].pin[4]"), "");
    const std::vector<std::string> dropped { serviceDropWarning(serviceSliderRow0, serviceSliderRow0Lock) };
    EXPECT_EQ(droppedRouteWarnings(example.backend()), dropped);

    EXPECT_EQ(generateServiceCode(example), "");
    EXPECT_EQ(droppedRouteWarnings(example.backend()), dropped);
    const QDir output(QFileInfo(example.path).dir().filePath(QStringLiteral("GeneratedSource")));
    const QString notices
        = QString::fromUtf8(orvia::test::readFile(output.filePath(QStringLiteral("kvcfg_notices.h"))));
    EXPECT_TRUE(notices.contains(QStringLiteral("#warning")) && notices.contains(QStringLiteral("ioss0_pad_amuxa_16")))
        << notices.toStdString();
    // P1.0, P1.2, the moved row's P1.4 and P2.1 to P2.5; P2.0's pad is free and closed for no row.
    EXPECT_EQ(serviceElectrodeProblem(example, { 8, 10, 12, 17, 18, 19, 20, 21 }), "");

    ASSERT_EQ(setServiceRowPin(example, 2, serviceSliderRow0.pin), "");
    EXPECT_EQ(droppedRouteWarnings(example.backend()), std::vector<std::string>());
    rpc::KvErr saved;
    example.backend().saveDesign(saved, example.path.toStdString());
    ASSERT_TRUE(saved.success) << saved.message;
    EXPECT_EQ(orvia::test::readFile(example.path).count("<Switch name=\"ioss0_pad_amuxa_16\"/>"), 1);
}

// Two moves through the service: row 2 to the free P1.4, then row 7 onto P2.0, row 2's old pin. The route locked for
// P2.0 goes with the pin to row 7's arm; the lock made for row 7's old pin is dropped and warned of, and no row is
// routed over another row's pad.
TEST(KvExampleDesignService, TwoPinMovesRouteNoRowOverAnotherRowsPad)
{
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    ASSERT_EQ(setServiceRowPin(example, 2, "ioss[0].port[1].pin[4]"), "");
    ASSERT_EQ(setServiceRowPin(example, 7, serviceSliderRow0.pin), "");
    EXPECT_EQ(droppedRouteWarnings(example.backend()),
              (std::vector<std::string> { serviceDropWarning(serviceProximityRow, serviceProximityLock) }));
    EXPECT_EQ(serviceLockedSwitches(example, serviceSliderRow0.pin),
              (std::set<std::string> { "amuxt0_aa_sl", "amuxt0_aa_sr", "ioss0_pad_amuxa_16", "zedo_sense_a0" }));

    EXPECT_EQ(generateServiceCode(example), "");
    EXPECT_EQ(serviceElectrodeProblem(example, { 8, 10, 12, 16, 17, 18, 19, 20 }), "");
}

// The dropped-lock warning of an arm cleared and set again lasts through a save in place, a save under another
// name and code generation into a folder of the client's, which rebuild the design model without reopening it;
// the generated notices carry it as a compiler warning while the arm is not locked again.
TEST(KvExampleDesignService, ADroppedLockIsWarnedOfThroughSavesAndGeneration)
{
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    ASSERT_EQ(setServiceRowPin(example, 2, ""), "");
    ASSERT_EQ(setServiceRowPin(example, 2, "ioss[0].port[1].pin[4]"), "");
    const std::vector<std::string> dropped { serviceDropWarning(serviceSliderRow0, serviceSliderRow0Lock) };
    const QString output = example.folder.filePath(QStringLiteral("client-output"));
    const std::function<rpc::KvErr()> steps[] = {
        [&] {
            rpc::KvErr saved;
            example.backend().saveDesign(saved, example.path.toStdString());
            return saved;
        },
        [&] {
            rpc::KvErr saved;
            example.backend().saveDesign(saved, example.folder.filePath(QStringLiteral("renamed.orvia")).toStdString());
            return saved;
        },
        [&] {
            rpc::KvErr set;
            example.backend().setCodeGenOverride(set, output.toStdString());
            return set;
        },
    };
    for (std::size_t step = 0; step < std::size(steps); ++step) {
        SCOPED_TRACE(step);
        const rpc::KvErr done = steps[step]();
        EXPECT_TRUE(done.success) << done.message;
        EXPECT_EQ(droppedRouteWarnings(example.backend()), dropped);
        EXPECT_EQ(generateServiceCode(example), "");
        EXPECT_EQ(droppedRouteWarnings(example.backend()), dropped);
    }
    const QString notices
        = QString::fromUtf8(orvia::test::readFile(QDir(output).filePath(QStringLiteral("kvcfg_notices.h"))));
    EXPECT_TRUE(notices.contains(QStringLiteral("#warning")) && notices.contains(QStringLiteral("was dropped")))
        << notices.toStdString();
}

// Two rows that swap pins in the design file, each keeping its lock: both locks were made for the other row's pin,
// so each goes to the arm that holds its pin, nothing is dropped, and each row is routed over its own pad only.
TEST(KvExampleDesignService, RowsSwappingPinsInTheFileTakeTheLocksOfTheirPins)
{
    QByteArray design = orvia::test::readFile(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
    const QByteArray first = "<Port name=\"ioss[0].port[2].pin[0]\"/>";
    const QByteArray second = "<Port name=\"ioss[0].port[2].pin[1]\"/>";
    design.replace(first, "@").replace(second, first).replace("@", second);
    QTemporaryDir source;
    const QString sourcePath = source.filePath(QStringLiteral("swapped.orvia"));
    orvia::test::writeFile(sourcePath, design);

    ServiceExampleDesign example(sourcePath);
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    EXPECT_EQ(droppedRouteWarnings(example.backend()), std::vector<std::string>());
    EXPECT_EQ(serviceLockedSwitches(example, "ioss[0].port[2].pin[0]"),
              (std::set<std::string> { "amuxt0_aa_sl", "amuxt0_aa_sr", "ioss0_pad_amuxa_16", "zedo_sense_a0" }));
    EXPECT_EQ(serviceLockedSwitches(example, "ioss[0].port[2].pin[1]"),
              (std::set<std::string> { "amuxt0_aa_sl", "amuxt0_aa_sr", "ioss0_pad_amuxa_17", "zedo_sense_a0" }));
    EXPECT_EQ(generateServiceCode(example), "");
    EXPECT_EQ(serviceElectrodeProblem(example, { 8, 10, 16, 17, 18, 19, 20, 21 }), "");
}

// A lock that names no pad (a partial lock on the bus side) was made for no pin: moving its row's pin in the file
// keeps it, and nothing is warned of.
TEST(KvExampleDesignService, ALockNamingNoPadStaysWhenItsPinMoves)
{
    QByteArray design = orvia::test::readFile(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
    const QByteArray padSwitch = "<Switch name=\"ioss0_pad_amuxa_10\"/>";
    ASSERT_EQ(design.count(padSwitch), 1);
    design.replace(padSwitch, "");
    design.replace("<Port name=\"ioss[0].port[1].pin[2]\"/>", "<Port name=\"ioss[0].port[1].pin[4]\"/>");
    QTemporaryDir source;
    const QString sourcePath = source.filePath(QStringLiteral("partial.orvia"));
    orvia::test::writeFile(sourcePath, design);

    ServiceExampleDesign example(sourcePath);
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    EXPECT_EQ(droppedRouteWarnings(example.backend()), std::vector<std::string>());
    EXPECT_EQ(generateServiceCode(example), "");
    EXPECT_EQ(serviceElectrodeProblem(example, { 8, 12, 16, 17, 18, 19, 20, 21 }), "");
    rpc::KvErr saved;
    example.backend().saveDesign(saved, example.path.toStdString());
    ASSERT_TRUE(saved.success) << saved.message;
    EXPECT_EQ(orvia::test::readFile(example.path).count("<LockedRoute "), 8);
}

// The warnings of the design that tell of rows sharing a pin.
std::vector<std::string> sharedPinWarnings(rpc::ConfiguratorBackendIf &backend)
{
    return serviceWarnings(backend, "are both on the pin");
}

std::string serviceSharedPinWarning(const char *first, const char *second, const char *pin)
{
    return std::string("The rows '") + first + "' and '" + second + "' are both on the pin " + pin
        + ": one electrode is read as two rows, and each row needs a pin of its own.";
}

// The generated notices header of the example's copy.
QString serviceNoticesHeader(const ServiceExampleDesign &example)
{
    const QDir output(QFileInfo(example.path).dir().filePath(QStringLiteral("GeneratedSource")));
    return QString::fromUtf8(orvia::test::readFile(output.filePath(QStringLiteral("kvcfg_notices.h"))));
}

// Button0's row set to the pin of LinearSlider0's first row: both electrodes have a pin of their own in the touch
// configuration, so two rows on one pin read one electrode twice and P1.2 not at all. The design still generates as
// it stands, both rows on P2.0 (pad 16) and P1.2's pad (10) closed for nobody, and a warning that names both rows
// and the pin is in the design's notices and in the generated notices header, until either row moves.
TEST(KvExampleDesignService, TwoRowsOnOnePinAreWarnedOfUntilEitherMoves)
{
    const std::string shared = serviceSharedPinWarning("Button0_Sns0", "LinearSlider0_Sns0", serviceSliderRow0.pin);
    const struct
    {
        const char *name;
        int arm;
        const char *pin;
    } moves[] = {
        { "Button0's row back to its own pin", 1, "ioss[0].port[1].pin[2]" },
        { "LinearSlider0's row to a free pin", 2, "ioss[0].port[1].pin[4]" },
    };
    for (const auto &move : moves) {
        SCOPED_TRACE(move.name);
        ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
        ASSERT_TRUE(example.failure.empty()) << example.failure;
        ASSERT_EQ(sharedPinWarnings(example.backend()), std::vector<std::string>());
        ASSERT_EQ(setServiceRowPin(example, 1, serviceSliderRow0.pin), "");
        EXPECT_EQ(sharedPinWarnings(example.backend()), std::vector<std::string> { shared });

        EXPECT_EQ(generateServiceCode(example), "");
        EXPECT_TRUE(serviceNoticesHeader(example).contains(
            QStringLiteral("#warning \"%1 (Zedo channel (touch))\"\n").arg(QString::fromStdString(shared))))
            << serviceNoticesHeader(example).toStdString();
        const QDir output(QFileInfo(example.path).dir().filePath(QStringLiteral("GeneratedSource")));
        const QByteArray peripherals = orvia::test::readFile(output.filePath(QStringLiteral("kvcfg_peripherals.h")));
        for (const char *row : { "Button0_Sns0", "LinearSlider0_Sns0" }) {
            EXPECT_TRUE(peripherals.contains(QByteArray("#define ") + row + "_PORT_NUM (2U)\n")) << row;
            EXPECT_TRUE(peripherals.contains(QByteArray("#define ") + row + "_PIN (0U)\n")) << row;
        }
        // P1.0 and P2.0 to P2.5 are sensed over one bus; P1.2's pad is closed onto neither.
        orvia::test::KvAmuxBusModel buses = serviceBuses(example);
        EXPECT_EQ(buses.electrodeProblem({ 8, 16, 17, 18, 19, 20, 21 }).toStdString(), "");
        EXPECT_FALSE(buses.closedPads().contains(10));

        ASSERT_EQ(setServiceRowPin(example, move.arm, move.pin), "");
        EXPECT_EQ(sharedPinWarnings(example.backend()), std::vector<std::string>());
        EXPECT_EQ(generateServiceCode(example), "");
        EXPECT_FALSE(serviceNoticesHeader(example).contains(QStringLiteral("are both on the pin")))
            << serviceNoticesHeader(example).toStdString();
    }
}

// A third row moved onto the shared pin is warned of with the first row on it, beside the warning of the second;
// the routing senses the rows' pads over one bus and closes neither pin that the two moved rows left.
TEST(KvExampleDesignService, AThirdRowOnASharedPinIsWarnedOfWithTheFirst)
{
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    ASSERT_EQ(setServiceRowPin(example, 1, serviceSliderRow0.pin), "");
    ASSERT_EQ(setServiceRowPin(example, 3, serviceSliderRow0.pin), "");
    EXPECT_EQ(sharedPinWarnings(example.backend()),
              (std::vector<std::string> {
                  serviceSharedPinWarning("Button0_Sns0", "LinearSlider0_Sns0", serviceSliderRow0.pin),
                  serviceSharedPinWarning("Button0_Sns0", "LinearSlider0_Sns1", serviceSliderRow0.pin) }));

    EXPECT_EQ(generateServiceCode(example), "");
    orvia::test::KvAmuxBusModel buses = serviceBuses(example);
    EXPECT_EQ(buses.electrodeProblem({ 8, 16, 18, 19, 20, 21 }).toStdString(), "");
    EXPECT_FALSE(buses.closedPads().contains(10));
    EXPECT_FALSE(buses.closedPads().contains(17));
}

// The design road's steps with the shield switched on and Button0's row moved to P1.4, through the service: every
// row's arm is cleared, the shield takes arm 1 without a pin, Button0's row goes to arm 2 on P1.4 and the others one
// arm on with their pins. Each moved pin takes its lock along; P1.2's lock is dropped, and warned of by the row and
// the pin. Button0's row set back to P1.2, on arm 2 now, gets the lock back, the warning ends, and a save keeps it.
TEST(KvExampleDesignService, APinSetBackOnAnotherArmGetsItsLockBack)
{
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    const char *const movedPins[] = { "ioss[0].port[2].pin[0]", "ioss[0].port[2].pin[1]", "ioss[0].port[2].pin[2]",
                                      "ioss[0].port[2].pin[3]", "ioss[0].port[2].pin[4]", "ioss[0].port[2].pin[5]" };
    for (int arm = 1; arm <= 7; ++arm)
        ASSERT_EQ(setServiceRowPin(example, arm, ""), "");
    ASSERT_EQ(setServiceRowPin(example, 2, "ioss[0].port[1].pin[4]"), "");
    for (int row = 0; row < int(std::size(movedPins)); ++row)
        ASSERT_EQ(setServiceRowPin(example, row + 3, movedPins[row]), "");
    const ServiceRowPin button { 1, "ioss[0].port[1].pin[2]", 10, "Button0_Sns0" };
    EXPECT_EQ(droppedRouteWarnings(example.backend()),
              std::vector<std::string> { serviceDropWarning(button, "ioss0_pad_amuxa_10, zedo_sense_a0") });
    for (int row = 0; row < int(std::size(movedPins)); ++row) {
        EXPECT_EQ(serviceLockedSwitches(example, movedPins[row]),
                  (std::set<std::string> { "amuxt0_aa_sl", "amuxt0_aa_sr",
                                           "ioss0_pad_amuxa_" + std::to_string(16 + row), "zedo_sense_a0" }))
            << movedPins[row];
    }

    ASSERT_EQ(setServiceRowPin(example, 2, button.pin), "");
    EXPECT_EQ(droppedRouteWarnings(example.backend()), std::vector<std::string>());
    EXPECT_EQ(serviceLockedSwitches(example, button.pin),
              (std::set<std::string> { "ioss0_pad_amuxa_10", "zedo_sense_a0" }));
    rpc::KvErr saved;
    example.backend().saveDesign(saved, example.path.toStdString());
    ASSERT_TRUE(saved.success) << saved.message;
    EXPECT_EQ(orvia::test::readFile(example.path).count("<LockedRoute "), 8);
    EXPECT_EQ(generateServiceCode(example), "");
    EXPECT_FALSE(serviceNoticesHeader(example).contains(QStringLiteral("was dropped")))
        << serviceNoticesHeader(example).toStdString();
}

// Sets the arm of the touch block's shield mux to the pin through the service: the failure's message, empty on
// success.
std::string setServiceShieldPin(ServiceExampleDesign &example, int arm, const std::string &pin)
{
    return setServiceTouchParam(example, "shield#MUX#" + std::to_string(arm), pin);
}

// A copy of the touch board's design as it is saved with the shield switched on, in the folder: the shield rows
// ("Shield0", then "Shield1" when there are two) behind Cmod, without a pin, and every later row one arm on per
// shield, with its pin and the lock made for it.
QString serviceShieldedDesign(const QTemporaryDir &folder, int shields)
{
    QByteArray design = orvia::test::readFile(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
    for (int shield = shields - 1; shield >= 0; --shield) {
        EXPECT_TRUE(orvia::test::insertStoredSensorRow(design, 1, "Shield" + QByteArray::number(shield)));
        const int secondArm = design.indexOf("<Arm>", design.indexOf("<Arm>") + 1);
        EXPECT_GT(secondArm, 0);
        design.insert(secondArm, "<Arm/>\n");
    }
    const QString path = folder.filePath(QStringLiteral("shielded.orvia"));
    orvia::test::writeFile(path, design);
    return path;
}

// The generated notices header's lines that hold the text.
QStringList serviceNoticesHeaderLines(const ServiceExampleDesign &example, const QString &holding)
{
    return serviceNoticesHeader(example).split(QLatin1Char('\n')).filter(holding);
}

// On the design saved with the shield on, the shield row set through the service onto the pin of a row of each
// kind (the capacitor, the button, a slider segment, the proximity sensor) takes that pin from the row's arm of the
// sense mux: the row keeps the pin for the user, so the two rows on one pin are warned of by both names and the pin,
// once, beside the dropped lock of the row's pin, in the design's notices and as one #warning of the generated
// notices. The hardware drives that pad from the shield driver only and senses every other row, and no row's pad
// joins the shield. The warning goes when either row moves to a pin of its own.
TEST(KvExampleDesignService, AShieldSetOntoARowsPinIsWarnedOfUntilEitherMoves)
{
    const struct
    {
        const char *row;
        const char *pin;
        int pad;
        int arm;
        const char *lock;
        // Whether the sensor row moves away, else the shield.
        bool rowMoves;
    } cases[] = {
        { "Cmod", "ioss[0].port[1].pin[0]", 8, 0, "ioss0_pad_amuxa_8, zedo_sense_a0", false },
        { "Button0_Sns0", "ioss[0].port[1].pin[2]", 10, 2, "ioss0_pad_amuxa_10, zedo_sense_a0", true },
        { "LinearSlider0_Sns2", "ioss[0].port[2].pin[2]", 18, 5,
          "amuxt0_aa_sl, amuxt0_aa_sr, ioss0_pad_amuxa_18, zedo_sense_a0", false },
        { "Proximity0_Sns0", "ioss[0].port[2].pin[5]", 21, 8,
          "amuxt0_aa_sl, amuxt0_aa_sr, ioss0_pad_amuxa_21, zedo_sense_a0", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        QTemporaryDir source;
        ServiceExampleDesign example(serviceShieldedDesign(source, 1));
        ASSERT_TRUE(example.failure.empty()) << example.failure;
        ASSERT_EQ(sharedPinWarnings(example.backend()), std::vector<std::string>());

        ASSERT_EQ(setServiceShieldPin(example, 1, c.pin), "");
        const std::string shared = serviceSharedPinWarning(c.row, "Shield0", c.pin);
        EXPECT_EQ(sharedPinWarnings(example.backend()), std::vector<std::string> { shared });
        const ServiceRowPin row { c.arm, c.pin, c.pad, c.row };
        EXPECT_EQ(droppedRouteWarnings(example.backend()),
                  std::vector<std::string> { serviceDropWarning(row, c.lock) });

        EXPECT_EQ(generateServiceCode(example), "");
        EXPECT_EQ(serviceNoticesHeaderLines(example, QStringLiteral("both on the pin")),
                  QStringList {
                      QStringLiteral("#warning \"%1 (Zedo channel (touch))\"").arg(QString::fromStdString(shared)) });
        QList<int> rowPads { 8, 10, 16, 17, 18, 19, 20, 21 };
        rowPads.removeOne(c.pad);
        EXPECT_EQ(serviceBuses(example).electrodeProblem(rowPads, c.pad).toStdString(), "");

        if (c.rowMoves)
            ASSERT_EQ(setServiceRowPin(example, c.arm, "ioss[0].port[1].pin[4]"), "");
        else
            ASSERT_EQ(setServiceShieldPin(example, 1, "ioss[0].port[1].pin[4]"), "");
        EXPECT_EQ(sharedPinWarnings(example.backend()), std::vector<std::string>());
        EXPECT_EQ(generateServiceCode(example), "");
        EXPECT_EQ(serviceNoticesHeaderLines(example, QStringLiteral("both on the pin")), QStringList());
    }
}

// The shield set onto a row's pin, then the block's rows counted down as a save of the configuration without the
// last widget writes them ("SensorCount" lowered, the names stored beyond it left as they were): a row removed so is
// on no pin, and the two rows are no longer warned of, in the design's notices or the generated ones, nor once a
// widget of the same name is added back, a new row without a pin; a row the count still holds stays warned of with
// the shield.
TEST(KvExampleDesignService, ARowRemovedSinceTheShieldTookItsPinIsOnNoPin)
{
    const struct
    {
        const char *row;
        const char *pin;
        int arm;
        const char *sensorCount;
        bool warned;
    } cases[] = {
        { "Proximity0_Sns0", "ioss[0].port[2].pin[5]", 8, "8", false },
        { "LinearSlider0_Sns4", "ioss[0].port[2].pin[4]", 7, "7", false },
        { "Button0_Sns0", "ioss[0].port[1].pin[2]", 2, "8", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        QTemporaryDir source;
        ServiceExampleDesign example(serviceShieldedDesign(source, 1));
        ASSERT_TRUE(example.failure.empty()) << example.failure;
        ASSERT_EQ(setServiceShieldPin(example, 1, c.pin), "");
        const std::vector<std::string> shared { serviceSharedPinWarning(c.row, "Shield0", c.pin) };
        ASSERT_EQ(sharedPinWarnings(example.backend()), shared);

        ASSERT_EQ(setServiceTouchParam(example, "SensorCount", c.sensorCount), "");
        EXPECT_EQ(sharedPinWarnings(example.backend()), c.warned ? shared : std::vector<std::string>());
        EXPECT_EQ(generateServiceCode(example), "");
        EXPECT_EQ(serviceNoticesHeaderLines(example, QStringLiteral("both on the pin")).size(), c.warned ? 1 : 0);

        ASSERT_EQ(setServiceTouchParam(example, "SensorCount", "9"), "");
        EXPECT_EQ(sharedPinWarnings(example.backend()), c.warned ? shared : std::vector<std::string>());
    }
}

// The shield set onto Button0_Sns0's pin (arm 2), then the block's parameters set through the service: a row renamed
// keeps its place, so it stays on the pin with the shield, warned of under its new name in the design's notices and
// the generated ones, until it moves or is removed; names given to other rows, or other parameters, leave the
// warning as it is; a row whose place another row's name takes (two rows swapped by name) is no longer the row that
// lost the pin.
TEST(KvExampleDesignService, ARowRenamedSinceTheShieldTookItsPinIsWarnedOfByItsNewName)
{
    const char *const buttonPin = "ioss[0].port[1].pin[2]";
    using Setting = std::pair<const char *, const char *>;
    const struct
    {
        const char *what;
        std::vector<Setting> settings;
        // The row warned of with the shield; none when there is no warning.
        const char *row;
    } cases[] = {
        { "the row renamed", { { "SensorName2", "Btn_Sns0" } }, "Btn_Sns0" },
        { "the row renamed twice", { { "SensorName2", "Btn_Sns0" }, { "SensorName2", "Key_Sns0" } }, "Key_Sns0" },
        { "the row renamed and given its name back",
          { { "SensorName2", "Btn_Sns0" }, { "SensorName2", "Button0_Sns0" } },
          "Button0_Sns0" },
        { "another row renamed", { { "SensorName3", "Slider_Sns0" } }, "Button0_Sns0" },
        { "the clock changed", { { "periClkFreq", "24000000" } }, "Button0_Sns0" },
        { "the row renamed, then moved",
          { { "SensorName2", "Btn_Sns0" }, { "sense#MUX#2", "ioss[0].port[1].pin[4]" } },
          nullptr },
        { "the row renamed, then removed", { { "SensorName2", "Btn_Sns0" }, { "SensorCount", "2" } }, nullptr },
        { "the row swapped with the next one by name",
          { { "SensorName2", "LinearSlider0_Sns0" }, { "SensorName3", "Button0_Sns0" } },
          nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir source;
        ServiceExampleDesign example(serviceShieldedDesign(source, 1));
        ASSERT_TRUE(example.failure.empty()) << example.failure;
        ASSERT_EQ(setServiceShieldPin(example, 1, buttonPin), "");
        ASSERT_EQ(sharedPinWarnings(example.backend()),
                  std::vector<std::string> { serviceSharedPinWarning("Button0_Sns0", "Shield0", buttonPin) });

        for (const auto &[id, value] : c.settings)
            ASSERT_EQ(setServiceTouchParam(example, id, value), "") << id;
        const std::vector<std::string> expected = c.row
            ? std::vector<std::string> { serviceSharedPinWarning(c.row, "Shield0", buttonPin) }
            : std::vector<std::string>();
        EXPECT_EQ(sharedPinWarnings(example.backend()), expected);
        EXPECT_EQ(generateServiceCode(example), "");
        QStringList headerLines;
        for (const std::string &warning : expected)
            headerLines
                << QStringLiteral("#warning \"%1 (Zedo channel (touch))\"").arg(QString::fromStdString(warning));
        EXPECT_EQ(serviceNoticesHeaderLines(example, QStringLiteral("both on the pin")), headerLines);
    }
}

// The pin going back and forth between the two rows' arms, as each Save of the window writes the row that the
// design left without it: each time one warning of the two rows, the same, and never a second one of the pair; a
// save under another name, which rebuilds the design model, keeps it; a row set onto the shield's pin is warned of
// the same way; and two shields on a row's pin are each warned of with that row, and with each other, as the design
// opened again warns of them.
TEST(KvExampleDesignService, RowsOnOnePinAcrossTheShieldAndSenseMuxesAreWarnedOfOnce)
{
    const std::string buttonPin = "ioss[0].port[1].pin[2]";
    {
        QTemporaryDir source;
        ServiceExampleDesign example(serviceShieldedDesign(source, 1));
        ASSERT_TRUE(example.failure.empty()) << example.failure;
        const std::vector<std::string> shared { serviceSharedPinWarning("Button0_Sns0", "Shield0", buttonPin.c_str()) };
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            ASSERT_EQ(setServiceShieldPin(example, 1, buttonPin), "");
            EXPECT_EQ(sharedPinWarnings(example.backend()), shared);
            ASSERT_EQ(setServiceRowPin(example, 2, buttonPin), "");
            EXPECT_EQ(sharedPinWarnings(example.backend()), shared);
            // The row's own pin back on its arm gets its lock back.
            EXPECT_EQ(droppedRouteWarnings(example.backend()), std::vector<std::string>());
        }
        ASSERT_EQ(setServiceShieldPin(example, 1, buttonPin), "");
        rpc::KvErr saved;
        example.backend().saveDesign(saved, example.folder.filePath(QStringLiteral("renamed.orvia")).toStdString());
        ASSERT_TRUE(saved.success) << saved.message;
        EXPECT_EQ(sharedPinWarnings(example.backend()), shared);
        EXPECT_EQ(generateServiceCode(example), "");
        EXPECT_EQ(sharedPinWarnings(example.backend()), shared);
    }
    {
        SCOPED_TRACE("a row set onto the shield's pin");
        QTemporaryDir source;
        ServiceExampleDesign example(serviceShieldedDesign(source, 1));
        ASSERT_TRUE(example.failure.empty()) << example.failure;
        ASSERT_EQ(setServiceShieldPin(example, 1, "ioss[0].port[1].pin[4]"), "");
        ASSERT_EQ(setServiceRowPin(example, 2, "ioss[0].port[1].pin[4]"), "");
        EXPECT_EQ(
            sharedPinWarnings(example.backend()),
            std::vector<std::string> { serviceSharedPinWarning("Button0_Sns0", "Shield0", "ioss[0].port[1].pin[4]") });
        EXPECT_EQ(generateServiceCode(example), "");
        // Button0's row is sensed on P1.4 (pad 12); the shield drives no pad.
        orvia::test::KvAmuxBusModel buses = serviceBuses(example);
        EXPECT_EQ(buses.electrodeProblem({ 8, 12, 16, 17, 18, 19, 20, 21 }).toStdString(), "");
        for (int pad = 0; pad < 24; ++pad)
            EXPECT_FALSE(buses.shielded(pad)) << pad;
    }
    {
        SCOPED_TRACE("two shields");
        QTemporaryDir source;
        ServiceExampleDesign example(serviceShieldedDesign(source, 2));
        ASSERT_TRUE(example.failure.empty()) << example.failure;
        ASSERT_EQ(setServiceShieldPin(example, 1, buttonPin), "");
        ASSERT_EQ(setServiceShieldPin(example, 2, buttonPin), "");
        EXPECT_EQ(sharedPinWarnings(example.backend()),
                  (std::vector<std::string> { serviceSharedPinWarning("Button0_Sns0", "Shield0", buttonPin.c_str()),
                                              serviceSharedPinWarning("Button0_Sns0", "Shield1", buttonPin.c_str()),
                                              serviceSharedPinWarning("Shield0", "Shield1", buttonPin.c_str()) }));
        EXPECT_EQ(generateServiceCode(example), "");
        EXPECT_EQ(serviceNoticesHeaderLines(example, QStringLiteral("both on the pin")).size(), 3);
        EXPECT_EQ(serviceBuses(example).electrodeProblem({ 8, 16, 17, 18, 19, 20, 21 }, 10).toStdString(), "");
    }
}

// The design saved without a shield, whose rows 1, 2 and 7 are Button0_Sns0 (on P1.2), LinearSlider0_Sns0 and
// Proximity0_Sns0 (on P2.5): an arm of the shield mux set through the service onto a sensor row's pin is no row of
// the block, though a name is stored for its index. The warning names the row on the pin and the arm that took its
// pin, two different rows, never one row twice nor the row stored for the shield arm's index, also where that row's
// own arm was set empty first: the row is still its sense arm, on no pin, and the shield arm is not it.
TEST(KvExampleDesignService, AShieldArmAtASensorRowsIndexIsNamedAsAnArm)
{
    const struct
    {
        int shield;
        const char *pin;
        const char *row;
        const char *arm;
        // Whether the sense arm of the shield arm's index is set empty first.
        bool senseArmEmptied;
    } cases[] = {
        { 1, "ioss[0].port[1].pin[2]", "Button0_Sns0", "Shield pin 1", false },
        { 1, "ioss[0].port[2].pin[5]", "Proximity0_Sns0", "Shield pin 1", false },
        { 7, "ioss[0].port[1].pin[2]", "Button0_Sns0", "Shield pin 7", false },
        { 2, "ioss[0].port[2].pin[5]", "Proximity0_Sns0", "Shield pin 2", false },
        { 2, "ioss[0].port[1].pin[2]", "Button0_Sns0", "Shield pin 2", true },
        { 7, "ioss[0].port[2].pin[0]", "LinearSlider0_Sns0", "Shield pin 7", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.shield) + " " + c.pin + (c.senseArmEmptied ? " emptied" : ""));
        ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
        ASSERT_TRUE(example.failure.empty()) << example.failure;
        if (c.senseArmEmptied) {
            ASSERT_EQ(setServiceRowPin(example, c.shield, ""), "");
        }
        ASSERT_EQ(setServiceShieldPin(example, c.shield, c.pin), "");
        EXPECT_EQ(sharedPinWarnings(example.backend()),
                  std::vector<std::string> { serviceSharedPinWarning(c.row, c.arm, c.pin) });
    }
}

// A lock moved with its pin to other rows' arms and dropped from the last of them is warned of by the row it was
// made for: Button0's row, then Proximity0's, set onto LinearSlider0's first pin P2.0, LinearSlider0's row moved to
// P1.4, and Button0's and Proximity0's rows set back. The rows set back get their own locks back; the lock made for
// P2.0 on LinearSlider0's row is the one dropped, and is named so, through a rebuild of the design model too.
TEST(KvExampleDesignService, ADroppedLockIsWarnedOfByTheRowItWasMadeFor)
{
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    ASSERT_EQ(setServiceRowPin(example, 1, serviceSliderRow0.pin), "");
    ASSERT_EQ(setServiceRowPin(example, serviceProximityRow.arm, serviceSliderRow0.pin), "");
    ASSERT_EQ(setServiceRowPin(example, serviceSliderRow0.arm, "ioss[0].port[1].pin[4]"), "");
    ASSERT_EQ(setServiceRowPin(example, 1, "ioss[0].port[1].pin[2]"), "");
    ASSERT_EQ(setServiceRowPin(example, serviceProximityRow.arm, serviceProximityRow.pin), "");
    const std::vector<std::string> dropped { serviceDropWarning(serviceSliderRow0, serviceSliderRow0Lock) };
    EXPECT_EQ(droppedRouteWarnings(example.backend()), dropped);
    rpc::KvErr saved;
    example.backend().saveDesign(saved, example.folder.filePath(QStringLiteral("renamed.orvia")).toStdString());
    ASSERT_TRUE(saved.success) << saved.message;
    EXPECT_EQ(droppedRouteWarnings(example.backend()), dropped);
    EXPECT_EQ(generateServiceCode(example), "");
    EXPECT_EQ(
        serviceNoticesHeaderLines(example, QStringLiteral("was dropped")),
        QStringList {
            QStringLiteral("#warning \"%1 (Zedo channel (touch))\"").arg(QString::fromStdString(dropped.front())) });
}

// A row moved to another arm and renamed in the same change, as the design road stores a renamed widget's rows
// behind a new one: its pin's lock goes with it, and dropped afterwards, the lock is warned of by the row's new name,
// the old one being no row's any more.
TEST(KvExampleDesignService, ALockCarriedWithARenamedRowIsWarnedOfByItsNewName)
{
    ServiceExampleDesign example(serviceExampleDesignPath(QStringLiteral("touch-board.orvia")));
    ASSERT_TRUE(example.failure.empty()) << example.failure;
    ASSERT_EQ(setServiceRowPin(example, 1, ""), "");
    ASSERT_EQ(setServiceRowPin(example, 8, "ioss[0].port[1].pin[2]"), "");
    ASSERT_EQ(setServiceTouchParam(example, "SensorName8", "Key0_Sns0"), "");
    ASSERT_EQ(setServiceTouchParam(example, "SensorName1", ""), "");
    EXPECT_EQ(droppedRouteWarnings(example.backend()), std::vector<std::string>());

    ASSERT_EQ(setServiceRowPin(example, 8, "ioss[0].port[1].pin[4]"), "");
    const ServiceRowPin key { 8, "ioss[0].port[1].pin[2]", 10, "Key0_Sns0" };
    EXPECT_EQ(droppedRouteWarnings(example.backend()),
              std::vector<std::string> { serviceDropWarning(key, "ioss0_pad_amuxa_10, zedo_sense_a0") });
}

} // namespace
