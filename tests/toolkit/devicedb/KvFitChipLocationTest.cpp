/*
 * Checks how chip locations such as a[1].b[2] are parsed, built, ordered and memoised. Text goes
 * in through parse, which reports a failure in its result, or through the constructor and
 * fromString, which throw; fromString also draws on a bounded memo. A location keeps its text
 * beside the parsed names and indices, and the two can part: a[01] and a[1] differ as text but
 * rank equal. The memo outlives a single test, so the test of its bound must not depend on how
 * full it is at the start.
 */
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/devicedb/KvFitChipWire.h"

#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

using orvia::config_toolkit::fitter::fitlib::KvFitChipLocation;
using orvia::config_toolkit::fitter::fitlib::KvFitChipLocationParseException;
using orvia::config_toolkit::fitter::fitlib::KvFitChipWire;

namespace {

QString joinedNames(const KvFitChipLocation &location)
{
    QStringList names;
    for (const QString &name : location.names)
        names.append(name);
    return names.join(QLatin1Char('|'));
}

// Also reveals a segment with an empty name, which joinedNames shows as nothing: "[2]" gives no
// name text but the index 2.
QString joinedIndices(const KvFitChipLocation &location)
{
    QStringList indices;
    for (int index : location.indices)
        indices.append(QString::number(index));
    return indices.join(QLatin1Char('|'));
}

} // namespace

TEST(KvFitChipLocation, ParsesAndRejects)
{
    const struct
    {
        // A part between dots is split at its last '[', and its last character is dropped as the
        // closing bracket whatever it is. So "a[12" gives 1, "a[b[2]" gives the name "a[b", and
        // "a[1]x" leaves "1]", which is no integer. A trailing or doubled dot makes an empty part,
        // in which no '[' is found.
        const char *text;
        const char *names;
        const char *indices;
        const char *error;
    } cases[] = {
        { "zedo[0].zedo[0]", "zedo|zedo", "0|0", nullptr },
        { "a[12", "a", "1", nullptr },
        { "a[-3]", "a", "-3", nullptr },
        { "[2]", "", "2", nullptr },
        { "a[b[2]", "a[b", "2", nullptr },
        { "a[1]x", "", "", "Failed to parse location 'a[1]x'. Cannot parse '1]' as integer" },
        { "a[]", "", "", "Failed to parse location 'a[]'. Cannot parse '' as integer" },
        { "", "", "", "Failed to parse location ''. symbol '[' is expected but was not found." },
        { "a[1].", "", "", "Failed to parse location 'a[1].'. symbol '[' is expected but was not found." },
        { "a[1]..b[2]", "", "", "Failed to parse location 'a[1]..b[2]'. symbol '[' is expected but was not found." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = KvFitChipLocation::parse(QString::fromUtf8(c.text));
        if (c.error) {
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.code, -1);
            EXPECT_EQ(result.message(), QString::fromUtf8(c.error));
            // The constructor has to reject the same texts as parse, by throwing.
            EXPECT_THROW(KvFitChipLocation(QString::fromUtf8(c.text)), KvFitChipLocationParseException);
            continue;
        }
        ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
        EXPECT_EQ(result.value().text, QString::fromUtf8(c.text));
        EXPECT_EQ(joinedNames(result.value()), QString::fromUtf8(c.names));
        EXPECT_EQ(joinedIndices(result.value()), QString::fromUtf8(c.indices));
    }
}

TEST(KvFitChipLocation, ParentTypePathAndChildren)
{
    const KvFitChipLocation location(QStringLiteral("zedo[0].zedo[0]"));
    EXPECT_EQ(location.parent().text, QStringLiteral("zedo[0]"));
    EXPECT_EQ(location.parent().names.size(), 1u);
    EXPECT_EQ(location.typePath(), QStringLiteral("zedo.zedo"));
    // The parent of a single segment is the empty location and no error.
    EXPECT_TRUE(KvFitChipLocation(QStringLiteral("a[1]")).parent().text.isEmpty());
    EXPECT_TRUE(KvFitChipLocation(QStringLiteral("a[1]")).parent().names.empty());
    EXPECT_TRUE(KvFitChipLocation().typePath().isEmpty());
    // Names joined as a string list joins them: one empty name gives a null path, two give one dot.
    EXPECT_TRUE(KvFitChipLocation(QString(), 0).typePath().isNull());
    EXPECT_EQ(KvFitChipLocation(QString(), 1, KvFitChipLocation(QString(), 0)).typePath(), QStringLiteral("."));

    EXPECT_EQ(KvFitChipLocation(QStringLiteral("io"), 3, KvFitChipLocation()).text, QStringLiteral("io[3]"));
    // The text of the parent is taken over as spelled, so "a[01]" stays although its index is 1.
    const KvFitChipLocation child(QStringLiteral("b"), 2, KvFitChipLocation(QStringLiteral("a[01]")));
    EXPECT_EQ(child.text, QStringLiteral("a[01].b[2]"));
    EXPECT_EQ(joinedIndices(child), QStringLiteral("1|2"));
    EXPECT_EQ(KvFitChipLocation(QStringLiteral("p"), -1).text, QStringLiteral("p[-1]"));
}

TEST(KvFitChipLocation, ChildTextSpellsTheIndexAsANumber)
{
    const KvFitChipLocation parent(QStringLiteral("a[1]"));
    // The smallest int is written as a subtraction because 2147483648 does not fit an int; the
    // literal would have a wider type, and the list needs one common type.
    for (int index : { 0, 7, 10, -1, -10, 2147483647, int(-2147483647 - 1) }) {
        SCOPED_TRACE(index);
        const QString number = QString::number(index);
        EXPECT_EQ(KvFitChipLocation(QStringLiteral("b"), index, parent).text, QStringLiteral("a[1].b[") + number + ']');
        EXPECT_EQ(KvFitChipLocation(QStringLiteral("b"), index, KvFitChipLocation()).text,
                  QStringLiteral("b[") + number + ']');
    }
}

TEST(KvFitChipLocation, OrdersSegmentBySegment)
{
    auto less = [](const char *a, const char *b) {
        return KvFitChipLocation(QString::fromUtf8(a)) < KvFitChipLocation(QString::fromUtf8(b));
    };
    // A location sorts before the ones below it, since the shared segments are equal and the
    // shorter chain comes first.
    EXPECT_TRUE(less("a[1]", "a[1].b[0]"));
    EXPECT_FALSE(less("a[1].b[0]", "a[1]"));
    // Indices compare as numbers: as text, "10" would come before "2".
    EXPECT_TRUE(less("a[2]", "a[10]"));
    // Names compare by character code, so capital B (66) precedes small a (97).
    EXPECT_TRUE(less("B[0]", "a[0]"));
    // Neither spelling is less than the other, so an ordered container using this operator treats
    // them as one key although their texts differ.
    EXPECT_FALSE(less("a[1]", "a[01]"));
    EXPECT_FALSE(less("a[01]", "a[1]"));
    EXPECT_TRUE(less("a[-1]", "a[0]"));
}

TEST(KvFitChipLocation, MemoStoresOnlySuccesses)
{
    const auto first = KvFitChipLocation::fromString(QStringLiteral("memo[4].unit[2]"));
    const auto second = KvFitChipLocation::fromString(QStringLiteral("memo[4].unit[2]"));
    EXPECT_EQ(first.text, second.text);
    EXPECT_EQ(first.indices, second.indices);
    EXPECT_EQ(KvFitChipLocation::fromString(QStringLiteral("memo[04]")).text, QStringLiteral("memo[04]"));
    // Asked twice, because a failure wrongly kept in the memo would show on the second call and
    // not on the first.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(KvFitChipLocation::fromString(QStringLiteral("memo")), KvFitChipLocationParseException);
}

// Distinct texts beyond the memo's bound (a design of very many ports, or one design after another) do not make it
// grow past its capacity, and every text, memoised, dropped or never seen, still reads as it parses. A resource
// that shares its location with the memo keeps it when the memo starts again empty.
TEST(KvFitChipLocation, MemoStaysWithinItsBound)
{
    // Made before the memo is filled, so that its location has to survive the emptying; the checks
    // at the end read it again.
    const KvFitChipWire wire(QStringLiteral("w"), QStringLiteral("held[3].unit[1]"));
    const int capacity = KvFitChipLocation::memoCapacity;
    // The first index makes the texts distinct, so none of these calls repeats an earlier one.
    const auto text = [](int i) { return QStringLiteral("bound[%1].port[%2]").arg(i).arg(i % 8); };
    int largest = 0;
    // A quarter more texts than the capacity: the memo reaches its bound, starts again empty and
    // is partly refilled. That is why the largest count equals the capacity while the final one
    // lies below it.
    for (int i = 0; i < capacity + capacity / 4; ++i) {
        const KvFitChipLocation location = KvFitChipLocation::fromString(text(i));
        ASSERT_EQ(location.text, text(i));
        ASSERT_EQ(location.indices, (std::vector<std::int32_t> { i, i % 8 }));
        largest = std::max(largest, KvFitChipLocation::memoEntries());
    }
    EXPECT_EQ(largest, capacity);
    EXPECT_LT(KvFitChipLocation::memoEntries(), capacity);
    // Text 0 was dropped when the memo was emptied and has to be parsed afresh, while the last
    // ones were read after that.
    for (const int i : { 0, capacity - 1, capacity, capacity + 7 }) {
        const KvFitChipLocation again = KvFitChipLocation::fromString(text(i));
        EXPECT_EQ(again.names, (std::vector<QString> { QStringLiteral("bound"), QStringLiteral("port") }));
        EXPECT_EQ(again.indices, (std::vector<std::int32_t> { i, i % 8 }));
    }
    EXPECT_EQ(wire.location().text, QStringLiteral("held[3].unit[1]"));
    EXPECT_EQ(wire.location().names, (std::vector<QString> { QStringLiteral("held"), QStringLiteral("unit") }));
    EXPECT_EQ(wire.location().indices, (std::vector<std::int32_t> { 3, 1 }));
    // An empty text gives the wire an empty location, although parse refuses the same text.
    EXPECT_TRUE(KvFitChipWire(QStringLiteral("w"), QString()).location().names.empty());
}
