#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/codegen/IKvCodeGenDevice.h"
#include "toolkit/design/KvLocationCategories.h"
#include "toolkit/design/KvLockOwner.h"
#include "toolkit/devicedb/KvHwBlockProfile.h"
#include "toolkit/fitter/fitlib/KvFitChip.h"

#include <QFileInfo>
#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit {
struct KvBackendEnvironment;
}

namespace orvia::config_toolkit::devicedb {
class KvDcDevice;
class KvDesignDeviceData;
class KvLocationNode;
} // namespace orvia::config_toolkit::devicedb

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipRoutingResource;
}

namespace orvia::config_toolkit::fitter {
class IKvFitterDevice;
}

namespace orvia::config_toolkit::fitter::router {
class KvRoutingGraph;
class KvRoutingNode;
} // namespace orvia::config_toolkit::fitter::router

namespace orvia::config_toolkit::personalities {
class KvCodeGenerator;
class KvPersonality;
class KvPersonalityExprEval;
} // namespace orvia::config_toolkit::personalities

namespace orvia::config_toolkit::projmgmt {
class KvDesignFileElementNetlist;
class KvDesignFileElementPersonalities;
} // namespace orvia::config_toolkit::projmgmt

namespace orvia::config_toolkit::schematic {
class IKvSchematicGenerator;
class KvDeviceSchematics;
} // namespace orvia::config_toolkit::schematic

namespace orvia::config_toolkit::validation {
class KvDesignDeviceValidator;
}

namespace orvia::config_toolkit::config_hw {

class IKvGlobalDesignContext;
class IKvLockedResourcesManager;
class KvDesignNetlist;
class KvPersonalityPlacer;
struct KvReservedRoutingEntry;

// Everything the design holds for one of its devices: the device as the design names it, bound to the library's
// device, the chip model and routing graph built from it, the live personalities with their evaluator, the
// netlist, validator, firmware code generator and placer, the drawings and the resource categories. The design
// manager builds one per device whenever the device set is established and reads the members directly. The
// code generator of the design sees the device through this object.
class KvDesignDeviceContext : public codegen::IKvCodeGenDevice
{
public:
    // Neither a chip nor an evaluator is passed by the design manager; a given chip replaces the one built from
    // the library device. Throws std::runtime_error when the device's architecture view cannot be loaded.
    KvDesignDeviceContext(const devicedb::KvDcDevice *device, const std::string &id, const std::string &displayName,
                          const QFileInfo &designFile, projmgmt::KvDesignFileElementNetlist *netlistElement,
                          projmgmt::KvDesignFileElementPersonalities *personalitiesElement,
                          KvBackendEnvironment *environment, IKvGlobalDesignContext *globalContext,
                          IKvLockedResourcesManager *lockedResources,
                          std::unique_ptr<fitter::fitlib::KvFitChip> chip = nullptr,
                          std::unique_ptr<personalities::KvPersonalityExprEval> evaluator = nullptr);
    ~KvDesignDeviceContext() override;
    KvDesignDeviceContext(const KvDesignDeviceContext &) = delete;
    KvDesignDeviceContext &operator=(const KvDesignDeviceContext &) = delete;

    // The drawing generator of an ipc diagram type (ANALOG 0, PACKAGE 1, CLOCKS 2); null when the device has none.
    const schematic::IKvSchematicGenerator *schematicGenerator(int diagramType);
    // The personality placed at the location, null when none is; a text that is not a location is the failure.
    KvResultOrError<personalities::KvPersonality *> personalityAt(const QString &location, bool evaluateFirst);
    // The name under which generated code knows a location: the identifier name of its personality, else the text.
    QString locationDisplayText(const QString &location);

    projmgmt::KvDesignFileElementPersonalities *personalitiesElement() const { return m_personalitiesElement; }
    // The device's stored personalities, in location order.
    std::vector<const personalities::KvPersonality *> storedPersonalities() const;

    // The device as the router sees it.
    fitter::IKvFitterDevice &fitterDevice() { return *m_fitterDevice; }

    // codegen::IKvCodeGenDevice
    std::string deviceId() const override { return id; }
    std::vector<devicedb::KvHwBlockProfile> archViewProfiles() const override;
    std::vector<codegen::KvCodeGenPersonality> personalities() override;
    void resetCodeGenerator() override;
    std::vector<std::unique_ptr<codegen::IKvConnectivityGenContributor>> createContributors() override;

    const devicedb::KvDcDevice *const libraryDevice;
    const std::string id;
    const std::string displayName;
    // The chip model: the location tree that owns the routing resources, with the routing tables and the
    // woundings of its build (both empty for a chip that could not be built or was given).
    std::unique_ptr<fitter::fitlib::KvFitChip> chip;
    std::unique_ptr<KvDesignNetlist> netlist;
    std::unique_ptr<devicedb::KvDesignDeviceData> deviceData;
    std::unique_ptr<fitter::router::KvRoutingGraph> routingGraph;
    std::unique_ptr<personalities::KvPersonalityExprEval> evaluator;
    std::unique_ptr<validation::KvDesignDeviceValidator> deviceValidator;
    std::unique_ptr<personalities::KvCodeGenerator> codeGenerator;
    std::unique_ptr<KvPersonalityPlacer> placer;
    std::unique_ptr<schematic::KvDeviceSchematics> schematicGenerators;
    // The top-level location items of each resource category.
    KvLocationCategories categoryTrees;
    // The chip routing resources that the reservation list keeps from the router, by who keeps them.
    std::map<KvLockOwner, std::set<const fitter::fitlib::KvFitChipRoutingResource *>> reservedRoutingResources;

private:
    void applyReservedRoutingResources(IKvLockedResourcesManager &lockedResources);
    bool reserveRoutingResource(IKvLockedResourcesManager &lockedResources, const KvReservedRoutingEntry &entry,
                                devicedb::KvLocationNode &node, const QString &name);
    void reserve(const KvLockOwner &owner, const std::vector<const fitter::fitlib::KvFitChipRoutingResource *> &set);

    projmgmt::KvDesignFileElementPersonalities *m_personalitiesElement;
    std::unique_ptr<fitter::IKvFitterDevice> m_fitterDevice;
};

// The device's chip model from the library; the empty chip "empty" when its die view cannot be loaded or the
// build fails (logged).
std::unique_ptr<fitter::fitlib::KvFitChip> createDeviceChip(const devicedb::KvDcDevice &device);
// The routing graph of a device's chip, with its fixed connections merged.
std::unique_ptr<fitter::router::KvRoutingGraph> buildDeviceRoutingGraph(const fitter::fitlib::KvFitChip &chip);

} // namespace orvia::config_toolkit::config_hw
