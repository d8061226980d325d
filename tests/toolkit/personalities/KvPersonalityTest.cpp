/*
 * Exercises personalities built from in-memory templates: their ids and names, value edits, lock
 * reason, design context, cloning and connections. Small builders make the parameter templates and
 * makeTemplate wraps them in a template info. A personality takes only the raw pointer of that
 * info, so the tests keep the info alive for as long as the personality. Where aliases, display
 * names or recorded calls matter, a fake design context is filled first and its ownership is then
 * passed to setDesignContext. The tables of edits and names build a new personality for each row,
 * so no value carries over.
 */
#include "toolkit/personalities/KvPersonality.h"

#include "KvPersonalitiesTestSupport.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamConstraintTemplateFixed.h"
#include "toolkit/personalities/KvParamMux.h"
#include "toolkit/personalities/KvParamTemplateBlock.h"
#include "toolkit/personalities/KvParamTemplateMux.h"
#include "toolkit/personalities/KvParamTemplateString.h"
#include "toolkit/personalities/KvPersonalityNames.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::parameters;
using namespace orvia::config_toolkit::personalities;
using fitter::fitlib::KvFitChipLocation;
using orvia::test::FakeDesignContext;
using orvia::test::FakeEvaluator;

namespace {

// The display name is derived from the id, so "SensorCount" shows as "Name of SensorCount"; the
// notice texts checked further down depend on that wording. The editable flag is passed as text,
// not as a bool.
std::unique_ptr<KvParamTemplate> stringParam(const char *id, const char *editable = "true",
                                             const char *defaultValue = "")
{
    return std::make_unique<KvParamTemplateString>(id, QStringLiteral("Name of %1").arg(id), "", "", defaultValue,
                                                   "true", editable, "false");
}

// Every arm is a copy of one arm template, so arms differ only by index. The count must not be
// negative, because the cast to std::size_t would turn -1 into an enormous vector size.
std::unique_ptr<KvParamTemplate> muxParam(const char *id, int arms)
{
    return std::make_unique<KvParamTemplateMux>(
        id, "Sensing", "", QStringList({ "cmod[0]" }),
        std::vector<KvParamMuxArmTemplate>(std::size_t(arms),
                                           KvParamMuxArmTemplate { "arm", "", "", "true", "false", "true" }),
        "", "false", validation::KvConstraintTemplateList());
}

// Builds a block parameter with a single constraint. The pattern is regular expression text, so
// brackets in a location must arrive escaped, and the id doubles as the second constructor
// argument.
std::unique_ptr<KvParamTemplate> blockParam(const char *id, const char *pattern)
{
    validation::KvConstraintTemplate::ParamTemplates params;
    // The lists are filled with push_back because their elements are unique_ptr, which an
    // initializer list could only copy.
    params.push_back(
        std::make_unique<validation::KvParamConstraintTemplateFixed>("clk", std::nullopt, "", "true", "on"));
    validation::KvConstraintTemplateList list;
    list.push_back(std::make_unique<validation::KvConstraintTemplate>(0, pattern, "true", std::move(params)));
    return std::make_unique<KvParamTemplateBlock>(id, id, "", "", "true", "false", ".*", "true", std::move(list));
}

// The version text must parse, since value() is taken without a check. Dependencies, rules and
// firmware are left empty, which the key test relies on when it expects no DRCs, includes or
// tools.
std::unique_ptr<KvPersonalityTemplateInfo> makeTemplate(const QString &id, const QString &version,
                                                        KvPersonalityTemplateInfo::ParamTemplates params)
{
    return std::make_unique<KvPersonalityTemplateInfo>(
        id, "Zedo", "zedo/zedo.kvpersonality", KvVersion::fromString(version).value(), "",
        std::unordered_map<QString, KvVersion>(), KvPersonalityDependencies(), std::unordered_map<QString, QString>(),
        std::move(params), std::vector<KvPersonalityDrc>(), KvPersonalityFirmware(), QFileInfo());
}

// The touch-sensing personality: counts, a name, a read-only clock, a duplicate id and a mux of two arms.
std::unique_ptr<KvPersonalityTemplateInfo> zedoTemplate(const QString &id = QStringLiteral("tvk52zedo"))
{
    KvPersonalityTemplateInfo::ParamTemplates params;
    params.push_back(stringParam("SensorCount", "true", "4"));
    params.push_back(stringParam("SensorName0"));
    params.push_back(stringParam("periClkFreq", "false", "48"));
    // Repeats the first id with another default and the opposite editable flag, so a test can tell
    // which of the two was kept: "4" and editable means the first, "9" and read-only the second.
    params.push_back(stringParam("SensorCount", "false", "9"));
    params.push_back(muxParam("sense", 2));
    return makeTemplate(id, "2.1", std::move(params));
}

// A design context that notes when it is deleted.
class NotedContext : public FakeDesignContext
{
public:
    explicit NotedContext(QStringList &deleted, const QString &name)
        : m_deleted(deleted)
        , m_name(name)
    {
    }
    // Runs when the owner deletes the context through its base pointer, so the order of names in
    // the list is the order of destruction.
    ~NotedContext() override { m_deleted << m_name; }

private:
    // Held by reference, so the list must outlive each context that writes to it; the test
    // declares it before the personality that owns the contexts.
    QStringList &m_deleted;
    QString m_name;
};

} // namespace

TEST(KvPersonalityTemplateInfo, KeyIsTheIdAndTheFullVersion)
{
    const struct
    {
        const char *version;
        const char *key;
    } cases[] = {
        { "2", "counter-2.0" }, { "2.1", "counter-2.1" }, { "2.1.3", "counter-2.1.3" }, { "1.0.0.7", "counter-1.0.0.7" }
    };
    for (const auto &c : cases) {
        const auto info = makeTemplate("counter", QString::fromUtf8(c.version), {});
        EXPECT_EQ(info->key(), QString::fromUtf8(c.key));
        EXPECT_TRUE(info->drcs().empty());
        EXPECT_TRUE(info->firmware().includes.empty() && info->firmware().tools.empty());
    }
}

TEST(KvPersonality, ParametersInTemplateOrderFirstIdWins)
{
    const auto info = zedoTemplate();
    const KvPersonality personality(info.get(), KvFitChipLocation("zedo[0].zedo[0]"));
    // The id joins the location and the template id with a colon, so two personalities from one
    // template differ by where they sit.
    EXPECT_EQ(personality.id(), QStringLiteral("zedo[0].zedo[0]:tvk52zedo"));
    EXPECT_EQ(personality.locationId(), QStringLiteral("zedo[0].zedo[0]"));
    // Five templates go in and four parameters come out: the second SensorCount is dropped and the
    // rest keep their template order.
    EXPECT_EQ(personality.paramIds(), QStringList({ "SensorCount", "SensorName0", "periClkFreq", "sense" }));
    EXPECT_EQ(personality.params().size(), 4u);
    EXPECT_EQ(personality.paramAt("SensorCount").value(), QStringLiteral("4"));
    EXPECT_TRUE(personality.paramAt("SensorCount").editable());
    // The two lookups treat an unknown id differently: param returns null for the caller to test,
    // while paramAt throws std::out_of_range.
    EXPECT_EQ(personality.param("missing"), nullptr);
    EXPECT_THROW(personality.paramAt("missing"), std::out_of_range);
    EXPECT_FALSE(personality.hasMissingTemplate());
}

TEST(KvPersonality, SetParamValueFindsParametersAndArms)
{
    // An id of the form "sense#MUX#1" addresses one arm of a mux, with indexes from 0 to arm count
    // minus 1, so index 2 is refused for two arms. Text that is no number, or no text, is reported
    // as index 0 and still refused rather than written to the first arm. A plain string parameter
    // addressed as a mux gives the same message as an unknown id.
    const struct
    {
        const char *id;
        const char *value;
        const char *message;
    } cases[] = {
        { "SensorCount", "6", "Success!" },
        { "SensorCount", "4", "Success!" },
        { "periClkFreq", "24", "Parameter 'periClkFreq' is readonly and cannot be modified" },
        { "nope", "1", "Unable to find parameter 'nope' in configuration 'Zedo (Touch, pad)'" },
        { "sense#MUX#0", "pin[1].pad[0]", "Success!" },
        { "sense#MUX#1", "", "Success!" },
        { "sense#MUX#2", "x", "Arm index 2 is greater than mux arm count 2" },
        { "sense#MUX#-1", "x", "Arm index -1 is greater than mux arm count 2" },
        { "sense#MUX#one", "x", "Arm index 0 is greater than mux arm count 2" },
        { "sense#MUX#", "x", "Arm index 0 is greater than mux arm count 2" },
        { "nope#MUX#0", "x", "Unable to find parameter 'nope' in configuration 'Zedo (Touch, pad)'" },
        { "SensorName0#MUX#0", "x", "Unable to find parameter 'SensorName0' in configuration 'Zedo (Touch, pad)'" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const auto info = zedoTemplate();
        KvPersonality personality(info.get(), KvFitChipLocation("zedo[0]"));
        auto context = std::make_unique<FakeDesignContext>();
        // The reference is taken before the move and stays valid after it, because moving a
        // unique_ptr hands over ownership without relocating the object.
        FakeDesignContext &design = *context;
        // Display name and aliases together give the "Zedo (Touch, pad)" that the error messages
        // are expected to quote.
        design.displayNames["zedo[0]"] = "Zedo";
        design.aliases["zedo[0]"] = QStringList({ "Touch", "pad" });
        personality.setDesignContext(std::move(context));
        // Attached after the context is set, so the count covers only what setParamValue emits.
        QSignalSpy modified(&personality, &KvPersonality::modified);
        const KvError result = personality.setParamValue(QString::fromUtf8(c.id), QString::fromUtf8(c.value));
        EXPECT_EQ(result.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(result.code, result.message() == "Success!" ? 0 : -1);
        // Only these two values differ from what the parameter already holds. Writing "4" over the
        // default "4", or an empty text to an arm that is still empty, succeeds without a signal,
        // and a refused edit emits none either.
        const bool changed = QString::fromUtf8(c.value) == "6" || QString::fromUtf8(c.value) == "pin[1].pad[0]";
        EXPECT_EQ(modified.count(), changed ? 1 : 0);
        if (QString::fromUtf8(c.id).startsWith("sense#MUX#0")) {
            // The context records an arm change with the mux id, the arm index and the new value,
            // and the filter leaves out its other calls.
            EXPECT_EQ(design.calls.filter("arm"), QStringList({ "arm sense 0 = pin[1].pad[0]" }));
        }
    }
}

TEST(KvPersonality, NamesForCodeAndNotices)
{
    // The identifier comes from the first alias alone, while the display name lists them all: "My
    // Sensor" and "x" give My_Sensor but "(My Sensor, x)". An alias that starts with a digit gets
    // a leading underscore, so "9 lives" becomes _9_lives.
    const struct
    {
        QStringList aliases;
        const char *identifier;
        const char *displayName;
    } cases[] = {
        { {}, "zedo_0", "Zedo block" },
        { { "My Sensor", "x" }, "My_Sensor", "Zedo block (My Sensor, x)" },
        { { "9 lives" }, "_9_lives", "Zedo block (9 lives)" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.identifier);
        const auto info = zedoTemplate();
        KvPersonality personality(info.get(), KvFitChipLocation("zedo[0]"));
        // Without a design context there are no aliases or display names to ask for, so both names
        // fall back to the location, cleaned up for the identifier and unchanged for the display
        // text.
        EXPECT_EQ(personality.identifierName(), QStringLiteral("zedo_0")) << "no aliases without a design";
        EXPECT_EQ(personality.locationDisplayName(), QStringLiteral("zedo[0]"));
        auto context = std::make_unique<FakeDesignContext>();
        context->displayNames["zedo[0]"] = "Zedo block";
        context->aliases["zedo[0]"] = c.aliases;
        personality.setDesignContext(std::move(context));
        // Unlike identifierName, the default name ignores aliases and stays tied to the location.
        EXPECT_EQ(personality.defaultName(), QStringLiteral("zedo_0"));
        EXPECT_EQ(personality.identifierName(), QString::fromUtf8(c.identifier));
        EXPECT_EQ(personality.locationDisplayName(), QString::fromUtf8(c.displayName));
        EXPECT_EQ(formatParamOwnerDisplay("Error", personality, personality.param("SensorCount")),
                  QStringLiteral("Error: %1 [Name of SensorCount]").arg(c.displayName));
        EXPECT_EQ(formatPersonalityOwnerDisplay("", personality, ""), QString::fromUtf8(c.displayName));
    }
}

TEST(KvPersonality, NoticeOwnerPathLeavesOutAnEmptyTemplateId)
{
    const auto named = zedoTemplate();
    EXPECT_EQ(KvPersonality(named.get(), KvFitChipLocation("zedo[0]")).noticeOwnerPath("dev"),
              QStringList({ "dev", "zedo[0]", "tvk52zedo" }));
    const auto unnamed = zedoTemplate(QString());
    EXPECT_EQ(KvPersonality(unnamed.get(), KvFitChipLocation("zedo[0]")).noticeOwnerPath("dev"),
              QStringList({ "dev", "zedo[0]" }));
    // Only the last part is dropped when empty; an empty middle part stays, so the result has two
    // entries and not one.
    EXPECT_EQ(makeNoticeOwnerPath("a", "", ""), QStringList({ "a", "" }));
}

TEST(KvPersonality, OwnerDisplayTexts)
{
    // An empty prefix takes its colon with it and an empty detail its brackets, so no stray
    // punctuation is left. The "100%" row checks that a percent sign in a name passes through
    // unchanged.
    const struct
    {
        const char *prefix, *name, *detail, *text;
    } cases[] = {
        { "Error", "Zedo", "Gain", "Error: Zedo [Gain]" },
        { "Error", "Zedo", "", "Error: Zedo" },
        { "", "Zedo", "Gain", "Zedo [Gain]" },
        { "", "Zedo", "", "Zedo" },
        { "", "100%", "", "100%" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatOwnerDisplay(c.prefix, c.name, c.detail), QString::fromUtf8(c.text)) << c.text;
}

TEST(KvPersonality, CleanIdentifiers)
{
    // Each run of other characters or underscores becomes one underscore, and none remains at
    // either end: in "zedo[0].zedo[0]" the pair "]." gives a single underscore and the final "]"
    // gives nothing. A leading digit is kept here, so the extra underscore seen in _9_lives is
    // added by identifierName.
    const struct
    {
        const char *text, *identifier;
    } cases[] = {
        { "zedo[0].zedo[0]", "zedo_0_zedo_0" },
        { "__a__b__", "a_b" },
        { "My  Sensor!", "My_Sensor" },
        { "9 lives", "9_lives" },
        { "", "" },
        { "___", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(toCleanIdentifier(QString::fromUtf8(c.text)), QString::fromUtf8(c.identifier)) << c.text;
}

TEST(KvPersonality, LockReasonAlwaysSignals)
{
    const auto info = zedoTemplate();
    KvPersonality personality(info.get(), KvFitChipLocation("zedo[0]"));
    QSignalSpy modified(&personality, &KvPersonality::modified);
    personality.setLockReason("Used by the tool");
    // Setting the same reason again still signals, unlike setParamValue, which stays silent when
    // the value does not change.
    personality.setLockReason("Used by the tool");
    EXPECT_EQ(personality.lockReason(), QStringLiteral("Used by the tool"));
    EXPECT_EQ(modified.count(), 2);
}

TEST(KvPersonality, DesignContextGoesToEveryParameterAndReplacesThePrevious)
{
    QStringList deleted;
    // Declared outside the inner block so that the template outlives the personality, whose
    // destruction is part of the test.
    const auto info = zedoTemplate();
    {
        KvPersonality personality(info.get(), KvFitChipLocation("zedo[0]"));
        EXPECT_EQ(personality.designContext(), nullptr);
        personality.setDesignContext(std::make_unique<NotedContext>(deleted, "first"));
        personality.setDesignContext(std::make_unique<NotedContext>(deleted, "second"));
        // The first context is deleted during the second call and not kept until the personality
        // goes away.
        EXPECT_EQ(deleted, QStringList({ "first" }));
        // Parameters must point at the new context as well; one still holding the first would
        // point at a deleted object.
        for (KvParam *param : personality.params())
            EXPECT_EQ(param->designContext(), personality.designContext()) << param->id().toStdString();
        ASSERT_EQ(personality.setParamValue("sense#MUX#1", "p[0]").code, 0);
        EXPECT_EQ(static_cast<FakeDesignContext *>(personality.designContext())->calls.filter("arm").size(), 1);
    }
    // Leaving the block destroys the personality and with it the context it owned, which adds the
    // second name.
    EXPECT_EQ(deleted, QStringList({ "first", "second" }));
}

TEST(KvPersonality, CloneCopiesEditableValues)
{
    const auto info = zedoTemplate();
    KvPersonality personality(info.get(), KvFitChipLocation("zedo[0]"));
    ASSERT_EQ(personality.setParamValue("SensorCount", "7").code, 0);
    ASSERT_EQ(personality.setParamValue("SensorName0", "Button").code, 0);
    // The clone carries over the edited values and shares the template pointer, so the template
    // must outlive both objects. It has no design context of its own until one is set.
    const std::unique_ptr<KvPersonality> copy = personality.clone();
    EXPECT_EQ(copy->id(), personality.id());
    EXPECT_EQ(copy->templateData(), info.get());
    EXPECT_EQ(copy->paramAt("SensorCount").value(), QStringLiteral("7"));
    EXPECT_EQ(copy->paramAt("SensorName0").value(), QStringLiteral("Button"));
    EXPECT_EQ(copy->paramAt("periClkFreq").value(), QStringLiteral("48"));
    EXPECT_EQ(copy->designContext(), nullptr);
}

TEST(KvPersonality, ConnectionsOfEveryParameterInOrder)
{
    KvPersonalityTemplateInfo::ParamTemplates params;
    // The templates are listed with "second" first, and the values are later set in the opposite
    // order, so the expected result can only come from template order.
    params.push_back(blockParam("second", "b\\[\\d\\]"));
    params.push_back(blockParam("first", "a\\[\\d\\]"));
    const auto info = makeTemplate("user", "1.0", std::move(params));
    KvPersonality personality(info.get(), KvFitChipLocation("u[0]"));
    auto context = std::make_unique<FakeDesignContext>();
    context->addPersonality("a[1]", "a1", "A");
    context->addPersonality("b[2]", "b2", "B");
    personality.setDesignContext(std::move(context));
    // The value is the personality's id, "a1", whereas the resulting constraint reports its
    // location, "a[1]".
    ASSERT_EQ(personality.setParamValue("first", "a1").code, 0);
    ASSERT_EQ(personality.setParamValue("second", "b2").code, 0);
    FakeEvaluator evaluator;
    // Each parameter is evaluated with the fake evaluator before the connections are read, and the
    // test stops at the first nonzero code.
    for (KvParam *param : personality.params())
        ASSERT_EQ(param->evaluate(evaluator.callback()).code, 0);
    QStringList locations;
    for (const auto &constraint : personality.connections())
        locations << constraint->location();
    EXPECT_EQ(locations, QStringList({ "b[2]", "a[1]" }));
}
