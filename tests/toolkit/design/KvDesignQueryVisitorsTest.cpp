/*
 * Checks the visitors that answer design queries by being called on one personality after another.
 * Each is created with a reference to its output, fills it during the walk, and returns false to
 * end the walk early. Those looking for a single personality stop at the first match, while the
 * collecting ones see the whole device. The final test is separate and covers block profiles as
 * keys of hash tables.
 */
#include "toolkit/design/KvDesignQueryVisitors.h"

#include "tests/toolkit/codegen/KvFakePersonalityEvaluator.h"
#include "tests/toolkit/fitter/KvExampleChip.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/personalities/KvPersonality.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unordered_map>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw;
using devicedb::KvHwBlockProfile;
using personalities::KvPersonality;

namespace {

// Personalities of one template at the given locations, walked in order as a device's stored personalities are.
class VisitorWalk
{
public:
    // Locations may repeat, which lets a test tell the first match from a later one that would
    // match just as well.
    explicit VisitorWalk(std::initializer_list<const char *> locations)
        : m_template(orvia::test::firmwareTemplate(personalities::KvPersonalityFirmware()))
    {
        for (const char *location : locations)
            m_placed.push_back(std::make_unique<KvPersonality>(
                m_template.get(), fitter::fitlib::KvFitChipLocation(QString::fromUtf8(location))));
    }

    // How many personalities the visitor saw before it ended the walk.
    int walk(const KvPersonalityVisitor &visitor)
    {
        int seen = 0;
        for (const auto &personality : m_placed) {
            // Counted before the visitor is called, so the personality that ends the walk is
            // included: a stop at index 1 gives 2.
            ++seen;
            if (!visitor(personality.get()))
                break;
        }
        return seen;
    }

    KvPersonality *at(std::size_t index) const { return m_placed[index].get(); }

    // The record builder: numbers the records it builds, so a test sees which personality a record is of.
    KvPersonalityRecordBuilder recordOf = [this](const KvPersonality &personality) {
        // The lambda captures this, so the object has to stay where it was constructed for the
        // builder to remain usable.
        KvPersonalityRecord record;
        record.location = personality.location();
        record.deviceId = QStringLiteral("dev");
        record.displayText = QString::number(++built);
        record.identifierName = personality.identifierName();
        return record;
    };
    // Keeps counting across walks and is never reset, so a second walk that builds nothing leaves
    // it unchanged.
    int built = 0;

private:
    // Declared before the personalities that point to it, so it is created first and destroyed
    // last.
    std::unique_ptr<personalities::KvPersonalityTemplateInfo> m_template;
    std::vector<std::unique_ptr<KvPersonality>> m_placed;
};

} // namespace

TEST(KvDesignQueryVisitors, NamedPersonalityStopsAtTheFirstOfItsName)
{
    // The two middle personalities share a location and so a name; a walk that missed the first
    // would still find the second.
    VisitorWalk device { "ioss[0].port[0].pin[1]", "zedo[0].zedo[0]", "zedo[0].zedo[0]", "ioss[0].port[1].pin[1]" };
    const QString notFound = QStringLiteral("No personality with the name '%1' was found.");
    const QString wanted = device.at(1)->identifierName();
    // The result starts out as the "not found" error and the visitor overwrites it only on a
    // match. A walk without a match therefore leaves the right message in place.
    KvResultOrError<KvPersonalityRecord> found { KvError(-1, notFound.arg(wanted)) };
    EXPECT_EQ(device.walk(namedPersonalityVisitor(device.recordOf, found, wanted)), 2);
    ASSERT_TRUE(found.isSuccess());
    EXPECT_EQ(found.message(), QStringLiteral("Success!"));
    // The first record built is the one for the match, although another personality was visited
    // before it: records are not built for personalities that are passed over.
    EXPECT_EQ(found.value().displayText, QStringLiteral("1"));
    EXPECT_EQ(found.value().identifierName, wanted);

    KvResultOrError<KvPersonalityRecord> missing { KvError(-1, notFound.arg(QStringLiteral("nobody"))) };
    EXPECT_EQ(device.walk(namedPersonalityVisitor(device.recordOf, missing, QStringLiteral("nobody"))), 4);
    EXPECT_EQ(missing.message(), notFound.arg(QStringLiteral("nobody")));
    // Still 1 after the second walk, which visited all four personalities and built no record.
    EXPECT_EQ(device.built, 1);
}

TEST(KvDesignQueryVisitors, KindPatternMatchesAnywhereInTheKindPath)
{
    VisitorWalk device { "ioss[0].port[0].pin[3]", "zedo[0].zedo[1]", "ioss[0].port[2]", "tcpwm[0].cnt[1]" };
    // Indices are not part of the kind path, so "ioss[0].port[2]" is matched as "ioss.port". An
    // unanchored "port" also finds the pin below a port, while "^ioss\\.port$" does not. A literal
    // bracket never matches, and the empty pattern matches everything.
    const struct
    {
        const char *pattern;
        std::vector<const char *> locations;
    } cases[] = {
        { "port", { "ioss[0].port[0].pin[3]", "ioss[0].port[2]" } },
        { "^ioss\\.port$", { "ioss[0].port[2]" } },
        { "^ioss\\.port\\.pin$", { "ioss[0].port[0].pin[3]" } },
        { "\\[", {} },
        { "", { "ioss[0].port[0].pin[3]", "zedo[0].zedo[1]", "ioss[0].port[2]", "tcpwm[0].cnt[1]" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<KvPersonalityRecord> found;
        const QRegularExpression pattern(QString::fromUtf8(c.pattern));
        // The walk covers all four personalities for each pattern, since a match does not end the
        // search.
        EXPECT_EQ(device.walk(kindPatternVisitor(device.recordOf, found, pattern)), 4);
        // Has to be fatal: the loop below indexes the expected locations by the number found.
        ASSERT_EQ(found.size(), c.locations.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i].location.text, QString::fromUtf8(c.locations[i]));
    }
}

TEST(KvDesignQueryVisitors, LocationsAndIds)
{
    // The last two locations differ only in case. Lowered and put in a set they become one entry,
    // so three personalities give two locations.
    VisitorWalk device { "ioss[0].port[0].pin[3]", "Zedo[0].zedo[1]", "zedo[0].zedo[1]" };
    std::unordered_set<QString> lowered;
    EXPECT_EQ(device.walk(lowerCaseLocationVisitor(lowered)), 3);
    EXPECT_EQ(lowered, (std::unordered_set<QString> { "ioss[0].port[0].pin[3]", "zedo[0].zedo[1]" }));

    // Ids go into a vector, in walk order and without merging, so all three are kept.
    std::vector<QString> ids;
    EXPECT_EQ(device.walk(locationIdVisitor(ids)), 3);
    EXPECT_EQ(ids, (std::vector<QString> { device.at(0)->locationId(), device.at(1)->locationId(),
                                           device.at(2)->locationId() }));
}

TEST(KvDesignQueryVisitors, LocatedProfileFindsThePersonalityAndItsProfile)
{
    orvia::test::KvExampleLibrary library;
    const auto part = library.open(QStringLiteral("TVK52A-32QFN"));
    ASSERT_TRUE(part);
    VisitorWalk device { "ioss[0].port[0].pin[3]", "zedo[0].zedo[0]", "zedo[0].zedo[0]" };

    std::optional<KvLocatedProfile> found;
    const QString wanted = QStringLiteral("zedo[0].zedo[0]");
    // The walk ends at the second personality; the third has the same location and is never
    // reached.
    EXPECT_EQ(device.walk(locatedProfileVisitor(wanted, *part, found)), 2);
    ASSERT_TRUE(found);
    // Compares addresses, because the location alone could not tell the two equal personalities
    // apart.
    EXPECT_EQ(found->second, device.at(1));
    EXPECT_EQ(found->first.fileName, QStringLiteral("zedo"));

    // A device whose architecture view cannot be read has no profile: every personality is passed over.
    QTemporaryDir copy;
    orvia::test::KvExampleLibrary broken(copy);
    // The extra "<" makes the XML malformed. The part itself still opens, as the assertion below
    // requires, so the failure shows up when a profile is looked for.
    broken.patch(QStringLiteral("studio/view.xml"), QStringLiteral("<Profiles>"), QStringLiteral("<Profiles><"));
    const auto brokenPart = broken.open(QStringLiteral("TVK52A-32QFN"));
    ASSERT_TRUE(brokenPart);
    std::optional<KvLocatedProfile> none;
    // The location matches twice, but without a profile neither counts as found, so the walk runs
    // through all three.
    EXPECT_EQ(device.walk(locatedProfileVisitor(wanted, *brokenPart, none)), 3);
    EXPECT_FALSE(none);
}

TEST(KvHwBlockProfile, EqualityAndHashKeyTables)
{
    KvHwBlockProfile base;
    base.fileName = QStringLiteral("zedo");
    base.displayName = QStringLiteral("Touch Sensing");
    base.description = QStringLiteral("Zedo touch sensing block");
    base.evalPriority = 2;
    base.displayPriority = 1;
    const std::hash<KvHwBlockProfile> hash;

    KvHwBlockProfile same = base;
    EXPECT_EQ(same, base);
    EXPECT_EQ(hash(same), hash(base));

    // An absent diagram type and type 0 are different keys.
    KvHwBlockProfile analog = base;
    analog.diagramType = 0;
    EXPECT_NE(analog, base);

    // Each variant changes exactly one field of the base, so a field left out of the comparison or
    // the hash fails at its own index.
    std::vector<KvHwBlockProfile> variants(7, base);
    variants[0].purpose = 1;
    variants[1].fileName = QStringLiteral("zedo2");
    variants[2].displayName = QStringLiteral("Touch");
    variants[3].description = QString();
    variants[4].evalPriority = -2;
    variants[5].displayPriority = 0;
    variants[6].diagramType = 2;
    std::unordered_map<KvHwBlockProfile, int> table { { base, -1 }, { analog, -2 } };
    for (std::size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(variants[i], base);
        // A hash may in general give equal values for unequal keys, so this holds for these
        // particular values and is not something a table needs in order to work.
        EXPECT_NE(hash(variants[i]), hash(base));
        table.emplace(variants[i], static_cast<int>(i));
    }
    // Seven variants plus base and analog make nine entries; a smaller table would mean that two
    // keys were taken as equal.
    EXPECT_EQ(table.size(), variants.size() + 2);
    // Looked up through a separate copy of the base, which shows that keys are matched by content
    // and not by object.
    EXPECT_EQ(table.at(same), -1);
    EXPECT_EQ(table.at(analog), -2);
}
