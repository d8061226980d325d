#pragma once

#include "toolkit/schematic/IKvSchematicGenerator.h"
#include "toolkit/schematic/KvSchematicData.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>

namespace orvia::config_toolkit::devicedb {
class KvDcDevice;
class KvDeviceWoundings;
} // namespace orvia::config_toolkit::devicedb

namespace orvia::config_toolkit::schematic {

// The drawings of one device of the library, made from its package, its die view's diagram files, its family's
// resource patterns and its woundings, one generator per diagram type kept for later requests (also when there
// is none, so that broken files are not read again).
class KvDeviceSchematics
{
public:
    enum DiagramType { ANALOG = 0, PACKAGE = 1, CLOCKS = 2, SMARTIO = 3 };
    // Takes the message that a drawing the device should have could not be made, naming the device, the drawing and
    // why: once per device and type.
    using FailureReport = std::function<void(const QString &message)>;

    // Without a report of its own, a failure goes to the console as a warning.
    explicit KvDeviceSchematics(const devicedb::KvDcDevice &device, FailureReport report = FailureReport());
    ~KvDeviceSchematics();

    // Null when the device has no such drawing.
    const IKvSchematicGenerator *generator(int type);
    // The drawing, its style sets and the shape states for the resources in use (lower-case names); empty when
    // the device has no such drawing.
    std::shared_ptr<KvSchematicData> schematicData(int type, const std::unordered_set<std::string> &inUse);

private:
    std::unique_ptr<IKvSchematicGenerator> makeGenerator(int type) const;
    std::unique_ptr<IKvSchematicGenerator> makePackageGenerator() const;
    std::unique_ptr<IKvSchematicGenerator> makeDiagramGenerator(int type) const;
    // Says why the device's drawing of the type could not be made.
    void reportFailure(int type, const QString &reason) const;
    bool isWounded(const std::string &resource) const;
    std::string pinResourceName(int port, int pin) const;

    const devicedb::KvDcDevice &device;
    std::unique_ptr<devicedb::KvDeviceWoundings> woundings;
    std::map<int, std::unique_ptr<IKvSchematicGenerator>> generators;
    FailureReport failureReport;
};

} // namespace orvia::config_toolkit::schematic
