/*
 * Checks whether a personality template may be used at a chip location. A requirement on IP blocks
 * is tested against a table of instances and their parameters, and a resource pattern and
 * dependent resources against a small location tree. The combined check needs both halves to hold,
 * so the tests let each half fail while the other is satisfied. The fixtures are built once per
 * test and shared by its rows.
 */
#include "toolkit/personalities/KvTemplateDependencyCheck.h"

#include "toolkit/devicedb/KvLocationNode.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::personalities;
using devicedb::KvLocationNode;
using fitter::fitlib::KvFitChipLocation;

namespace {

// Instance 1 of "b" holds 65538, which is 65536 + 2, so its low 16 bits equal the 2 that the
// requirements ask for. "a" has only instance 0, with a different value of P, so falling through
// from "a" to "b" would change a result.
KvIpBlockInstances ipBlocks()
{
    KvIpBlockInstances blocks;
    blocks["a"][0].parameters = { { "P", 1 } };
    blocks["b"][0].parameters = { { "P", 2 } };
    blocks["b"][1].parameters = { { "P", 65538 } };
    blocks["tcpwm"][0].parameters = { { "CNT_WIDTH", 16 } };
    return blocks;
}

// zedo[0] with zedo[0] and zedo[1] below it, ioss[0], and a child without a name.
std::unique_ptr<KvLocationNode> resources()
{
    auto root = std::make_unique<KvLocationNode>();
    auto *zedo = root->addChild(QStringLiteral("zedo"), 0, QStringLiteral("Zedo"));
    zedo->addChild(QStringLiteral("zedo"), 0, QStringLiteral("Channel 0"));
    zedo->addChild(QStringLiteral("zedo"), 1, QStringLiteral("Channel 1"));
    root->addChild(QStringLiteral("ioss"), 0, QStringLiteral("IO"));
    return root;
}

// Passing null for the resource leaves the pattern at its default, which the tests treat as no
// restriction. Otherwise the text is anchored at both ends but not escaped, so a dot in it matches
// any character.
KvPersonalityDependencies dependencies(std::vector<KvIpBlockRequirement> blocks, const char *resource,
                                       QStringList dependent = {})
{
    KvPersonalityDependencies result;
    result.ipBlocks = std::move(blocks);
    if (resource)
        result.resourcePattern = QRegularExpression(QStringLiteral("^%1$").arg(QString::fromUtf8(resource)));
    result.dependentResources = std::move(dependent);
    return result;
}

} // namespace

TEST(KvTemplateDependencyCheck, IpBlockRequirements)
{
    // The index in the location selects the instance: "x[2]" fails because neither "a" nor "b" has
    // an instance 2. The first name that has the instance settles the outcome, so at "x[0]" the
    // block "a" with P = 1 fails the requirement P = 2 although "b" would meet it.
    const struct
    {
        const char *label;
        KvIpBlockRequirement requirement;
        const char *location;
        bool satisfied;
    } cases[] = {
        { "first qualifying name decides, even when a later one would fit",
          KvIpBlockRequirement({ "a", "b" }, { { "P", 2 } }), "x[0]", false },
        { "no name has the instance", KvIpBlockRequirement({ "a", "b" }, {}), "x[2]", false },
        { "a later name with the instance qualifies", KvIpBlockRequirement({ "zz", "b" }, { { "P", 2 } }), "x[1]",
          true },
        { "values compare as 16-bit numbers", KvIpBlockRequirement({ "b" }, { { "P", 2 } }), "y[1].z[0]", true },
        { "no parameters: any qualifying name", KvIpBlockRequirement({ "zz", "a" }, {}), "x[0]", true },
        { "missing parameter", KvIpBlockRequirement({ "a" }, { { "Q", 1 } }), "x[0]", false },
        { "no name qualifies", KvIpBlockRequirement({ "zz" }, {}), "x[0]", false },
        { "names are exact", KvIpBlockRequirement({ "A" }, {}), "x[0]", false },
    };
    const auto blocks = ipBlocks();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(isSatisfiedAt(c.requirement, blocks, KvFitChipLocation(QString::fromUtf8(c.location))), c.satisfied);
    }
    // An empty location has no index to look up, so the call throws instead of returning false.
    EXPECT_THROW(isSatisfiedAt(KvIpBlockRequirement({ "a" }, {}), blocks, KvFitChipLocation()), std::out_of_range);
}

TEST(KvTemplateDependencyCheck, ResourcePatternAndDependentResources)
{
    // The pattern is tried against the type path, which is the location without its indexes, and
    // against the full text: "zedo[1]" matches "zedo", while "zedo[1].sub[0]" has the path
    // "zedo.sub" and does not. Dependent resources must all be present, so "ioss" being found does
    // not make up for "zedo.none".
    const struct
    {
        const char *label;
        const char *resource;
        QStringList dependent;
        const char *location;
        bool satisfied;
    } cases[] = {
        { "type path matches", "zedo", {}, "zedo[1]", true },
        { "a deeper type path does not", "zedo", {}, "zedo[1].sub[0]", false },
        { "the pattern is not escaped", "zedo.zedo", {}, "zedo[0].zedo[0]", true },
        { "full text matches too", "zedo\\[0\\]\\.zedo\\[1\\]", {}, "zedo[0].zedo[1]", true },
        { "dependent resource present", "zedo", { "zedo.zedo" }, "zedo[0]", true },
        { "dependent resource missing", "zedo", { "ioss", "zedo.none" }, "zedo[0]", false },
        { "an empty middle part needs a child without a name", "zedo", { "zedo..zedo" }, "zedo[0]", false },
        { "no Resource matches every location", nullptr, {}, "ioss[0]", true },
        { "the pattern must match", "tcpwm", {}, "zedo[0]", false },
        { "blocks satisfied but pattern fails", "tcpwm\\.cnt", {}, "zedo[0].zedo[0]", false },
    };
    const auto root = resources();
    const auto blocks = ipBlocks();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The block requirement holds in every row, since instance 0 exists in "a" and instance 1
        // in "b", so the outcome depends on the resources alone.
        const auto deps = dependencies({ KvIpBlockRequirement({ "a", "b" }, {}) }, c.resource, c.dependent);
        EXPECT_EQ(isSatisfiedAt(deps, *root, blocks, KvFitChipLocation(QString::fromUtf8(c.location))), c.satisfied);
    }
    // The reverse case: the pattern matches, but no block is named "zz", so the whole check fails.
    const auto failingBlock = dependencies({ KvIpBlockRequirement({ "zz" }, {}) }, "zedo");
    EXPECT_FALSE(isSatisfiedAt(failingBlock, *root, blocks, KvFitChipLocation(QStringLiteral("zedo[0]"))));
}

TEST(KvTemplateDependencyCheck, ResourcePaths)
{
    const auto root = resources();
    // Parts are names without indexes, followed down from the root. Each must be a child of the
    // one before, so "ioss" then "zedo" fails although both names exist in the tree. An empty list
    // is not found; it does not stand for the root.
    const struct
    {
        QStringList parts;
        bool found;
    } cases[] = {
        { { "zedo" }, true },
        { { "zedo", "zedo" }, true },
        { { "zedo", "x" }, false },
        { { "ioss", "zedo" }, false },
        { {}, false },
        { { "" }, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parts.join(QLatin1Char('.')).toStdString());
        EXPECT_EQ(hasResourcePath(*root, c.parts), c.found);
    }
}
