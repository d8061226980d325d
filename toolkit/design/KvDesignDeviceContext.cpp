/*
 * Builds and holds the working set of one device in a design: its chip, routing graph, evaluator,
 * netlist, placer, generators and validator. The constructor makes them in order of dependence,
 * because later parts receive raw pointers to earlier ones, and it disables reserved routing
 * resources in the graph before those parts exist. Stored personalities come from the design
 * file's element, while lookups by location go through the evaluator. The router reaches the same
 * objects through a small adapter made last.
 */
#include "toolkit/design/KvDesignDeviceContext.h"

#include "toolkit/codegen/KvCodeGenerator.h"
#include "toolkit/codegen/KvConnectivityContributors.h"
#include "toolkit/codegen/KvPersonalityFiles.h"
#include "toolkit/design/IKvFitterDevice.h"
#include "toolkit/personalities/IKvGlobalDesignContext.h"
#include "toolkit/design/IKvLockedResourcesManager.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/design/KvDesignDeviceValidator.h"
#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/design/KvDeviceChipPrefetch.h"
#include "toolkit/design/KvLockOwner.h"
#include "toolkit/design/KvPersonalityPlacer.h"
#include "toolkit/design/KvReservedRoutingEntry.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/personalities/KvDesignDeviceData.h"
#include "toolkit/devicedb/KvDeviceWoundings.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvHwBlockProfileLookup.h"
#include "toolkit/devicedb/KvHwKorpaWexelDieView.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/fitter/fitlib/KvFitChipBuild.h"
#include "toolkit/fitter/fitlib/KvFitChipBuilderException.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNode.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityExprEval.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"
#include "toolkit/projmgmt/KvDesignFileElementPersonalities.h"
#include "toolkit/schematic/KvDeviceSchematics.h"

#include <QCoreApplication>
#include <QDebug>

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace orvia::config_toolkit::config_hw {

using devicedb::KvHwBlockProfile;
using devicedb::KvLocationNode;
using fitter::fitlib::KvFitChip;
using fitter::fitlib::KvFitChipLocation;
using fitter::fitlib::KvFitChipRoutingResource;
using personalities::KvPersonality;

// The device data spells the router's reachable-port map out so that the device database needs no router header.
static_assert(std::is_same_v<devicedb::KvDesignDeviceData::ReachablePorts, fitter::router::KvReachablePorts>);

namespace {

// Free functions have no tr() of their own, so the context is passed by hand; changing its
// spelling would lose the existing translations of these texts.
QString translateContext(const char *text)
{
    return QCoreApplication::translate("KvDesignDeviceContext", text);
}

// A chip with a single childless root node and default data, so that code dereferencing the chip
// and its root still works for a device that cannot be built.
std::unique_ptr<KvFitChip> emptyChip(const devicedb::KvDcDevice &device)
{
    auto root = std::make_unique<KvLocationNode>(QStringLiteral("empty"), 0, QString());
    return std::make_unique<KvFitChip>(std::move(root), fitter::fitlib::KvFitChipData(),
                                       devicedb::KvDeviceWoundings(device));
}

// The device as the router sees it: the context's chip, routing graph, netlist, evaluator and validator.
class KvContextFitterDevice : public fitter::IKvFitterDevice
{
public:
    explicit KvContextFitterDevice(KvDesignDeviceContext &context)
        : m_context(context)
    {
    }

    // The accessors dereference the context's members at the moment of the call, so they may be
    // used only once the constructor has filled those members in.
    std::string deviceId() const override { return m_context.id; }
    QString partNumber() const override { return m_context.libraryDevice->name; }
    KvLocationNode &locationRoot() override { return *m_context.chip->root; }
    fitter::router::KvRoutingGraph &routingGraph() override { return *m_context.routingGraph; }
    const KvDesignNetlist &netlist() const override { return *m_context.netlist; }
    personalities::IKvPersonalityEvaluator &evaluator() override { return *m_context.evaluator; }
    std::vector<personalities::KvDesignNotice> validationNotices() override
    {
        return m_context.deviceValidator->getNotices();
    }

private:
    // Borrowed: the context owns this adapter, so the adapter must not be kept beyond the
    // context's life.
    KvDesignDeviceContext &m_context;
};

} // namespace

// Gives a chip in every case where it returns: a die view that cannot be loaded and a chip builder
// exception both lead to the empty chip. Other exceptions pass through to the caller.
std::unique_ptr<KvFitChip> createDeviceChip(const devicedb::KvDcDevice &device)
{
    // The loaded view is not used further here; its failure decides between the empty chip and a
    // real build.
    const auto view = device.getOrLoad<korpa_arch::KvHwKorpaWexelDieView>(device.wexelViewPath, false,
                                                                          korpa_arch::readHwKorpaWexelDieView);
    if (view.isFailure())
        return emptyChip(device);
    try {
        return std::make_unique<KvFitChip>(fitter::fitlib::buildFitChip(device));
    } catch (const fitter::fitlib::fitchipbuilder::KvFitChipBuilderException &exception) {
        // Both values go into one arg() call, which fills the markers in a single pass, so a
        // percent sign inside the device name or the exception text is not taken for a marker.
        qInfo().noquote() << translateContext("Error creating a chip for %1. %2 The installed version of the Korpa "
                                              "Device Database (KORPA) may be out of date.")
                                 .arg(device.name, QString::fromUtf8(exception.what()));
        return emptyChip(device);
    }
}

// Graph nodes are later looked up by the addresses of this chip's resources, so a graph belongs to
// the very chip it was built from and cannot be paired with another.
std::unique_ptr<fitter::router::KvRoutingGraph> buildDeviceRoutingGraph(const KvFitChip &chip)
{
    return fitter::router::makeRoutingGraph(*chip.root, chip.data.muxes);
}

KvDesignDeviceContext::KvDesignDeviceContext(const devicedb::KvDcDevice *device, const std::string &id,
                                             const std::string &displayName, const QFileInfo &designFile,
                                             projmgmt::KvDesignFileElementNetlist *netlistElement,
                                             projmgmt::KvDesignFileElementPersonalities *personalitiesElement,
                                             KvBackendEnvironment *environment, IKvGlobalDesignContext *globalContext,
                                             IKvLockedResourcesManager *lockedResources,
                                             std::unique_ptr<KvFitChip> givenChip,
                                             std::unique_ptr<personalities::KvPersonalityExprEval> givenEvaluator)
    : libraryDevice(device)
    , id(id)
    , displayName(displayName)
    , m_personalitiesElement(personalitiesElement)
{
    // A chip built ahead is asked for only when the caller gave none. It arrives together with its
    // graph, and both are moved in as a pair, so no graph is built in that case.
    std::optional<KvDeviceChipPrefetch::Built> prefetched;
    if (!givenChip && environment && environment->chipPrefetch)
        prefetched = environment->chipPrefetch->take(device);
    if (prefetched) {
        chip = std::move(prefetched->chip);
        routingGraph = std::move(prefetched->graph);
    } else {
        chip = createDeviceChip(*device);
        if (givenChip)
            chip = std::move(givenChip);
        // Must follow the choice between the given chip and the device's own, since the graph has
        // to describe the chip that is kept.
        routingGraph = buildDeviceRoutingGraph(*chip);
    }

    // Needs the finished graph, whose nodes it disables, and comes before the device data receives
    // that graph, so that the parts built below start with the reservations in place.
    if (lockedResources)
        applyReservedRoutingResources(*lockedResources);

    const QString idText = QString::fromStdString(id);
    const QString displayText = QString::fromStdString(displayName);
    evaluator = std::move(givenEvaluator);
    if (!evaluator) {
        evaluator = std::make_unique<personalities::KvPersonalityExprEval>(
            chip->root.get(), device, idText, displayText, environment, chip->data.locations, designFile,
            [this] { return storedPersonalities(); }, globalContext->getGloballyExposedMembersContext());
    }
    // Applies to a given evaluator as well as to one made here. The element is captured as a plain
    // pointer and has to outlive the evaluator's use of it.
    if (personalitiesElement) {
        evaluator->setAliasSource(
            [personalitiesElement](const QString &location) { return personalitiesElement->aliases(location); });
    }

    netlist = std::make_unique<KvDesignNetlist>(chip->root.get(), evaluator.get(), netlistElement);
    deviceData = std::make_unique<devicedb::KvDesignDeviceData>(
        idText, displayText, device, chip->root.get(), netlist.get(), routingGraph.get(), environment, globalContext,
        lockedResources, fitter::router::reachablePorts);
    placer = std::make_unique<KvPersonalityPlacer>(environment->templateManager, deviceData.get(), personalitiesElement,
                                                   evaluator.get());
    codeGenerator = std::make_unique<personalities::KvCodeGenerator>(evaluator.get());
    deviceValidator = std::make_unique<validation::KvDesignDeviceValidator>(deviceData.get(), evaluator.get(),
                                                                            personalitiesElement);
    schematicGenerators = std::make_unique<schematic::KvDeviceSchematics>(*device);

    const auto view = device->archView();
    // The categories below are sorted by the view's profiles, so construction fails without them,
    // whereas archViewProfiles() answers the same failure with an empty list.
    if (view.isFailure())
        throw std::runtime_error(view.error().message().toStdString());
    categoryTrees.categorizeLocations(*chip->root, view.value()->profiles);
    // Comes last because the adapter exposes the members set above.
    m_fitterDevice = std::make_unique<KvContextFitterDevice>(*this);
}

// Defined here because destroying objects held by unique_ptr needs their complete types, which
// this file includes.
KvDesignDeviceContext::~KvDesignDeviceContext() = default;

// Empty when the context was made without a personalities element. The pointers are borrowed from
// that element, so the list should be used at once and not kept across edits.
std::vector<const KvPersonality *> KvDesignDeviceContext::storedPersonalities() const
{
    std::vector<const KvPersonality *> result;
    if (m_personalitiesElement) {
        m_personalitiesElement->forEachPersonality([&result](KvPersonality *personality) {
            result.push_back(personality);
            return true;
        });
    }
    return result;
}

const schematic::IKvSchematicGenerator *KvDesignDeviceContext::schematicGenerator(int diagramType)
{
    return schematicGenerators->generator(diagramType);
}

// Fails only when the location text does not parse. A success can still hold null, which callers
// have to check as locationDisplayText() does. The lookup uses the parsed location's text, not the
// caller's spelling.
KvResultOrError<KvPersonality *> KvDesignDeviceContext::personalityAt(const QString &location, bool evaluateFirst)
{
    const auto parsed = KvFitChipLocation::parse(location);
    if (parsed.isFailure())
        return parsed.error();
    // Runs after the parse, so a malformed location costs no evaluation.
    if (evaluateFirst)
        evaluator->evaluateAll();
    return evaluator->personalityById(parsed.value().text);
}

// Shows the personality's identifier, or the location text unchanged when the location is
// malformed or holds no personality. Each call evaluates everything first, which matters when it
// is called in a loop.
QString KvDesignDeviceContext::locationDisplayText(const QString &location)
{
    const auto personality = personalityAt(location, true);
    if (personality.isFailure() || !personality.value())
        return location;
    return personality.value()->identifierName();
}

std::vector<KvHwBlockProfile> KvDesignDeviceContext::archViewProfiles() const
{
    std::vector<KvHwBlockProfile> profiles;
    const auto view = libraryDevice->archView();
    if (view.isFailure())
        return profiles;
    for (const auto &entry : view.value()->profiles)
        profiles.push_back(entry.first);
    return profiles;
}

std::vector<codegen::KvCodeGenPersonality> KvDesignDeviceContext::personalities()
{
    const std::vector<const KvPersonality *> stored = storedPersonalities();
    std::vector<codegen::KvFirmwareRecord> records;
    codeGenerator->appendFirmware(records, stored);
    std::vector<codegen::KvCodeGenPersonality> result;
    // Records and personalities are matched by index, and the loop stops at the shorter list: with
    // three personalities and two records, only the first two yield entries.
    for (std::size_t i = 0; i < stored.size() && i < records.size(); ++i) {
        codegen::KvCodeGenPersonality entry;
        entry.locationId = stored[i]->locationId();
        const auto profile = devicedb::findHwBlockProfile(*libraryDevice, entry.locationId);
        // Without a profile the entry is still returned, with its profile left at the default.
        if (profile.isSuccess())
            entry.profile = profile.value();
        entry.firmware = std::move(records[i]);
        if (const auto *templateData = stored[i]->templateData()) {
            // Each library requirement of the template is merged into the entry's own set; a
            // personality without template data adds none.
            for (const auto &requirement : templateData->libraryRequirements())
                codegen::requireVersion(entry.requirements, requirement.first, requirement.second);
        }
        result.push_back(std::move(entry));
    }
    return result;
}

void KvDesignDeviceContext::resetCodeGenerator()
{
    codeGenerator->reset();
}

// Both callbacks capture this context, so the contributors must not be used after it is destroyed.
std::vector<std::unique_ptr<codegen::IKvConnectivityGenContributor>> KvDesignDeviceContext::createContributors()
{
    return codegen::makeDeviceContributors(
        *chip, [this](const QString &location) { return locationDisplayText(location); },
        [this](const QString &location) { return evaluator->aliases(location); });
}

void KvDesignDeviceContext::applyReservedRoutingResources(IKvLockedResourcesManager &lockedResources)
{
    KvLocationNode &root = *chip->root;
    for (const KvReservedRoutingEntry &entry :
         lockedResources.getReservedRoutingResources(QString::fromStdString(id))) {
        bool reserved = false;
        // If the entry's location names a node, only that node is searched. Otherwise the root is
        // searched, first for the bare name and then for the joined one: location "A" with name
        // "b" is tried as "b", then as "A.b", and the second search runs only if the first finds
        // nothing.
        if (KvLocationNode *node = KvLocationNode::find(root, entry.location)) {
            reserved = reserveRoutingResource(lockedResources, entry, *node, entry.name);
        } else {
            reserved = reserveRoutingResource(lockedResources, entry, root, entry.name)
                || reserveRoutingResource(lockedResources, entry, root,
                                          entry.location.text + QLatin1Char('.') + entry.name);
        }
        // A reservation that matches nothing is only logged; the remaining entries are still
        // applied.
        if (!reserved) {
            qDebug().noquote()
                << QStringLiteral("Reserved resource not found in device: %1.%2").arg(entry.location.text, entry.name);
        }
    }
}

// The first resource of the node named so (letter case ignored), searched among the wires, the switching
// switches and muxes, then the heads of the connection map, is reserved with what it cannot work without.
bool KvDesignDeviceContext::reserveRoutingResource(IKvLockedResourcesManager &lockedResources,
                                                   const KvReservedRoutingEntry &entry, KvLocationNode &node,
                                                   const QString &name)
{
    const KvLockOwner owner = lockedResources.getRoutingLockReason(QString::fromStdString(id), entry);
    // An empty owner does not stop the reservation: reserve() still disables the nodes but records
    // no owner for them.
    if (owner.owner.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Reserved resource has empty reservation info: %1.%2")
                                  .arg(entry.location.text, entry.name);
    }
    const auto named = [&name](const KvFitChipRoutingResource *resource) {
        return resource && resource->name().compare(name, Qt::CaseInsensitive) == 0;
    };
    // Several resources can share one cost through their graph nodes, so the node that bears it is
    // the one to disable: if the node of wire A names the node of wire B as cost owner, reserving
    // A disables B. The resource must have a node in the routing graph, as the result is
    // dereferenced.
    const auto costOwner = [this](const KvFitChipRoutingResource *resource) -> const KvFitChipRoutingResource * {
        const fitter::router::KvRoutingNode *graphNode = routingGraph->nodeOf(resource);
        return graphNode->costOwner ? graphNode->costOwner->resource : graphNode->resource;
    };
    for (const auto &wire : node.wires) {
        if (named(wire.get())) {
            reserve(owner, { costOwner(wire.get()) });
            return true;
        }
    }
    for (const auto &resource : node.switches) {
        if (resource->switchWeight() && named(resource.get())) {
            std::vector<const KvFitChipRoutingResource *> set { costOwner(resource.get()) };
            // A switch that joins wires takes them with it, so up to three resources are reserved;
            // a missing wire on either side is left out.
            if (const auto *joined = dynamic_cast<const fitter::fitlib::KvFitChipSwitch *>(resource.get())) {
                for (const KvFitChipRoutingResource *wire : { joined->wireA, joined->wireB }) {
                    if (wire)
                        set.push_back(costOwner(wire));
                }
            }
            reserve(owner, set);
            return true;
        }
    }
    for (const auto &mux : node.muxes) {
        if (mux->switchWeight() && named(mux.get())) {
            // The mux is reserved by its own node, without the step to a cost owner used for the
            // other kinds.
            reserve(owner, { mux.get() });
            return true;
        }
    }
    for (const auto &connection : node.wirePorts) {
        if (named(connection.first)) {
            reserve(owner, { costOwner(connection.first) });
            return true;
        }
    }
    // Tells applyReservedRoutingResources() to try the joined name, if that is still open, or to
    // log the miss.
    return false;
}

// Disables the graph node of each resource in the set and files the resource under its owner.
// Every resource passed in needs a node in the graph.
void KvDesignDeviceContext::reserve(const KvLockOwner &owner, const std::vector<const KvFitChipRoutingResource *> &set)
{
    for (const KvFitChipRoutingResource *resource : set) {
        routingGraph->nodeOf(resource)->setEnabled(false);
        if (!owner.owner.isEmpty())
            reservedRoutingResources[owner].insert(resource);
    }
}

} // namespace orvia::config_toolkit::config_hw
