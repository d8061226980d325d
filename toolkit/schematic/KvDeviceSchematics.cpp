/*
 * Makes the drawings of one device on first request and keeps the generators, including the null
 * ones, for later requests. The type decides between the package drawing, the analog and clock
 * diagrams, and no drawing at all. The generators get callbacks into this object, which turn ports
 * and pins into resource names and tell which resources are wounded. What goes wrong with a
 * drawing is reported while it is being made, and the caller then sees only a null generator.
 */
#include "toolkit/schematic/KvDeviceSchematics.h"

#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceWoundings.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/schematic/KvPinPackageGeneratorFactory.h"
#include "toolkit/schematic/KvSchematicGenerator.h"

#include <QCoreApplication>
#include <QDebug>

#include <utility>

namespace orvia::config_toolkit::schematic {

using devicedb::KvDcDevice;
using devicedb::KvKorpaStudioDieView;

// The device is kept by reference and must outlive this object.
KvDeviceSchematics::KvDeviceSchematics(const KvDcDevice &device, FailureReport report)
    : device(device)
    , woundings(std::make_unique<devicedb::KvDeviceWoundings>(device))
    , failureReport(std::move(report))
{
}

// Defined here because the header only forward-declares KvDeviceWoundings, and destroying the
// unique_ptr needs the complete type.
KvDeviceSchematics::~KvDeviceSchematics() = default;

// The pointer stays owned by the map. Entries are not removed or replaced, so it holds for the
// lifetime of this object.
const IKvSchematicGenerator *KvDeviceSchematics::generator(int type)
{
    auto found = generators.find(type);
    // The generator is made before the entry is added, so an exception from makeGenerator leaves
    // nothing cached and the next request tries again.
    if (found == generators.end())
        found = generators.emplace(type, makeGenerator(type)).first;
    return found->second.get();
}

std::shared_ptr<KvSchematicData> KvDeviceSchematics::schematicData(int type,
                                                                   const std::unordered_set<std::string> &inUse)
{
    const IKvSchematicGenerator *made = generator(type);
    if (!made)
        return nullptr;
    auto data = std::make_shared<KvSchematicData>();
    data->drawing = made->schematic();
    data->styleSets = made->styleSets();
    // Only the shape states depend on the resources in use; the generator behind them is shared by
    // all requests of this type.
    data->shapeStates = made->componentStates(inUse);
    return data;
}

std::unique_ptr<IKvSchematicGenerator> KvDeviceSchematics::makeGenerator(int type) const
{
    if (type == PACKAGE)
        return makePackageGenerator();
    if (type == ANALOG || type == CLOCKS)
        return makeDiagramGenerator(type);
    // SMARTIO and unknown types end here without a report, since no drawing is expected for them.
    return nullptr;
}

std::string KvDeviceSchematics::pinResourceName(int port, int pin) const
{
    const auto view = device.archView();
    if (view.isFailure())
        return std::string();
    // arg() fills the lowest-numbered marker first, so a pattern such as "p%1.%2" with port 3 and
    // pin 5 gives "p3.5".
    return view.value()->pinResourceType.arg(port).arg(pin).toStdString();
}

// A name that does not parse as a chip location counts as not wounded, so what it stands for stays
// in the drawing.
bool KvDeviceSchematics::isWounded(const std::string &resource) const
{
    const auto location = fitter::fitlib::KvFitChipLocation::parse(QString::fromStdString(resource));
    return location.isSuccess() && woundings->isWounded(location.value());
}

std::unique_ptr<IKvSchematicGenerator> KvDeviceSchematics::makePackageGenerator() const
{
    const auto package = device.pinPackage();
    if (package.isFailure()) {
        reportFailure(PACKAGE, package.error().message());
        return nullptr;
    }
    const auto view = device.archView();
    // The package drawing does not depend on the die view: without one, the port and pin names are
    // merely empty.
    const QString portPattern = view.isSuccess() ? view.value()->portResourceType : QString();
    QString failure;
    auto made = makePinPackageGenerator(
        device.name.toStdString(), package.value(), [this](int port, int pin) { return pinResourceName(port, pin); },
        [portPattern](int port) { return portPattern.isEmpty() ? std::string() : portPattern.arg(port).toStdString(); },
        &failure);
    // A null generator without a failure text is passed on as "no such drawing" and not reported.
    if (!made && !failure.isEmpty())
        reportFailure(PACKAGE, failure);
    return made;
}

// The type indexes the names below, so their order must follow DiagramType and only ANALOG,
// PACKAGE and CLOCKS may be passed; SMARTIO has no name there.
void KvDeviceSchematics::reportFailure(int type, const QString &reason) const
{
    // A drawing is made once per device and type, so a broken file is reported once, not on every request.
    static const char *const names[] = { "analog", "package", "clocks" };
    // The three values are filled in by one arg() call, so a "%1" inside a device name or reason
    // is not taken for a marker.
    const QString message = QCoreApplication::translate("orvia::config_toolkit::schematic::KvDeviceSchematics",
                                                        "The device %1 has no %2 drawing: %3")
                                .arg(device.name, QLatin1String(names[type]), reason);
    if (failureReport)
        failureReport(message);
    else
        qWarning().noquote() << message;
}

std::unique_ptr<IKvSchematicGenerator> KvDeviceSchematics::makeDiagramGenerator(int type) const
{
    const auto view
        = device.getOrLoad<KvKorpaStudioDieView>(device.studioDieViewPath, false, devicedb::readKorpaStudioDieView);
    if (view.isFailure()) {
        reportFailure(type, view.error().message());
        return nullptr;
    }
    const devicedb::KvSchematicPaths &paths = type == ANALOG ? view.value()->analog : view.value()->clocks;
    // All three files are needed. A die view that leaves one out describes a device without this
    // diagram, which is no failure and goes unreported.
    if (paths.visPath.isEmpty() || paths.semPath.isEmpty() || paths.ipPath.isEmpty())
        return nullptr;
    // Both callbacks capture this object, so it must stay alive and in place for as long as they
    // can be called.
    auto made = makeSchematicGenerator(
        paths.visPath, paths.semPath, paths.ipPath, [this](int port, int pin) { return pinResourceName(port, pin); },
        [this](std::string resource) { return isWounded(resource); });
    if (made.isFailure()) {
        reportFailure(type, made.error().message());
        return nullptr;
    }
    return std::move(made.value());
}

} // namespace orvia::config_toolkit::schematic
