/*
 * Turns a stored design file into generated sources in two stages. The XML is first streamed into
 * one record per device, then the devices are routed in file order, wrapped for the generator and
 * handed to a single generator run. A device's id ("dev0" for the first) ties its wrapper to its
 * entry in the routing data, so both must use the same text. A device that does not open or route
 * ends the run with an empty list, before the generator is started.
 */
#include "tests/toolkit/codegen/KvExampleDesignGeneration.h"

#include "tests/toolkit/codegen/KvRoutedCodeGenDevice.h"
#include "tests/toolkit/codegen/KvRoutedExampleDevice.h"
#include "tests/toolkit/fitter/KvExampleChip.h"
#include "toolkit/codegen/KvCodeGen.h"
#include "toolkit/projmgmt/KvDesignFileElementNetlist.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace orvia::test {

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw::codegen;

namespace {

// One device of an example design as the design file stores it.
struct ExampleDesignDevice
{
    QString part;
    // Keyed by the block's location text, with the aliases in file order; the first one names the
    // block's personality.
    QHash<QString, QStringList> aliases;
    std::vector<KvRoutedCodeGenDevice::Placed> placed;
    projmgmt::KvDesignFileElementNetlist netlist;
};

// The personality firmware the example templates contribute, reduced to their instance's ENABLED define and one
// define of its own, so that every placed personality shows in its group's files.
personalities::KvPersonalityFirmware exampleFirmware(const QString &templateName)
{
    personalities::KvPersonalityFirmware items;
    // The value is the template name in double quotes, a C string literal. The name holds the
    // instance placeholder, so it differs per placed personality once evaluated.
    items.defines
        = { { personalities::KvPersonalityFwDefine(
                  QStringLiteral("`${INST_NAME}`_TEMPLATE"), QStringLiteral("\"") + templateName + QStringLiteral("\""),
                  QStringLiteral("true"), QStringLiteral("false"), QString(), QStringLiteral("true")),
              QStringLiteral("true") } };
    return items;
}

// Reads the devices of an example design: part, block aliases, placed personalities (named after their first
// alias, else after their template) and netlist.
std::vector<std::unique_ptr<ExampleDesignDevice>> readExampleDesign(const QString &path)
{
    std::vector<std::unique_ptr<ExampleDesignDevice>> devices;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return devices;
    }
    QXmlStreamReader reader(&file);
    // The reader shows one element at a time, so these two carry context forward: the version from
    // Design to Netlist, and the location from the last Block to its Alias and Personality
    // elements.
    int version = 0;
    QString location;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // An attribute that is absent comes back as an empty string.
        const auto attribute
            = [&](const char *name) { return reader.attributes().value(QLatin1String(name)).toString(); };
        if (reader.name() == QLatin1String("Design")) {
            version = attribute("version").toInt();
        } else if (reader.name() == QLatin1String("Device")) {
            // The elements below go to the last device, so a Device must come before its blocks
            // and netlist.
            devices.push_back(std::make_unique<ExampleDesignDevice>());
            devices.back()->part = attribute("mpn");
        } else if (reader.name() == QLatin1String("Block")) {
            location = attribute("location");
        } else if (reader.name() == QLatin1String("Alias")) {
            devices.back()->aliases[location] << attribute("value");
        } else if (reader.name() == QLatin1String("Personality")) {
            // Aliases count only if they stand before the Personality. Without one, the number of
            // personalities already placed on the device keeps names apart: template "Pin" as the
            // third placed becomes "Pin_2".
            const QStringList aliases = devices.back()->aliases.value(location);
            const QString templateName = attribute("template");
            const QString instance = aliases.isEmpty()
                ? templateName + QLatin1Char('_') + QString::number(devices.back()->placed.size())
                : aliases.front();
            devices.back()->placed.push_back({ location, instance, aliases, exampleFirmware(templateName), {} });
        } else if (reader.name() == QLatin1String("Netlist")) {
            devices.back()->netlist.readXml(reader, version);
        }
    }
    // Malformed XML also ends the loop, so it is told apart from a normal end here; the devices
    // read so far are still returned.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return devices;
}

} // namespace

std::vector<QFileInfo> generateExampleDesign(const QString &path, const MuxCommons &commons, const QDir &output,
                                             QString *routingFailure, KvExampleLibrary *givenLibrary)
{
    const auto devices = readExampleDesign(path);
    EXPECT_FALSE(devices.empty());

    orvia::test::KvExampleLibrary example;
    // The given library is used by reference, so what routing does to it stays with the caller.
    orvia::test::KvExampleLibrary &library = givenLibrary ? *givenLibrary : example;
    // Each wrapper is built from a routed device and the list holds plain pointers to the
    // wrappers. Owning both through unique_ptr keeps their addresses fixed while the vectors grow.
    std::vector<std::unique_ptr<KvRoutedExampleDevice>> routed;
    std::vector<std::unique_ptr<KvRoutedCodeGenDevice>> codeGenDevices;
    std::vector<IKvCodeGenDevice *> deviceList;
    KvDesignRoutingData routing;
    for (const auto &device : devices) {
        SCOPED_TRACE(device->part.toStdString());
        config_hw::KvDesignNetlist netlist;
        for (const auto &net : device->netlist.nets())
            netlist.addNet(net);
        for (const auto &mux : device->netlist.muxes()) {
            // The whole list is scanned because a key may repeat: two entries for one mux give two
            // locations, and equal locations collapse in the set.
            std::set<config_hw::KvFitChipLocation> given;
            for (const auto &[key, common] : commons) {
                if (mux->name == QString::fromUtf8(key))
                    given.insert(config_hw::KvFitChipLocation::fromString(QString::fromUtf8(common)));
            }
            // A mux without an entry keeps the common locations it was read with.
            if (!given.empty())
                mux->commonLocations = given;
            netlist.addMux(mux);
        }
        routed.push_back(std::make_unique<KvRoutedExampleDevice>(library, device->part));
        if (!routed.back()->isOpen()) {
            ADD_FAILURE() << "the part does not open";
            return {};
        }
        const QString failure = routed.back()->route(netlist);
        if (!failure.isEmpty()) {
            // The caller's string is written on failure only, so it has to be empty beforehand to
            // tell the outcomes apart.
            if (routingFailure)
                *routingFailure = failure;
            else
                ADD_FAILURE() << failure.toStdString();
            return {};
        }
        // The device was just appended, hence size minus one.
        const std::string id = "dev" + std::to_string(routed.size() - 1);
        routing[id] = routed.back()->routes();
        codeGenDevices.push_back(
            std::make_unique<KvRoutedCodeGenDevice>(id, *routed.back(), device->placed, device->aliases));
        deviceList.push_back(codeGenDevices.back().get());
    }

    const auto result = KvCodeGen(deviceList, {}, output).generate(routing, {});
    EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
    return result.isSuccess() ? result.value() : std::vector<QFileInfo>();
}

} // namespace orvia::test
