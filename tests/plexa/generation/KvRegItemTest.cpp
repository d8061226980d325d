/*
 * Checks the tree of registers, arrays, groups and lists that describes a C structure: its offsets
 * and padding, its HTML rows and initialiser text, and the exchange of values with byte images and
 * properties. Each test gives a factory function to Struct, which runs it while being constructed,
 * so the tree is complete once the constructor returns. StructList repeats one factory for several
 * elements. Absolute offsets are set afterwards, through setBaseOffset on the root.
 */
#include "plexa/generation/KvDefineWriter.h"
#include "plexa/generation/KvRegArray.h"
#include "plexa/generation/KvRegGroupList.h"
#include "plexa/generation/KvRegister.h"
#include "plexa/model/KvPropertyInt.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace orvia::plexa;
using orvia::plexa::common::KvPropertyInt;

namespace {

// A structure made of the items the factory adds.
class Struct : public KvRegGroup
{
public:
    Struct(const QString &name, std::function<void(Struct &)> factory)
        : KvRegGroup(nullptr)
        , m_factory(std::move(factory))
    {
        this->name = name;
        // Called in this constructor's body because createItems is virtual and uses m_factory: in
        // the base constructor the override would not be reached yet, and the member would not
        // exist.
        build();
    }
    // Returns the new register so that a test can keep it or change its flags. Without a property
    // its initial value is 0, as the initialiser text below shows.
    KvRegister *reg(int byteSize, const char *name, KvPropertyInt *property = nullptr)
    {
        return addRegister(property, byteSize, name);
    }

protected:
    void createItems() override { m_factory(*this); }

private:
    std::function<void(Struct &)> m_factory;
};

class StructList : public KvRegGroupList<Struct *>
{
public:
    StructList(const QString &name, int count, std::function<void(Struct &)> factory)
        : KvRegGroupList(nullptr)
        , m_count(count)
        , m_factory(std::move(factory))
    {
        this->name = name;
        build();
    }

protected:
    void createItems() override
    {
        // Elements have no name of their own: rows show them by index, as in list[1], and
        // initialisers as bare braces. Each runs the same factory, so all have the same layout.
        for (int i = 0; i < m_count; ++i)
            addElement(new Struct(QString(), m_factory));
    }

private:
    int m_count;
    std::function<void(Struct &)> m_factory;
};

// Collects offsets within the group, in the order of its children, and not absolute ones.
std::vector<quint64> offsetsOf(const KvRegGroup &group)
{
    std::vector<quint64> offsets;
    for (const auto &child : group.children())
        offsets.push_back(child->relativeOffset);
    return offsets;
}

} // namespace

TEST(KvRegItem, LaysOutStructuresAsACompilerDoes)
{
    // Members are aligned to their own width and the size is rounded up to the widest one. For {
    // 1, 2, 1 } the short skips byte 1 and lands at 2, the last byte is at 4, and the end at 5
    // becomes a size of 6. An empty structure has size 0 and alignment 1.
    const struct
    {
        const char *name;
        std::vector<int> widths;
        std::vector<quint64> offsets;
        quint64 size;
        int alignment;
    } cases[] = {
        { "byte then word", { 1, 4 }, { 0, 4 }, 8, 4 },
        { "three bytes", { 1, 1, 1 }, { 0, 1, 2 }, 3, 1 },
        { "short after byte", { 1, 2, 1 }, { 0, 2, 4 }, 6, 2 },
        { "ends at 39", { 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 1 }, { 0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 38 }, 40, 4 },
        { "empty", {}, {}, 0, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Struct s(QStringLiteral("s"), [&c](Struct &g) {
            for (int width : c.widths)
                g.reg(width, "m");
        });
        EXPECT_EQ(offsetsOf(s), c.offsets);
        EXPECT_EQ(s.size, c.size);
        EXPECT_EQ(s.alignment(), c.alignment);
    }
}

TEST(KvRegItem, RejectsOtherWidths)
{
    // The widths used elsewhere in these tests are 1, 2 and 4. Zero, a width that is no power of
    // two and one above four bytes must throw, both for a register and for an alignment.
    for (int width : { 0, 3, 8 }) {
        SCOPED_TRACE(width);
        EXPECT_THROW(KvRegister(nullptr, width, QStringLiteral("r")), std::runtime_error);
        EXPECT_THROW(KvRegItem::alignUp(5, width), std::runtime_error);
    }
    // Bits are rounded up to whole bytes: 9 bits need 2.
    EXPECT_EQ(KvRegItem::byteCount(9), 2u);
    EXPECT_EQ(KvRegItem::byteCount(8), 1u);
}

TEST(KvRegItem, NestedGroupsArraysAndListsGetAbsoluteOffsetsAndFullNames)
{
    // Declared before the tree, whose items keep pointers to it, so it is destroyed after them.
    // Its value 32 is what the idacMod entries print below.
    KvPropertyInt idac(QStringLiteral("IDAC"), QStringLiteral("IDAC"), 32, nullptr);
    Struct root(QStringLiteral("kv_plexa_tuner"), [&idac](Struct &g) {
        g.reg(1, "first");
        g.addItem(new StructList(QStringLiteral("list"), 2, [&idac](Struct &e) {
            e.reg(2, "a");
            e.addItem(new KvRegArray(nullptr, { &idac, &idac, &idac }, 1, QStringLiteral("idacMod")));
            e.reg(4, "b");
        }));
    });
    root.setBaseOffset(0);
    // Elements: a at 0, idacMod at 2..4, b at 8: size 12, alignment 4; the list starts at 4.
    EXPECT_EQ(root.size, 28u);

    KvDefineWriter rows(1000);
    root.writeHtmlRows(rows, QString());
    const QString html = rows.text();
    // The offset 20 is 4 for the start of the list, 12 for the element before, 2 for idacMod and 2
    // for its third entry.
    EXPECT_TRUE(html.contains(
        QStringLiteral("<tr><td>uint8_t</td><td>kv_plexa_tuner.list[1].idacMod[2]</td><td>1</td><td>20</td>"
                       "<td>RO</td><td>Y</td></tr>")))
        << html.toStdString();
    EXPECT_TRUE(html.startsWith(
        QStringLiteral("<tr><td>uint8_t</td><td>kv_plexa_tuner.first</td><td>1</td><td>0</td><td>RO</td>")));
    EXPECT_FALSE(html.contains(QLatin1Char('\n')));

    KvDefineWriter initializer(1000);
    // The 4 is the indentation of the outermost members; each nested level adds four more spaces.
    // Padding bytes do not appear.
    root.writeMemberInitializers(initializer, 4);
    EXPECT_EQ(initializer.text().toStdString(),
              "    .first = 0u,\n"
              "    .list = {\n"
              "        {\n"
              "            .a = 0u,\n"
              "            .idacMod = { 32u, 32u, 32u, },\n"
              "            .b = 0u,\n"
              "        },\n"
              "        {\n"
              "            .a = 0u,\n"
              "            .idacMod = { 32u, 32u, 32u, },\n"
              "            .b = 0u,\n"
              "        },\n"
              "    },\n");
}

TEST(KvRegItem, ExchangesValuesWithImagesAndProperties)
{
    KvPropertyInt wide(QStringLiteral("W"), QStringLiteral("W"), 0x11223344u, nullptr);
    KvPropertyInt fixed(QStringLiteral("F"), QStringLiteral("F"), 7u, nullptr);
    // Done before the tree is built; the register bound to this property then reports no host
    // access.
    fixed.setEditable(false);
    KvRegister *w = nullptr;
    KvRegister *f = nullptr;
    Struct s(QStringLiteral("s"), [&](Struct &g) {
        f = g.reg(1, "f", &fixed);
        w = g.reg(4, "w", &wide);
    });
    EXPECT_EQ(w->hostAccess, 1);
    EXPECT_EQ(f->hostAccess, 0);

    // The filler 0xEE shows which bytes are written: the padding at 1 to 3 must keep it, and the
    // word at 4 to 7 is stored low byte first.
    std::vector<quint8> image(8, 0xEE);
    s.writeBytes(image.data(), 0, s.size);
    EXPECT_EQ(image, (std::vector<quint8> { 7, 0xEE, 0xEE, 0xEE, 0x44, 0x33, 0x22, 0x11 }));
    // The position is an index into the buffer and not the register's own offset, so this word
    // goes to byte 0. With room for two bytes only its low half, 0x44 and 0x33, is written.
    EXPECT_EQ(w->writeBytes(image.data(), 0, 2), 2u);
    EXPECT_EQ(image[0], 0x44);

    const std::vector<quint8> reading { 9, 0, 0, 0, 0x01, 0x02, 0x03, 0x04 };
    s.readBytes(reading.data(), 0, s.size);
    EXPECT_EQ(w->value, 0x04030201u);
    // A length above the register's width is cut to 4. With length 0 nothing is read, and the
    // value becomes 0 instead of keeping the earlier one.
    EXPECT_EQ(w->readBytes(reading.data(), 4, 100), 4u);
    EXPECT_EQ(w->readBytes(reading.data(), 4, 0), 0u);
    EXPECT_EQ(w->value, 0u);
    w->value = 5;

    // With false, only the property of the register without host access is updated, even though it
    // is not editable; the writable one keeps its value. With true the writable one follows too.
    s.pushToProperty(false);
    EXPECT_EQ(wide.get(), 0x11223344u);
    EXPECT_EQ(fixed.get(), 9u);
    s.pushToProperty(true);
    EXPECT_EQ(wide.get(), 5u);
}

TEST(KvRegItem, MarksTheBytesTheHostMayWrite)
{
    KvPropertyInt a(QStringLiteral("A"), QStringLiteral("A"), 1u, nullptr);
    KvPropertyInt b(QStringLiteral("B"), QStringLiteral("B"), 2u, nullptr);
    Struct s(QStringLiteral("s"), [&](Struct &g) {
        g.reg(2, "a", &a)->resetRequired = false;
        g.reg(2, "b", &b);
    });
    s.setBaseOffset(0);
    std::vector<int> access;
    // With false, registers that require a reset are left at 0. With true they are marked as well,
    // and the result tells that such a register was among them.
    EXPECT_FALSE(s.computeAccessMap(false, access, {}));
    EXPECT_EQ(access, (std::vector<int> { 1, 1, 0, 0 }));
    EXPECT_TRUE(s.computeAccessMap(true, access, {}));
    EXPECT_EQ(access, (std::vector<int> { 1, 1, 1, 1 }));

    // An image that already holds the values leaves the map alone.
    std::vector<int> untouched { 7, 7, 7, 7 };
    EXPECT_FALSE(s.computeAccessMap(true, untouched, { 1, 0, 2, 0 }));
    EXPECT_EQ(untouched, (std::vector<int> { 7, 7, 7, 7 }));
    std::vector<int> changed { 7, 7, 7, 7 };
    // Only the low byte of b differs, 3 against 2, yet both of its bytes are marked, since a
    // register is written whole. The bytes of a keep their 7.
    EXPECT_TRUE(s.computeAccessMap(true, changed, { 1, 0, 3, 0 }));
    EXPECT_EQ(changed, (std::vector<int> { 7, 7, 1, 1 }));
}
