/*
 * Builds small location trees by hand and checks how a text such as "zedo[0].sense[1]" is resolved
 * to a node, a port or a display text. Nodes are added before they are looked up, since a lookup's
 * answer is remembered and a later addChild does not change it. A lookup reports a missing target
 * with a null pointer, while the display helpers hand back the text they were given.
 */
#include "toolkit/devicedb/KvLocationNode.h"

#include <gtest/gtest.h>

using namespace orvia::config_toolkit::devicedb;
using orvia::config_toolkit::fitter::fitlib::KvFitChipLocationParseException;
using orvia::config_toolkit::fitter::fitlib::KvFitDirection;
using orvia::config_toolkit::fitter::fitlib::KvFitSignalType;

namespace {

KvFitChipLocation at(const char *text)
{
    return KvFitChipLocation(QString::fromUtf8(text));
}

// Adds bits 0 to width - 1 of one port. The block must be the node's own location text, as the
// port's full name is built from it: "zedo[0]", "sense" and bit 1 give "zedo[0].sense[1]".
void addPorts(KvLocationNode &node, const char *block, const char *port, int width, const char *signal)
{
    for (int bit = 0; bit < width; ++bit)
        node.addPort(std::make_unique<KvFitChipPort>(at(block), QString::fromUtf8(port), bit, QString::fromUtf8(signal),
                                                     KvFitSignalType::ANALOG, KvFitDirection::IN_OUT, true),
                     QString::fromUtf8(port), bit);
}

} // namespace

TEST(KvLocationNode, FindsNodesPortsAndDisplayTexts)
{
    KvLocationNode root;
    KvLocationNode *zedo = root.addChild(QStringLiteral("zedo"), 0, QStringLiteral("Zedo"));
    KvLocationNode *first = zedo->addChild(QStringLiteral("a"), 0, QStringLiteral("first"));
    // A second child with the same name and index must not displace the first: the lookup of
    // "zedo[0].a[0]" below still gives first.
    zedo->addChild(QStringLiteral("a"), 0, QStringLiteral("second"));
    addPorts(*zedo, "zedo[0]", "sense", 2, "S");

    EXPECT_EQ(KvLocationNode::find(root, KvFitChipLocation()), &root);
    EXPECT_EQ(KvLocationNode::find(root, at("zedo[0].a[0]")), first);
    EXPECT_EQ(KvLocationNode::find(root, at("zedo[0].b[0]")), nullptr);

    KvFitChipPort *port = KvLocationNode::findByText(root, QStringLiteral("zedo[0].sense[1]"));
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->name(), QStringLiteral("zedo[0].sense[1]"));
    // Width 2 filled bits 0 and 1, so 2 is just past the end and -1 below the start; both give
    // null.
    EXPECT_EQ(KvLocationNode::findViaParent(root, at("zedo[0].sense[2]")), nullptr);
    EXPECT_EQ(KvLocationNode::findViaParent(root, at("zedo[0].sense[-1]")), nullptr);
    EXPECT_EQ(KvLocationNode::findWithParent(root, at("zedo[0]"), at("zedo[0].other[0]")).first, zedo);
    EXPECT_EQ(KvLocationNode::findWithParent(root, at("none[0]"), at("none[0].x[0]")).first, nullptr);
    EXPECT_THROW(KvLocationNode::findByText(root, QStringLiteral("junk")), KvFitChipLocationParseException);

    EXPECT_EQ(locationDisplayName(root, QStringLiteral("zedo[0]")), QStringLiteral("Zedo"));
    EXPECT_EQ(locationDisplayName(root, QStringLiteral("junk")), QStringLiteral("junk"));
    EXPECT_EQ(locationDisplayName(root, QStringLiteral("nope[1]")), QStringLiteral("nope[1]"));
    // The node's display name and the port's signal are joined; a bit or port the node lacks
    // brings the whole text back.
    EXPECT_EQ(locationDisplayPath(root, QStringLiteral("zedo[0].sense[0]")), QStringLiteral("Zedo S"));
    EXPECT_EQ(locationDisplayPath(root, QStringLiteral("zedo[0].sense[5]")), QStringLiteral("zedo[0].sense[5]"));
    EXPECT_EQ(locationDisplayPath(root, QStringLiteral("zedo[0].shield[0]")), QStringLiteral("zedo[0].shield[0]"));
}

TEST(KvLocationNode, CacheKeepsFirstAnswer)
{
    KvLocationNode root;
    EXPECT_EQ(KvLocationNode::find(root, at("a[7]")), nullptr);
    KvLocationNode *added = root.addChild(QStringLiteral("a"), 7, QStringLiteral("A7"));
    EXPECT_EQ(KvLocationNode::find(root, at("a[7]")), nullptr);
    // "a[07]" also means index 7 but is another text, so the miss remembered for "a[7]" does not
    // answer it.
    EXPECT_EQ(KvLocationNode::find(root, at("a[07]")), added);
}

TEST(KvLocationNode, AddPortRefusesNegativeAndTakenBits)
{
    KvLocationNode node(QStringLiteral("zedo"), 0, QStringLiteral("Zedo"));
    const auto port = [](int bit) {
        return std::make_unique<KvFitChipPort>(at("zedo[0]"), QStringLiteral("sense"), bit, QStringLiteral("S"),
                                               KvFitSignalType::ANALOG, KvFitDirection::IN_OUT, true);
    };
    // The order counts: bit 2 goes in first and leaves a gap, its repeat is refused, and 0 then
    // fills a lower place.
    const struct
    {
        int bit;
        bool added;
    } cases[] = { { -1, false }, { -5, false }, { 2, true }, { 2, false }, { 0, true } };
    for (const auto &c : cases)
        EXPECT_EQ(node.addPort(port(c.bit), QStringLiteral("sense"), c.bit) != nullptr, c.added) << c.bit;
    // The highest bit, 2, makes three entries, with null in the gap at 1.
    ASSERT_EQ(node.ports.at(QStringLiteral("sense")).size(), 3u);
    EXPECT_EQ(node.ports.at(QStringLiteral("sense"))[1], nullptr);
    // ports holds plain pointers to the objects that portsByName owns.
    EXPECT_EQ(node.ports.at(QStringLiteral("sense"))[2], node.portsByName.at(QStringLiteral("sense"))[2].get());
    EXPECT_EQ(node.ports.at(QStringLiteral("sense"))[2]->name(), QStringLiteral("zedo[0].sense[2]"));
}
