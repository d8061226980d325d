/*
 * Sends percent markers through file paths, signal and pin names, location texts and validator
 * messages, and checks that they come out unchanged. The documents lie in a temporary folder, some
 * of them below a folder whose own name holds "%1" and "%2", so that a marker in the path could
 * collide with the arguments that follow it. A table at the end checks how trigger names convert
 * to enumerators.
 */
#include "KvDeviceDbTestSupport.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/devicedb/KvHwClocks.h"
#include "toolkit/devicedb/KvHwPins.h"
#include "toolkit/devicedb/KvHwTriggers.h"
#include "toolkit/devicedb/KvXmlMessageHandler.h"
#include "toolkit/devicedb/KvXmlParseException.h"

#include <QSourceLocation>
#include <QUrl>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::korpa_arch;
using orvia::config_toolkit::fitter::fitlib::KvFitChipLocation;
using orvia::config_toolkit::xml_utils::KvXmlMessageHandler;
using orvia::config_toolkit::xml_utils::KvXmlParseException;

namespace {

// Makes handleMessage callable from the test, which has no validator to drive it.
class Handler : public KvXmlMessageHandler
{
public:
    using KvXmlMessageHandler::handleMessage;
};

} // namespace

// Paths, names and texts of a user's files may hold "%1" to "%4"; a message is filled in one pass, so such a
// text stays as written instead of taking a later argument's place.
TEST(KvMessagePlaceholders, TextsHoldingMarkersStayAsWritten)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a%1b%2"));
    const QString versionTwo
        = orvia::test::writeText(dir, QStringLiteral("a%1b%2/p.kvdata"), QStringLiteral("<Pins xml_version=\"2\"/>"));
    const auto failed = readHwPins(versionTwo, false);
    // The document is 23 characters long, so column 23 is the end of its only tag.
    EXPECT_EQ(failed.message(), folder + QStringLiteral("/p.kvdata(1,23): Unsupported version 2"));

    // Two roots with the same signal and wire make the reader fail; wire 5 becomes the index in
    // "c%2[5]".
    const QString duplicate = orvia::test::writeText(
        dir, QStringLiteral("a%1b%2/c.kvdata"),
        QStringLiteral("<ClockLayout xml_version=\"1\"><Roots><Root signal=\"c%2\" wire=\"5\"/>"
                       "<Root signal=\"c%2\" wire=\"5\"/></Roots></ClockLayout>"));
    EXPECT_TRUE(readHwClocks(duplicate, false).message().endsWith(QStringLiteral("): Duplicate root clock c%2[5]")))
        << readHwClocks(duplicate, false).message().toStdString();

    const QString pinsPath
        = orvia::test::writeText(dir, QStringLiteral("pins.kvdata"),
                                 QStringLiteral("<Pins xml_version=\"1\"><Packages><Package name=\"Q\" layout=\"GRID\">"
                                                "<Pin name=\"P%2.03\"/></Package></Packages></Pins>"));
    const auto pins = readHwPins(pinsPath, false);
    ASSERT_TRUE(pins.isSuccess()) << pins.message().toStdString();
    // The digits after the dot become the index, read as a number: "03" gives 3.
    EXPECT_EQ(pins.value()->packages.at(QStringLiteral("Q")).pins.at(0).name, QStringLiteral("P%2[3]"));

    EXPECT_STREQ(KvXmlParseException(QStringLiteral("f%1%2.xml"), 3, 7, QStringLiteral("bad %3")).what(),
                 "f%1%2.xml(3,7): bad %3");

    const KvFitChipLocation top(QStringLiteral("p%2"), 0);
    EXPECT_EQ(top.text, QStringLiteral("p%2[0]"));
    // The child's text is appended to its parent's after a dot, so markers from both meet in one
    // result.
    EXPECT_EQ(KvFitChipLocation(QStringLiteral("c%1%3"), 4, top).text, QStringLiteral("p%2[0].c%1%3[4]"));

    Handler handler;
    const QUrl uri = QUrl::fromLocalFile(folder);
    // The expected text is built from the same uri.toString(), because a URL may write a percent
    // sign differently from the path.
    handler.handleMessage(QtWarningMsg, QStringLiteral("value %1 is wrong"), QUrl(), QSourceLocation(uri, 2, 9));
    EXPECT_EQ(handler.result().message(),
              QStringLiteral("In file ") + uri.toString() + QStringLiteral(", line 2, column 9: value %1 is wrong"));
}

TEST(KvHwTriggers, NamesOfTheTypes)
{
    // In the expected columns -1 stands for an empty optional, so a text converts in at most one
    // of the two functions. Case matters: "BOTH" is a trigger type, "both" is neither.
    const struct
    {
        const char *text;
        int group;
        int trigger;
    } cases[] = {
        { "MUX", MUX, -1 },     { "ONE_TO_ONE", ONE_TO_ONE, -1 },
        { "OTHER", OTHER, -1 }, { "EDGE", -1, EDGE },
        { "LEVEL", -1, LEVEL }, { "BOTH", -1, BOTH },
        { "both", -1, -1 },     { "", -1, -1 },
        { "mux", -1, -1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto group = hwTriggerGroupTypeFromString(QString::fromUtf8(c.text));
        const auto trigger = hwTriggerTypeFromString(QString::fromUtf8(c.text));
        EXPECT_EQ(group ? int(*group) : -1, c.group);
        EXPECT_EQ(trigger ? int(*trigger) : -1, c.trigger);
    }
}
