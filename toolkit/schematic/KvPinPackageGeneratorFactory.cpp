/*
 * Chooses a drawing class by the package's layout value, hands the new generator the device data
 * through initialise, and turns an exception thrown there into an empty pointer, except for
 * std::bad_alloc, which goes on to the caller.
 */
#include "toolkit/schematic/KvPinPackageGeneratorFactory.h"

#include "toolkit/schematic/KvPinPackageGeneratorGrid.h"
#include "toolkit/schematic/KvPinPackageGeneratorLBWA1UZ1GC.h"
#include "toolkit/schematic/KvPinPackageGeneratorPerimeter.h"

#include <new>

namespace orvia::config_toolkit::schematic {

namespace {

std::unique_ptr<KvPinPackageSchematicGenerator> generatorFor(const KvPinPackage &package)
{
    switch (package.layout()) {
    case devicedb::KvHwPinPackage::LayoutType::GRID:
        return std::make_unique<KvPinPackageGeneratorGrid>();
    case devicedb::KvHwPinPackage::LayoutType::SPECIAL_CASE:
        // Being a special case is not enough: only this exact name has a drawing of its own, and
        // the other packages of that layout share the perimeter one.
        if (package.name().toStdString() == "LBWA1UZ1GC")
            return std::make_unique<KvPinPackageGeneratorLBWA1UZ1GC>();
        return std::make_unique<KvPinPackageGeneratorPerimeter>();
    default:
        return std::make_unique<KvPinPackageGeneratorPerimeter>();
    }
}

} // namespace

std::unique_ptr<KvPinPackageSchematicGenerator>
makePinPackageGenerator(const std::string &deviceName, const KvPinPackage *package,
                        std::function<std::string(int, int)> pinResourceName,
                        std::function<std::string(int)> portResourceName, QString *failure)
{
    if (!package)
        return nullptr;
    auto generator = generatorFor(*package);
    try {
        generator->initialise(deviceName, package, std::move(pinResourceName), std::move(portResourceName));
    } catch (const std::bad_alloc &) {
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &exception) {
        if (failure)
            *failure = QString::fromUtf8(exception.what());
        return nullptr;
    } catch (...) {
        // What is not a std::exception carries no text to read, so failure keeps the value it had.
        return nullptr;
    }
    return generator;
}

} // namespace orvia::config_toolkit::schematic
