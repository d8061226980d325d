/*
 * Exercises the per-device state that a design manager builds: chip, routing graph, evaluator,
 * netlist, generators and reserved resources. Most tests open a small design text against a device
 * library, ask the manager for the context by device id and inspect it. Some first damage a
 * private copy of the library to see which missing or broken files are tolerated and which end
 * construction. The last one writes a reservation list after a first context exists and compares
 * the routing graph before and after.
 */
#include "toolkit/design/KvDesignDeviceContext.h"

#include "tests/toolkit/design/KvDesignManagerTestSupport.h"
#include "tests/common/KvInfoLogCapture.h"
#include "toolkit/design/KvDesignManager.h"
#include "toolkit/design/KvLockOwner.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/fitter/router/KvRoutingNode.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityExprEval.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw;
using orvia::test::KvManagerLibrary;
using orvia::test::managerDesignText;
using orvia::test::managerDevice;

namespace {

using ContextLogCapture = orvia::test::KvInfoLogCapture;

// A copy of the example devices in which the test may break files.
class ContextLibraryCopy
{
public:
    // Copies the contents of the devices folder straight into the temporary folder, which is why
    // family() starts at "tvk5/" and the folder path itself can be given to KvManagerLibrary.
    ContextLibraryCopy()
    {
        orvia::test::managerCopyFolder(orvia::test::managerExampleRoot() + "/libraries/korpa-1.0/devices",
                                       folder.path());
    }
    QString family(const QString &relative) const { return folder.filePath("tvk5/" + relative); }

    // The files are deleted with this object, so the tests declare the copy before the library and
    // manager that read from it.
    QTemporaryDir folder;
};

// The manager keeps company with a pointer to the library's environment, so the library must
// outlive the returned manager.
std::unique_ptr<KvDesignManager> contextManager(KvManagerLibrary &library, const QByteArray &devices)
{
    return std::make_unique<KvDesignManager>(library.openText("design.orvia", managerDesignText(devices)),
                                             &library.environment);
}

} // namespace

// With an intact library the context has a real chip: its root is not the one named "empty", and
// the routing graph carries the same name as that root.
TEST(KvDesignDeviceContext, BuildsTheDeviceFromTheLibrary)
{
    KvManagerLibrary library;
    auto manager = contextManager(library, managerDevice("TVK52B-24QFN"));
    KvDesignDeviceContext &context = manager->deviceContext("TVK52B-24QFN[0]");
    EXPECT_EQ(context.id, "TVK52B-24QFN[0]");
    EXPECT_EQ(context.displayName, "");
    EXPECT_NE(context.chip->root->name, "empty");
    EXPECT_FALSE(context.chip->root->children.empty());
    EXPECT_FALSE(context.chip->data.locations.isEmpty());
    EXPECT_EQ(context.routingGraph->name(), context.chip->root->name);
    EXPECT_FALSE(context.routingGraph->nodes().empty());
    EXPECT_TRUE(context.evaluator);
    EXPECT_TRUE(context.deviceData);
    EXPECT_TRUE(context.netlist);
    EXPECT_TRUE(context.codeGenerator);
    EXPECT_TRUE(context.deviceValidator);
}

// A missing die view is an accepted state: the context still gets a chip, whose root is named
// "empty" and has no children or locations, and nothing is written to the captured log.
TEST(KvDesignDeviceContext, DeviceWithoutDieViewGetsTheEmptyChip)
{
    ContextLibraryCopy copy;
    ASSERT_TRUE(QFile::remove(copy.family("tvk52/wexel/view.xml")));
    KvManagerLibrary library(copy.folder.path());
    ContextLogCapture log;
    auto manager = contextManager(library, managerDevice("TVK52B-24QFN"));
    KvDesignDeviceContext &context = manager->deviceContext("TVK52B-24QFN[0]");
    EXPECT_EQ(context.chip->root->name, "empty");
    EXPECT_TRUE(context.chip->root->children.empty());
    EXPECT_TRUE(context.chip->data.locations.isEmpty());
    EXPECT_EQ(context.routingGraph->name(), "empty");
    EXPECT_TRUE(ContextLogCapture::lines().isEmpty()) << ContextLogCapture::lines().join('\n').toStdString();
}

// Unlike a missing view, a block file that cannot be read is reported, in exactly one line, yet
// the context is still created with the empty chip. The test fixes the start and end of the line
// and leaves the cause in between open.
TEST(KvDesignDeviceContext, ChipBuildFailureIsLoggedAndGivesTheEmptyChip)
{
    ContextLibraryCopy copy;
    orvia::test::writeFile(copy.family("tvk52/wexel/ipblocks.kvdata"), "<broken");
    KvManagerLibrary library(copy.folder.path());
    ContextLogCapture log;
    auto manager = contextManager(library, managerDevice("TVK52B-24QFN"));
    EXPECT_EQ(manager->deviceContext("TVK52B-24QFN[0]").chip->root->name, "empty");
    ASSERT_EQ(ContextLogCapture::lines().size(), 1);
    const QString line = ContextLogCapture::lines().first();
    EXPECT_TRUE(line.startsWith("Error creating a chip for TVK52B-24QFN. ")) << line.toStdString();
    EXPECT_TRUE(line.endsWith(" The installed version of the Korpa Device Database (KORPA) may be out of date."))
        << line.toStdString();
}

// The architecture view is not optional as the die view is: without it the manager's constructor
// throws, so no context can be asked for.
TEST(KvDesignDeviceContext, MissingArchitectureViewEndsConstruction)
{
    ContextLibraryCopy copy;
    ASSERT_TRUE(QFile::remove(copy.family("studio/view.xml")));
    KvManagerLibrary library(copy.folder.path());
    // Opened outside the throw check, so that a failure to open the design cannot pass for the
    // expected exception.
    auto file = library.openText("design.orvia", managerDesignText(managerDevice("TVK52B-24QFN")));
    ASSERT_TRUE(file);
    EXPECT_THROW(KvDesignManager(std::move(file), &library.environment), std::runtime_error);
}

// A location with a personality is shown by the personality's identifier name; an unoccupied
// location, unknown text and an empty string come back unchanged.
TEST(KvDesignDeviceContext, LocationDisplayText)
{
    KvManagerLibrary library;
    auto manager = std::make_unique<KvDesignManager>(library.openCopy(orvia::test::managerExampleDesign("touch.orvia")),
                                                     &library.environment);
    KvDesignDeviceContext &context = manager->deviceContext("TVK52A-32QFN[0]");
    const auto placed = context.personalityAt("zedo[0].zedo[0]", true);
    ASSERT_TRUE(placed.isSuccess());
    ASSERT_TRUE(placed.value());
    const struct
    {
        const char *location;
        QString expected;
    } cases[] = {
        { "zedo[0].zedo[0]", placed.value()->identifierName() },
        { "tcpwm[0].cnt[0]", "tcpwm[0].cnt[0]" },
        { "not a location", "not a location" },
        { "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(context.locationDisplayText(QString::fromUtf8(c.location)), c.expected);
    }
    // Rules out that the first case matched merely because both texts were empty.
    EXPECT_FALSE(placed.value()->identifierName().isEmpty());
    // An unknown location is a failure, while a known but unoccupied one is a success holding
    // null, so callers have to check both.
    EXPECT_TRUE(context.personalityAt("not a location", false).isFailure());
    const auto none = context.personalityAt("tcpwm[0].cnt[0]", false);
    ASSERT_TRUE(none.isSuccess());
    EXPECT_EQ(none.value(), nullptr);
}

// A generator is handed out again on a second request, as the equal pointers for 1 show, and
// numbers without one, here 3 and 9, give null.
TEST(KvDesignDeviceContext, SchematicGenerators)
{
    KvManagerLibrary library;
    auto manager = contextManager(library, managerDevice("TVK52A-32QFN"));
    KvDesignDeviceContext &context = manager->deviceContext("TVK52A-32QFN[0]");
    EXPECT_NE(context.schematicGenerator(1), nullptr);
    EXPECT_EQ(context.schematicGenerator(1), context.schematicGenerator(1));
    EXPECT_EQ(context.schematicGenerator(3), nullptr);
    EXPECT_EQ(context.schematicGenerator(9), nullptr);
}

namespace {

// The first resource of the chip, depth first, that the test accepts, with the node that holds it.
template<typename Accept>
std::pair<devicedb::KvLocationNode *, const fitter::fitlib::KvFitChipRoutingResource *>
contextFindResource(devicedb::KvLocationNode &node, const Accept &accept)
{
    // A node's own switches come first, then its wires, then its children. The flag tells the
    // predicate which of the two lists a resource came from.
    for (const auto &resource : node.switches) {
        if (accept(node, *resource, true))
            return { &node, resource.get() };
    }
    for (const auto &resource : node.wires) {
        if (accept(node, *resource, false))
            return { &node, resource.get() };
    }
    for (const auto &child : node.children) {
        const auto found = contextFindResource(*child, accept);
        // A null resource means that this subtree had no match, so the search moves on to the next
        // child.
        if (found.second)
            return found;
    }
    return { nullptr, nullptr };
}

// Returns null when no resource has the name. The pointer belongs to the given context's chip, so
// it must be looked up again for another context.
const fitter::fitlib::KvFitChipRoutingResource *contextResourceNamed(KvDesignDeviceContext &context,
                                                                     const QString &qualifiedName)
{
    return contextFindResource(*context.chip->root,
                               [&qualifiedName](devicedb::KvLocationNode &, const auto &resource, bool) {
                                   return resource.qualifiedName() == qualifiedName;
                               })
        .second;
}

// A node with a cost owner is judged by the owner's enabled flag, not its own. The resource must
// have a node in this context's graph, as the result is used unchecked.
bool contextUsable(KvDesignDeviceContext &context, const fitter::fitlib::KvFitChipRoutingResource *resource)
{
    const fitter::router::KvRoutingNode *node = context.routingGraph->nodeOf(resource);
    return (node->costOwner ? node->costOwner : node)->enabled;
}

} // namespace

// Resources named in the list file must be disabled in the routing graph and grouped under their
// owner and reason.
TEST(KvDesignDeviceContext, ReservedRoutingResources)
{
    KvManagerLibrary library;
    auto manager = contextManager(library, managerDevice("TVK52B-24QFN"));
    const QString id = "TVK52B-24QFN[0]";
    KvDesignDeviceContext &plain = manager->deviceContext(id);
    EXPECT_TRUE(plain.reservedRoutingResources.empty());
    // The node needs a location text because the list entry for the switch is put together from
    // that text and the switch name.
    const auto aSwitch = contextFindResource(
        *plain.chip->root, [](devicedb::KvLocationNode &node, const auto &resource, bool isSwitch) {
            return isSwitch && resource.switchWeight() && !node.location.text.isEmpty();
        });
    // Taken from a different node than the switch, so the two entries do not share a location.
    const auto aWire = contextFindResource(
        *plain.chip->root, [&aSwitch](devicedb::KvLocationNode &node, const auto &resource, bool isSwitch) {
            return !isSwitch && &node != aSwitch.first && !node.location.text.isEmpty();
        });
    ASSERT_TRUE(aSwitch.second && aWire.second);
    // Kept as text because the pointers belong to the first context's chip; the same resources are
    // found by name in the context fetched later.
    const QString switchName = aSwitch.second->qualifiedName();
    const QString wireName = aWire.second->qualifiedName();
    // Shows that the switch was usable before the list existed, so its later disabling comes from
    // the reservation.
    ASSERT_TRUE(contextUsable(plain, aSwitch.second));

    // Names match whatever their letter case; an entry that names nothing is only logged.
    orvia::test::writeFile(library.folder.filePath("kvreservedresources.list"),
                           QStringLiteral("[Device=TVK52B-24QFN]\n[RoutingResources]\n%1.%2\n%3\nnosuch[0].nothing\n")
                               .arg(aSwitch.first->location.text, aSwitch.second->name().toUpper(), wireName)
                               .toUtf8());
    ContextLogCapture log;
    // The first context was made without the list. The one fetched after this call has the
    // reservations, so the file must be written and the log capture started before it.
    manager->setCodeGenOverride(std::nullopt);
    KvDesignDeviceContext &context = manager->deviceContext(id);
    EXPECT_TRUE(ContextLogCapture::debugLines().contains("Reserved resource not found in device: nosuch[0].nothing"))
        << ContextLogCapture::debugLines().join('\n').toStdString();
    // Both valid entries fall under one owner and reason, giving one group; the unknown name adds
    // none.
    ASSERT_EQ(context.reservedRoutingResources.size(), 1u);
    const auto &entry = *context.reservedRoutingResources.begin();
    EXPECT_EQ(entry.first.owner, "BSP");
    EXPECT_TRUE(entry.first.reason.startsWith("This resource is being managed by the BSP using the HAL."));
    const auto *reservedSwitch = contextResourceNamed(context, switchName);
    const auto *reservedWire = contextResourceNamed(context, wireName);
    ASSERT_TRUE(reservedSwitch && reservedWire);
    // The set holds pointers, so this matches only with the switch looked up in the new context.
    // It also shows that the upper-case name was resolved.
    EXPECT_EQ(entry.second.count(reservedSwitch), 1u);
    EXPECT_FALSE(contextUsable(context, reservedSwitch));
    EXPECT_FALSE(contextUsable(context, reservedWire));
    // The group may hold more than the listed names, so each member is checked against the graph.
    for (const auto *resource : entry.second)
        EXPECT_FALSE(contextUsable(context, resource)) << resource->qualifiedName().toStdString();
}
