/*
 * Drives parameters through their life: built from a template, evaluated through a callback, then
 * stored to, set or validated. FakeEvaluator answers expressions from a table and logs the order
 * in which they are asked, which several tests compare exactly, and FakeDesignContext counts
 * change notifications. The first tests cover behaviour shared by the parameter kinds, using
 * mainly string parameters, and the later ones cover number parsing, rounding and limits of range
 * parameters. A parameter refers back to its template, so each test keeps the template in a local
 * declared before the parameter.
 */
#include "KvPersonalitiesTestSupport.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamBool.h"
#include "toolkit/personalities/KvParamCustom.h"
#include "toolkit/personalities/KvParamDoc.h"
#include "toolkit/personalities/KvParamRange.h"
#include "toolkit/personalities/KvParamString.h"
#include "toolkit/personalities/KvParamTemplateBlock.h"
#include "toolkit/personalities/KvParamTemplateChoice.h"
#include "toolkit/personalities/KvParamTemplateMux.h"
#include "toolkit/personalities/KvParamTemplateSignal.h"

#include <QSignalSpy>

#include <cmath>
#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::parameters;
using namespace orvia::config_toolkit::personalities;
using orvia::test::expr;
using orvia::test::FakeDesignContext;
using orvia::test::FakeEvaluator;

namespace {

// The defaults describe a visible, editable parameter with literal texts and an empty default
// value. A test overrides just the fields it studies, so anything left alone is never asked of the
// evaluator.
struct Texts
{
    QString name = QStringLiteral("Name");
    QString group = QStringLiteral("Group");
    QString description = QStringLiteral("Desc");
    QString defaultValue;
    QString visible = QStringLiteral("true");
    QString editable = QStringLiteral("true");
    QString inSummary = QStringLiteral("false");
};

// The fixed id "p" is the one quoted in the read-only messages that tests below compare.
KvParamTemplateString stringTemplate(const Texts &t)
{
    return KvParamTemplateString(QStringLiteral("p"), t.name, t.group, t.description, t.defaultValue, t.visible,
                                 t.editable, t.inSummary);
}

// The id "r" and the name "Rate" both matter to the validation test: an issue carries the id,
// while its range message quotes the name.
KvParamTemplateRange rangeTemplate(const QString &minimum, const QString &maximum, const QString &resolution,
                                   const QString &defaultValue = QString())
{
    return KvParamTemplateRange(QStringLiteral("r"), QStringLiteral("Rate"), QString(), QString(), defaultValue,
                                QStringLiteral("true"), QStringLiteral("true"), QStringLiteral("false"), minimum,
                                maximum, resolution);
}

} // namespace

TEST(KvParam, KindNumbersOfParametersAndTemplates)
{
    // The position in this vector is the expected kind number, from 0 for string to 8 for block.
    // Reordering the insertions, or adding a kind anywhere but at its own number, breaks the loop
    // below.
    std::vector<std::unique_ptr<KvParamTemplate>> templates;
    templates.push_back(std::make_unique<KvParamTemplateString>("s", "", "", "", "", "", "", ""));
    templates.push_back(std::make_unique<KvParamTemplateBool>("b", "", "", "", "", "", "", ""));
    templates.push_back(std::make_unique<KvParamTemplateChoice>("c", "", "", "", "", "", "", "", false,
                                                                std::vector<KvParamTemplateChoiceEntry>()));
    templates.push_back(
        std::make_unique<KvParamTemplateCustom>("u", "", "", "", "", "", "", "", "", "", QStringList()));
    templates.push_back(std::make_unique<KvParamTemplateDoc>("d", "", "", "", "", "", "", ""));
    templates.push_back(std::make_unique<KvParamTemplateMux>("m", "", "", QStringList(),
                                                             std::vector<KvParamMuxArmTemplate>(), "", "false",
                                                             validation::KvConstraintTemplateList()));
    templates.push_back(std::make_unique<KvParamTemplateRange>("r", "", "", "", "", "", "", "", "0", "1", "1"));
    templates.push_back(std::make_unique<KvParamTemplateSignal>("x[0]", "", "", "", "", "", true, "", "", "", false,
                                                                validation::KvConstraintTemplateList()));
    templates.push_back(std::make_unique<KvParamTemplateBlock>("k", "", "", "", "", "", "", "",
                                                               validation::KvConstraintTemplateList()));
    for (int kind = 0; kind < int(templates.size()); ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(templates[std::size_t(kind)]->kind(), kind);
        EXPECT_EQ(templates[std::size_t(kind)]->createParam()->kind(), kind);
        // Compares addresses, not contents: a created parameter must point at the very template
        // that made it, so the template has to outlive it.
        EXPECT_EQ(templates[std::size_t(kind)]->createParam()->paramTemplate(), templates[std::size_t(kind)].get());
    }
}

TEST(KvParam, ExpressionsAreTextsHoldingBackQuoteDollarBrace)
{
    // What counts is the unbroken run of back quote, dollar and brace, anywhere in the text. It
    // needs no closing part, so "`${" alone qualifies, while a space inside the run or a missing
    // back quote makes the text a literal.
    const struct
    {
        const char *text;
        bool expression;
    } cases[] = {
        { "`${a}`", true },  { "x `${a}` y", true }, { "`${", true },   { "${a}", false },
        { "`$ {a}", false }, { "", false },          { "true", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(KvParam::isExpression(QString::fromUtf8(c.text)), c.expression) << c.text;
}

TEST(KvParam, LiteralAttributesAtOnceExpressionsPendingUntilEvaluated)
{
    Texts texts;
    texts.name = expr("n");
    texts.group = expr("g");
    texts.description = expr("d");
    texts.visible = expr("v");
    texts.editable = expr("e");
    texts.inSummary = expr("s");
    const KvParamTemplateString paramTemplate = stringTemplate(texts);
    KvParamString param(paramTemplate);
    // Before evaluation a pending text reads as empty and a pending flag as false, with editable
    // as the exception.
    EXPECT_EQ(param.name(), QString());
    EXPECT_EQ(param.group(), QString());
    EXPECT_FALSE(param.visible());
    EXPECT_TRUE(param.editable()) << "an editable expression is editable until evaluated";
    EXPECT_FALSE(param.inSummary());

    FakeEvaluator evaluator;
    evaluator.values = { { expr("n"), "Gain" }, { expr("g"), "Analog" }, { expr("d"), "About" },
                         { expr("v"), "true" }, { expr("e"), "false" },  { expr("s"), "TRUE" } };
    EXPECT_EQ(param.evaluate(evaluator.callback()).code, 0);
    // The order is part of the contract. The default value is an empty literal here, so it causes
    // no seventh question.
    EXPECT_EQ(evaluator.asked, QStringList({ expr("n"), expr("g"), expr("d"), expr("v"), expr("e"), expr("s") }));
    EXPECT_EQ(param.name(), QStringLiteral("Gain"));
    EXPECT_EQ(param.group(), QStringLiteral("Analog"));
    EXPECT_EQ(param.description(), QStringLiteral("About"));
    EXPECT_TRUE(param.visible());
    EXPECT_FALSE(param.editable());
    EXPECT_TRUE(param.inSummary());

    Texts literal;
    literal.visible = QStringLiteral("TRUE");
    literal.editable = QStringLiteral("yes");
    literal.inSummary = QStringLiteral("1");
    const KvParamTemplateString literalTemplate = stringTemplate(literal);
    // No evaluate call follows, because literals must take effect in the constructor. "TRUE"
    // counts as true, whereas "yes" and "1" count as false.
    const KvParamString plain(literalTemplate);
    EXPECT_EQ(plain.name(), QStringLiteral("Name"));
    EXPECT_TRUE(plain.visible());
    EXPECT_FALSE(plain.editable()) << "only \"true\" in any case is true";
    EXPECT_FALSE(plain.inSummary());
}

TEST(KvParam, EvaluationStopsAtTheFirstFailureAndKeepsFields)
{
    Texts texts;
    texts.name = expr("n");
    texts.group = expr("g");
    texts.description = expr("d");
    const KvParamTemplateString paramTemplate = stringTemplate(texts);
    KvParamString param(paramTemplate);
    FakeEvaluator evaluator;
    // The third text has a value on purpose: an empty description at the end then proves that
    // evaluation stopped at the second text, not that the lookup failed.
    evaluator.values = { { expr("n"), "first" }, { expr("d"), "third" } };
    evaluator.errors = { { expr("g"), "no such g" } };
    const KvError result = param.evaluate(evaluator.callback());
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message(), QStringLiteral("no such g"));
    EXPECT_EQ(evaluator.asked, QStringList({ expr("n"), expr("g") }));
    // There is no rollback. The name evaluated before the failure keeps its new value, and the
    // fields from the failing one onwards keep what they had.
    EXPECT_EQ(param.name(), QStringLiteral("first"));
    EXPECT_EQ(param.group(), QString());
    EXPECT_EQ(param.description(), QString());
}

TEST(KvParam, DefaultValueFollowsItsExpressionUntilAValueIsStored)
{
    Texts literal;
    literal.defaultValue = QStringLiteral("abc");
    const KvParamTemplateString literalTemplate = stringTemplate(literal);
    KvParamString fixed(literalTemplate);
    EXPECT_EQ(fixed.value(), QStringLiteral("abc"));
    // A literal default is readable through value() without marking the value as set. An evaluated
    // default does mark it, as the loop below expects, so valueSet() does not tell whether a user
    // chose the value.
    EXPECT_FALSE(fixed.valueSet());

    const struct
    {
        const char *editable;
        bool followsAfterSet;
    } cases[] = { { "true", false }, { "false", true } };
    // Both rows evaluate to "one", store "mine" and evaluate again to "two". The editable
    // parameter keeps "mine"; the read-only one goes back to following its default and ends at
    // "two".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.editable);
        Texts texts;
        texts.defaultValue = expr("def");
        texts.editable = QString::fromUtf8(c.editable);
        const KvParamTemplateString paramTemplate = stringTemplate(texts);
        KvParamString param(paramTemplate);
        EXPECT_EQ(param.value(), QString());
        FakeEvaluator evaluator;
        evaluator.values = { { expr("def"), "one" } };
        ASSERT_EQ(param.evaluate(evaluator.callback()).code, 0);
        EXPECT_EQ(param.value(), QStringLiteral("one"));
        EXPECT_TRUE(param.valueSet());
        // storeValue is used because setValue would refuse a different value on the read-only row.
        param.storeValue(QStringLiteral("mine"));
        evaluator.values = { { expr("def"), "two" } };
        ASSERT_EQ(param.evaluate(evaluator.callback()).code, 0);
        EXPECT_EQ(param.value(), c.followsAfterSet ? QStringLiteral("two") : QStringLiteral("mine"));
    }
}

TEST(KvParam, SetValueStoresSignalsAndNotifiesOnlyWhenEditableAndChanged)
{
    // An unchanged value succeeds even on a read-only parameter, so the comparison with the
    // current value decides before the read-only check. Just the first row, a real change on an
    // editable parameter, may notify.
    const struct
    {
        const char *editable;
        const char *current;
        const char *value;
        int code;
        const char *message;
        const char *stored;
        int notified;
    } cases[] = {
        { "true", "a", "b", 0, "Success!", "b", 1 },
        { "true", "a", "a", 0, "Success!", "a", 0 },
        { "false", "a", "a", 0, "Success!", "a", 0 },
        { "false", "a", "b", -1, "Parameter 'p' is readonly and cannot be modified", "a", 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.editable) + " " + c.value);
        Texts texts;
        texts.editable = QString::fromUtf8(c.editable);
        texts.defaultValue = QString::fromUtf8(c.current);
        const KvParamTemplateString paramTemplate = stringTemplate(texts);
        KvParamString param(paramTemplate);
        FakeDesignContext context;
        param.setDesignContext(&context);
        // The spy has to be connected before setValue, since it counts emissions from then on. The
        // signal and the context callback are separate routes, and both must fire exactly once for
        // a change and not at all otherwise.
        QSignalSpy modified(&param, &KvParam::modified);
        const KvError result = param.setValue(QString::fromUtf8(c.value));
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(param.value(), QString::fromUtf8(c.stored));
        EXPECT_EQ(modified.count(), c.notified);
        EXPECT_EQ(context.changes, c.notified);
    }
}

TEST(KvParam, SetValueReportsReadOnlyWhenTheNotificationTakesEditingAway)
{
    Texts texts;
    texts.editable = expr("e");
    const KvParamTemplateString paramTemplate = stringTemplate(texts);
    KvParamString param(paramTemplate);
    FakeDesignContext context;
    FakeEvaluator evaluator;
    evaluator.values = { { expr("e"), "false" } };
    // This runs inside setValue, from the context's change notification. The parameter starts
    // editable because its expression is pending, so "kept" is stored first; the nested evaluation
    // then turns editable to false, and setValue checks again before it returns. The caller
    // therefore gets an error although the new value stays.
    context.onParamChanged = [&] { param.evaluate(evaluator.callback()); };
    param.setDesignContext(&context);
    const KvError result = param.setValue(QStringLiteral("kept"));
    EXPECT_EQ(result.message(), QStringLiteral("Parameter 'p' is readonly and cannot be modified"));
    EXPECT_EQ(param.value(), QStringLiteral("kept"));
}

TEST(KvParam, CustomArgumentsEvaluateFirstLastArgumentFirst)
{
    const KvParamTemplateCustom paramTemplate("c", expr("name"), "", "", "", "true", "true", "false", expr("path"),
                                              expr("modal"), QStringList({ "lit", expr("x"), expr("y") }));
    KvParamCustom param(paramTemplate);
    // The list has its full length from the start: literal arguments are in place and pending ones
    // hold an empty text, so positions do not shift during evaluation.
    EXPECT_EQ(param.arguments(), QStringList({ "lit", "", "" }));
    FakeEvaluator evaluator;
    evaluator.values = { { expr("name"), "N" },
                         { expr("path"), "/bin/tool" },
                         { expr("modal"), "true" },
                         { expr("x"), "xv" },
                         { expr("y"), "yv" } };
    ASSERT_EQ(param.evaluate(evaluator.callback()).code, 0);
    // Arguments are asked from last to first, ahead of the common attributes, and the custom
    // kind's own path and modal flag come at the end. The results still land at their original
    // positions, as the next check shows.
    EXPECT_EQ(evaluator.asked, QStringList({ expr("y"), expr("x"), expr("name"), expr("path"), expr("modal") }));
    EXPECT_EQ(param.arguments(), QStringList({ "lit", "xv", "yv" }));
    EXPECT_EQ(param.path(), QStringLiteral("/bin/tool"));
    EXPECT_TRUE(param.modal());
}

TEST(KvParam, DocumentationIsNeverEditable)
{
    const KvParamTemplateDoc paramTemplate("d", "Doc", "", "", "", "true", "false", expr("link"));
    KvParamDoc param(paramTemplate);
    // The constructor takes no editable text: the "true" and "false" passed above are the visible
    // and in-summary texts. The kind supplies "false" itself, and the parameter follows it.
    EXPECT_EQ(paramTemplate.editable(), QStringLiteral("false"));
    EXPECT_FALSE(param.editable());
    FakeEvaluator evaluator;
    evaluator.values = { { expr("link"), "https://example.org/doc" } };
    ASSERT_EQ(param.evaluate(evaluator.callback()).code, 0);
    EXPECT_EQ(param.linkText(), QStringLiteral("https://example.org/doc"));
}

TEST(KvParamRange, ParsesNumbers)
{
    // Prefixes choose the base: "0x" and "#" mean hexadecimal, and a leading zero means octal, so
    // "010" is 8 and "08" fails because 8 is no octal digit. The "#" is rewritten to "0x" before
    // parsing, which is why the error for "#zz" quotes '0xzz'. Rows with an error do not use their
    // value column.
    const struct
    {
        const char *text;
        double value;
        const char *error;
    } cases[] = {
        { "8", 8, nullptr },
        { "0.8", 0.8, nullptr },
        { "0x10", 16, nullptr },
        { "#1F", 31, nullptr },
        { "010", 8, nullptr },
        { "-3", -3, nullptr },
        { "2.5e1", 25, nullptr },
        { "0", 0, nullptr },
        { "08", 0, "'08' is not a valid number." },
        { "abc", 0, "'abc' is not a valid number." },
        { "#zz", 0, "'0xzz' is not a valid number." },
        { "", 0, "Parameter value must not be empty." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = KvParamRange::parseNumber(QString::fromUtf8(c.text));
        if (c.error) {
            EXPECT_EQ(result.code, -1);
            EXPECT_EQ(result.message(), QString::fromUtf8(c.error));
        } else {
            // The assertion stops the test here on failure, so value() is not read from a result
            // that holds an error.
            ASSERT_EQ(result.code, 0) << result.message().toStdString();
            EXPECT_DOUBLE_EQ(result.value(), c.value);
        }
    }
}

TEST(KvParamRange, DecimalsFollowTheResolution)
{
    // A literal resolution counts the decimals as written, so "0.500" gives 3. An evaluated one
    // arrives as a number without its spelling, and its magnitude decides: 0.25 gives 1 and 0.001
    // gives 3. Zero and negative results give 0. In rows with an evaluated text, the first column
    // is just a label for the trace.
    const struct
    {
        const char *resolution;
        const char *evaluated;
        int decimals;
    } cases[] = {
        { "0.05", nullptr, 2 }, { "1", nullptr, 0 }, { "10", nullptr, 0 }, { "0.500", nullptr, 3 }, { "r", "0.25", 1 },
        { "r", "2", 0 },        { "r", "0.001", 3 }, { "r", "0", 0 },      { "r", "-1", 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.resolution) + (c.evaluated ? c.evaluated : ""));
        const QString resolution = c.evaluated ? expr("r") : QString::fromUtf8(c.resolution);
        const KvParamTemplateRange paramTemplate = rangeTemplate("0", "100", resolution);
        KvParamRange param(paramTemplate);
        if (c.evaluated) {
            FakeEvaluator evaluator;
            evaluator.values = { { expr("r"), QString::fromUtf8(c.evaluated) } };
            ASSERT_EQ(param.evaluate(evaluator.callback()).code, 0);
        }
        EXPECT_EQ(param.decimals(), c.decimals);
    }
}

TEST(KvParamRange, StoresValuesRoundedToTheResolution)
{
    // Rounding picks the nearest multiple: 2.7 / 0.5 = 5.4 becomes 5 steps, stored as "2.5", and
    // 2.8 / 0.5 = 5.6 becomes 6 steps, stored as "3.0". Hexadecimal spelling survives while the
    // value is already a multiple; 0x11 is 17, which at resolution 2 moves to 18 and is written in
    // decimal. Text that does not parse is stored as given, and so is the octal "010". A
    // resolution of zero or below turns rounding off, yet "#1F" still becomes "0x1F".
    const struct
    {
        const char *resolution;
        const char *text;
        const char *stored;
    } cases[] = {
        { "1", "#1F", "0x1F" }, { "1", "0x10", "0x10" }, { "0.5", "2.7", "2.5" }, { "0.5", "2.8", "3.0" },
        { "1", "7.6", "8" },    { "0.01", "1", "1.00" }, { "1", "abc", "abc" },   { "1", "08", "08" },
        { "1", "010", "010" },  { "2", "0x11", "18" },   { "0", "2.7", "2.7" },   { "-1", "2.7", "2.7" },
        { "0", "#1F", "0x1F" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.resolution) + " " + c.text);
        const KvParamTemplateRange paramTemplate = rangeTemplate("0", "100", QString::fromUtf8(c.resolution));
        KvParamRange param(paramTemplate);
        param.storeValue(QString::fromUtf8(c.text));
        EXPECT_EQ(param.value(), QString::fromUtf8(c.stored));
        EXPECT_TRUE(param.valueSet());
    }
}

TEST(KvParamRange, StoresUnroundedWhenAnEvaluatedResolutionIsNotUsable)
{
    for (const char *resolution : { "0", "-0.5", "inf", "nan" }) {
        SCOPED_TRACE(resolution);
        const KvParamTemplateRange paramTemplate = rangeTemplate("0", "100", expr("r"));
        KvParamRange param(paramTemplate);
        FakeEvaluator evaluator;
        evaluator.values = { { expr("r"), QString::fromUtf8(resolution) } };
        ASSERT_EQ(param.evaluate(evaluator.callback()).code, 0);
        param.storeValue(QStringLiteral("2.7"));
        EXPECT_EQ(param.value(), QStringLiteral("2.7"));
    }
}

TEST(KvParamRange, ChecksTheRangeWithinATolerance)
{
    // The limits are 1 and 10, and the rows agree with a tolerance of a tenth of the resolution.
    // At 0.01 that is 0.001, so 10.0005 passes and 10.002 fails; at 1 it is 0.1, so 0.95 passes
    // and 0.85 fails. The message prints the limits with the resolution's decimals but the value
    // as entered.
    const struct
    {
        const char *resolution;
        const char *value;
        const char *error;
    } cases[] = {
        { "0.01", "10.0005", nullptr },
        { "0.01", "10.002", "'10.002' is not within the legal range of [1.00-10.00] for parameter 'Rate'" },
        { "1", "10.05", nullptr },
        { "1", "10.2", "'10.2' is not within the legal range of [1-10] for parameter 'Rate'" },
        { "1", "0.95", nullptr },
        { "1", "0.85", "'0.85' is not within the legal range of [1-10] for parameter 'Rate'" },
        { "1", "#A", nullptr },
        { "1", "abc", "'abc' is not a valid number." },
        { "1", "", "Parameter value must not be empty." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.resolution) + " " + c.value);
        const KvParamTemplateRange paramTemplate = rangeTemplate("1", "10", QString::fromUtf8(c.resolution));
        KvParamRange param(paramTemplate);
        // The qualified call bypasses the range kind's own storeValue. With rounding, 10.002 at
        // resolution 0.01 would become 10.00 and the check under test would never see it.
        param.KvParam::storeValue(QString::fromUtf8(c.value));
        const std::vector<KvParamIssue> issues = param.validate();
        if (!c.error) {
            // GoogleTest evaluates the streamed text just when the expectation fails, so front()
            // is not called on an empty vector.
            EXPECT_TRUE(issues.empty()) << issues.front().message.toStdString();
            continue;
        }
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_EQ(issues[0].code, -1);
        EXPECT_EQ(issues[0].message, QString::fromUtf8(c.error));
        EXPECT_EQ(issues[0].paramId, QStringLiteral("r"));
    }
}

TEST(KvParamRange, EvaluatesResolutionBeforeTheDefault)
{
    const KvParamTemplateRange paramTemplate = rangeTemplate(expr("lo"), expr("hi"), expr("res"), expr("def"));
    KvParamRange param(paramTemplate);
    FakeEvaluator evaluator;
    evaluator.values = { { expr("lo"), "1" }, { expr("hi"), "9" }, { expr("res"), "0.5" }, { expr("def"), "2.7" } };
    ASSERT_EQ(param.evaluate(evaluator.callback()).code, 0);
    // The resolution must be known before the default arrives, because an evaluated default is
    // rounded like a stored value: 2.7 at 0.5 becomes "2.5". The maximum is asked before the
    // minimum.
    EXPECT_EQ(evaluator.asked, QStringList({ expr("res"), expr("hi"), expr("lo"), expr("def") }));
    EXPECT_EQ(param.value(), QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(param.minimum(), 1);
    EXPECT_DOUBLE_EQ(param.maximum(), 9);
}
