/*
 * Checks the limits on how many elements of a kind a design file may hold, from where they come
 * (defaults and settings) to where they act (opening and saving). A test puts limits in force
 * through ScopedDesignFileLimits, in some cases after limitsWithSetting has read them from a
 * temporary setting, then builds a file or a design at the limit and one element past it. The
 * limits in force are state outside the tests, so they must be put back afterwards. The open must
 * fail with exactly the text that overLimitMessage builds.
 */
#include "toolkit/projmgmt/KvDesignFileLimits.h"

#include "base/KvSettingsStore.h"
#include "toolkit/projmgmt/KvDesignFile.h"
#include "toolkit/projmgmt/KvDesignFileElementConfigurators.h"
#include "toolkit/projmgmt/KvDesignFileElementDevice_v2.h"
#include "toolkit/projmgmt/KvDesignFileElementDevices.h"
#include "toolkit/projmgmt/KvDesignFileElementPersonalities.h"

#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/projmgmt/KvDesignFileTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::projmgmt;
using orvia::test::DesignEnvironment;
using orvia::test::readFile;
using orvia::test::writeFile;

namespace {

// Puts limits in force for one test and restores the previous ones.
class ScopedDesignFileLimits
{
public:
    // The member initializer runs before the body, so the previous limits are copied before
    // setCurrent replaces them. Nested objects therefore restore in the right order when they are
    // destroyed in reverse.
    explicit ScopedDesignFileLimits(const KvDesignFileLimits &limits)
        : m_saved(KvDesignFileLimits::current())
    {
        KvDesignFileLimits::setCurrent(limits);
    }
    ~ScopedDesignFileLimits() { KvDesignFileLimits::setCurrent(m_saved); }
    // A copy would restore the saved limits a second time, possibly while another test's limits
    // are in force.
    ScopedDesignFileLimits(const ScopedDesignFileLimits &) = delete;
    ScopedDesignFileLimits &operator=(const ScopedDesignFileLimits &) = delete;

private:
    // Held by value, so the setCurrent call in the constructor cannot change what is restored.
    KvDesignFileLimits m_saved;
};

// The limits the settings give with one setting of the group "KvDesignFile" at the value; the setting is removed
// again.
KvDesignFileLimits limitsWithSetting(const char *key, int value)
{
    // The setting is gone again before the function returns; the lowered limit lives on only in
    // the returned copy, which takes effect once the caller hands it to ScopedDesignFileLimits.
    const QString setting = QStringLiteral("KvDesignFile/") + QString::fromUtf8(key);
    openSettingsStore()->setValue(setting, value);
    const KvDesignFileLimits limits = KvDesignFileLimits::fromSettings();
    openSettingsStore()->remove(setting);
    return limits;
}

// n repetitions of a pattern whose "%1" becomes the repetition's number.
QByteArray repeated(const char *pattern, int n)
{
    // The numbers start at 0, so a Block pattern with location b[%1] and n = 2 gives blocks at
    // b[0] and b[1]. Without %1 the copies are identical, and n = 0 gives an empty text.
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += QByteArray(pattern).replace("%1", QByteArray::number(i));
    return out;
}

// Wraps the parts in a version 12 file with exactly one Device. That is why the case for
// maxDevices builds its own text, and why tests that lower another limit can use this one without
// touching the number of devices.
QByteArray design(const QByteArray &blocks, const QByteArray &netlist, const QByteArray &configurators = {})
{
    return "<?xml version=\"1.0\"?>\n<Design version=\"12\"><Devices><Device mpn=\"A\"><BlockConfig>" + blocks
        + "</BlockConfig><Netlist>" + netlist + "</Netlist></Device></Devices><ConfiguratorData>" + configurators
        + "</ConfiguratorData></Design>\n";
}

// A file of one kind's elements, n of them, and the setting that bounds them.
struct KindCase
{
    // The key serves twice: as the setting's name within the group and as the name expected in the
    // message.
    const char *key;
    // The word or words the message puts before "elements", such as "Port and Arm" where two
    // element names share one limit.
    const char *label;
    // Must return a complete file in which exactly n elements count towards the limit, since the
    // tests ask for the limit and for one more.
    std::function<QByteArray(int n)> file;
};

// The Block entry has to stay first, because the test of the defaults takes its generator from
// kKinds[0]. maxParameters and maxPorts appear twice each: one limit covers parameters of
// personalities and of configurators, the other covers Port and Arm.
const KindCase kKinds[] = {
    { "maxBlocks", "Block", [](int n) { return design(repeated("<Block location=\"b[%1]\"/>", n), {}); } },
    { "maxDevices", "Device",
      [](int n) {
          return "<?xml version=\"1.0\"?>\n<Design version=\"12\"><Devices>" + repeated("<Device mpn=\"A%1\"/>", n)
              + "</Devices></Design>\n";
      } },
    { "maxPersonalities", "Personality",
      [](int n) {
          // The personalities all sit in a single Block, with different templates, so that their
          // number grows while the number of blocks stays at one.
          return design("<Block location=\"z[0]\">" + repeated("<Personality template=\"t%1\" version=\"1\"/>", n)
                            + "</Block>",
                        {});
      } },
    { "maxParameters", "Param",
      [](int n) {
          return design("<Block location=\"z[0]\"><Personality template=\"t\" version=\"1\">"
                            + repeated("<Param id=\"p%1\" value=\"1\"/>", n) + "</Personality></Block>",
                        {});
      } },
    { "maxParameters", "Param",
      [](int n) {
          return design({}, {},
                        "<ConfiguratorSettings name=\"c\"><Params>"
                            + repeated("<Param name=\"p%1\" value=\"1\" type=\"int\"/>", n)
                            + "</Params></ConfiguratorSettings>");
      } },
    { "maxNets", "Net", [](int n) { return design({}, repeated("<Net><Port name=\"a[%1].p[0]\"/></Net>", n)); } },
    { "maxPorts", "Port and Arm",
      [](int n) { return design({}, "<Net>" + repeated("<Port name=\"a[%1].p[0]\"/>", n) + "</Net>"); } },
    { "maxPorts", "Port and Arm",
      [](int n) {
          // This case uses the version 10 layout, where Device and Netlist stand directly below
          // the root and the arms carry locations. It shows that the older layout is counted as
          // well.
          return "<?xml version=\"1.0\"?>\n<Design version=\"10\"><Device mpn=\"A\"/><Netlist><Mux name=\"z[0]:p:m\">"
              + repeated("<Arm location=\"a[%1].p[0]\"/>", n) + "</Mux></Netlist></Design>\n";
      } },
    { "maxMuxes", "Mux",
      [](int n) { return design({}, repeated("<Mux name=\"m%1\" location=\"z[0]\"><Arm/></Mux>", n)); } },
    // Every element counts towards the whole: the file's other elements are the root and its Devices.
    { "maxElements", "XML",
      [](int n) {
          // Five elements are fixed: Design, Devices, Device, BlockConfig and Block. With n - 5
          // aliases the whole is n, so n = 6 gives one Alias, and n must not be below 5.
          return "<?xml version=\"1.0\"?>\n<Design version=\"12\"><Devices><Device mpn=\"A\"><BlockConfig>"
                 "<Block location=\"a[0]\">"
              + repeated("<Alias value=\"a%1\"/>", n - 5) + "</Block></BlockConfig></Device></Devices></Design>\n";
      } },
};

QString overLimitMessage(const QString &path, qint64 limit, const char *label, const char *key)
{
    // The four texts go into one arg call, which replaces the markers in a single pass; a marker
    // inside the path is then not filled by a later argument.
    return QStringLiteral("%1: The design file holds more than %2 %3 elements, the limit set by \"KvDesignFile/%4\".")
        .arg(path, QString::number(limit), QString::fromUtf8(label), QString::fromUtf8(key));
}

} // namespace

// Each kind's limit, lowered through its setting: a file at the limit opens, one element more fails before anything
// is built, naming the file, the element and the setting. The other kinds keep their defaults.
TEST(KvDesignFileLimits, EachKindFailsJustPastItsLimit)
{
    // Five is the least that works for the maxElements case, whose file already has five elements
    // before any Alias is added.
    const int limit = 5;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const KindCase &kind : kKinds) {
        SCOPED_TRACE(kind.key);
        // Declared inside the loop, so the previous limits are back before the next kind lowers
        // its own.
        ScopedDesignFileLimits scoped(limitsWithSetting(kind.key, limit));

        const QString path = dir.filePath(QStringLiteral("%1%2.orvia").arg(QString::fromUtf8(kind.key)).arg(limit));
        writeFile(path, kind.file(limit));
        DesignEnvironment atLimit;
        const auto opened = openDesignFile(QFileInfo(path), atLimit.environment);
        EXPECT_TRUE(opened.isSuccess()) << opened.message().toStdString();

        // The same path is written again with six elements, so the two opens differ only in that
        // one element.
        writeFile(path, kind.file(limit + 1));
        DesignEnvironment over;
        const auto refused = openDesignFile(QFileInfo(path), over.environment);
        ASSERT_TRUE(refused.isFailure());
        EXPECT_FALSE(refused.hasValue());
        // The message names the limit, 5, and not the number of elements that the file holds.
        EXPECT_EQ(refused.message(), overLimitMessage(QFileInfo(path).absoluteFilePath(), limit, kind.label, kind.key));
    }
}

// At the defaults a real design is far below every limit, and a file past one fails all the same.
TEST(KvDesignFileLimits, DefaultsHoldTheExamplesAndStopAFloodOfBlocks)
{
    // Default limits are put in force explicitly, so the outcome does not depend on limits that
    // were in force before.
    const KvDesignFileLimits defaults;
    ScopedDesignFileLimits scoped(defaults);
    for (const char *example : { "touch.orvia", "touch-board.orvia", "two-devices.orvia", "touch-v10.orvia" }) {
        SCOPED_TRACE(example);
        DesignEnvironment environment;
        const auto opened
            = openDesignFile(QFileInfo(orvia::test::exampleDesign(QString::fromUtf8(example))), environment.environment);
        EXPECT_TRUE(opened.isSuccess()) << opened.message().toStdString();
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blocks.orvia"));
    // The generator takes an int while the limit is a wider number, hence the cast; the default
    // has to stay within the int range for this line to hold.
    writeFile(path, kKinds[0].file(int(defaults.maxBlocks) + 1));
    DesignEnvironment environment;
    const auto refused = openDesignFile(QFileInfo(path), environment.environment);
    EXPECT_EQ(refused.message(), overLimitMessage(QFileInfo(path).absoluteFilePath(), defaults.maxBlocks, "Block",
                                                  "maxBlocks"));
}

// A setting that is missing, not a number or not positive keeps the default.
TEST(KvDesignFileLimits, SettingsReplaceOnlyWithPositiveNumbers)
{
    const KvDesignFileLimits defaults;
    // 123456789012 does not fit in 32 bits, so the second case shows that the setting is read as a
    // 64-bit number. Zero, a negative number, a word and an empty text fall back to the default.
    const struct
    {
        const char *value;
        qint64 expected;
    } cases[] = {
        { "7", 7 },
        { "123456789012", 123456789012 },
        { "0", defaults.maxNets },
        { "-3", defaults.maxNets },
        { "many", defaults.maxNets },
        { "", defaults.maxNets },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // Each case overwrites the same setting as text, so a single removal after the loop is
        // enough.
        openSettingsStore()->setValue(QStringLiteral("KvDesignFile/maxNets"), QString::fromUtf8(c.value));
        const KvDesignFileLimits limits = KvDesignFileLimits::fromSettings();
        EXPECT_EQ(limits.maxNets, c.expected);
        // A limit whose setting was not touched must not move when its neighbour changes.
        EXPECT_EQ(limits.maxBlocks, defaults.maxBlocks);
    }
    openSettingsStore()->remove(QStringLiteral("KvDesignFile/maxNets"));
}

// The count reads the elements as the XML reader finds them, whatever the bytes look like: Blocks in another encoding
// or under a prefix count, markup inside a comment does not, and a file that is not well formed is counted up to its
// fault only.
TEST(KvDesignFileLimits, CountsWhatTheReaderFinds)
{
    // With a limit of 3 the four generated blocks are just one too many, so a count that misses
    // even one of them lets the file pass.
    const int limit = 3;
    KvDesignFileLimits limits;
    limits.maxBlocks = limit;
    ScopedDesignFileLimits scoped(limits);
    const QByteArray blocks = repeated("<Block location=\"b[%1]\"/>", limit + 1);
    const QByteArray utf8Over = design(blocks, {});
    // The two bytes are the mark of little-endian UTF-16. Each character is then followed by a
    // zero byte, which is a correct conversion only because the text is plain ASCII; a search for
    // the bytes of an element name would find nothing in it.
    QByteArray utf16Over("\xFF\xFE");
    for (const char c : utf8Over)
        utf16Over += QByteArray(1, c) + QByteArray(1, '\0');
    // Only the declaration changes. The content is ASCII, whose bytes are the same in ISO-8859-1.
    QByteArray latin1Over = utf8Over;
    latin1Over.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    // The last three cases hold more than three Block texts but fewer elements: none in the
    // comment, one beside the CDATA section, and one before the malformed tag that stops the
    // count.
    const struct
    {
        const char *name;
        QByteArray file;
        bool overLimit;
    } cases[] = {
        { "plain", utf8Over, true },
        { "utf-8 declared",
          QByteArray(utf8Over).replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding='utf-8'?>"), true },
        { "utf-8 and standalone declared",
          QByteArray(utf8Over).replace("<?xml version=\"1.0\"?>",
                                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"),
          true },
        { "byte order mark", "\xEF\xBB\xBF" + utf8Over, true },
        { "utf-16", utf16Over, true },
        { "latin-1 declared", latin1Over, true },
        { "prefixed", design(repeated("<k:Block xmlns:k=\"urn:k\" location=\"b[%1]\"/>", limit + 1), {}), true },
        { "in a comment", design("<!--" + blocks + "-->", {}), false },
        { "in a CDATA section", design("<Block location=\"b[0]\"><![CDATA[" + blocks + "]]></Block>", {}), false },
        { "after a fault", design("<Block location=\"b[0]\"/><Block =/>" + blocks, {}), false },
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("counted.orvia"));
    const QString overLimit = overLimitMessage(QFileInfo(path).absoluteFilePath(), limit, "Block", "maxBlocks");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.file);
        DesignEnvironment environment;
        const auto opened = openDesignFile(QFileInfo(path), environment.environment);
        // Compares with the exact limit message, not just with failure, because the case with the
        // fault also fails to open, for a different reason.
        EXPECT_EQ(opened.isFailure() && opened.message() == overLimit, c.overLimit) << opened.message().toStdString();
    }
}

// A save that the next open would refuse fails before the file is replaced, naming the setting; one element fewer
// saves and opens again.
TEST(KvDesignFileLimits, ASaveThatTheNextOpenWouldRefuseFails)
{
    const int limit = 3;
    const struct
    {
        const char *key;
        const char *label;
        // Adds the n-th element of the kind to the design.
        std::function<void(KvDesignFile &, int n)> add;
    } cases[] = {
        { "maxBlocks", "Block",
          [](KvDesignFile &design, int n) {
              // Aliases at a location not used before give the saved file one more Block, so each
              // n has to be a new number.
              design.devices()->deviceList()[0]->blockConfig()->setAliases(QStringLiteral("b[%1]").arg(n),
                                                                             { QStringLiteral("a%1").arg(n) });
          } },
        { "maxParameters", "Param",
          [](KvDesignFile &design, int n) {
              design.configurators()->setParam(QStringLiteral("c"), QStringLiteral("p%1").arg(n), QStringLiteral("1"),
                                               QStringLiteral("int"));
          } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QStringLiteral("KvDesignFile/") + QString::fromUtf8(c.key);
        ScopedDesignFileLimits scoped(limitsWithSetting(c.key, limit));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("board.orvia"));
        DesignEnvironment environment;
        KvDesignFile design(QFileInfo(path), { QStringLiteral("A") }, environment.environment);
        // Adds elements 0, 1 and 2, which is exactly the limit of 3, so this save has to succeed.
        for (int n = 0; n < limit; ++n)
            c.add(design, n);
        ASSERT_TRUE(design.save().isSuccess());
        const QByteArray atLimit = readFile(path);

        // Element number 3 is the fourth of its kind and takes the design past the limit.
        c.add(design, limit);
        const KvError saved = design.save();
        EXPECT_EQ(saved.message(),
                  QStringLiteral("Error saving file (%1): The design would hold more than %2 %3 elements, more than a "
                                 "design file may hold to be opened again (setting \"%4\"); the file was not changed.")
                      .arg(QFileInfo(path).absoluteFilePath(), QString::number(limit), QString::fromUtf8(c.label),
                           key));
        EXPECT_EQ(readFile(path), atLimit);
        // The refused change stays in memory, so it can still be undone or saved under a higher
        // limit.
        EXPECT_TRUE(design.isModified());
        // The file is opened under the same lowered limit, which shows that the version left on
        // disk is still one that opens.
        DesignEnvironment reopening;
        EXPECT_TRUE(openDesignFile(QFileInfo(path), reopening.environment).isSuccess());
    }

    // A new design of more devices than the limit is not written at all.
    KvDesignFileLimits fewDevices;
    fewDevices.maxDevices = limit;
    ScopedDesignFileLimits scoped(fewDevices);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.orvia"));
    DesignEnvironment environment;
    // The parentheses select the vector constructor with a count and a value: four devices, all
    // with the name A. Here the very first save is refused, so there is no older file to keep.
    KvDesignFile design(QFileInfo(path), std::vector<QString>(limit + 1, QStringLiteral("A")), environment.environment);
    EXPECT_TRUE(design.save().message().contains(QStringLiteral("(setting \"KvDesignFile/maxDevices\")")));
    EXPECT_FALSE(QFileInfo::exists(path));
}
