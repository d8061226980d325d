/*
 * Holds the two ways of evaluating an expression against each other: walking the syntax tree, and
 * running the program the evaluator makes from it. Both must give the same item and ask the
 * context for the same names in the same order, which is why paired contexts record their lookups.
 * Further tests cover which parts are computed ahead, cached handles, use from several threads,
 * and the expansion of markers inside a longer text. They share the single evaluator instance, so
 * types and cached texts from one test remain for the next.
 */
#include "KvExprTestSupport.h"
#include "toolkit/expressions/KvExprProgram.h"

#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

using namespace orvia::test;

namespace {

// Everything a caller could tell apart: kind, type, the variant's own type and the text.
QString exactly(const KvExprItem &item)
{
    // An item without a value has a variant with no type name, and building a string from the null
    // pointer would blur it with an empty name.
    const char *variantType = item.value().typeName();
    // Passing the four strings in one call fills the places in a single pass, so a percent sign
    // and digit inside the item's text is not taken for another place. The int64 value 2 reads
    // "INT64 int64 qlonglong 2".
    return QStringLiteral("%1 %2 %3 %4")
        .arg(kindText(item.kind()), item.type()->name(), QString::fromLatin1(variantType ? variantType : "none"),
             item.text());
}

// The tree's own evaluation, with a thrown failure as the evaluator reports it.
QString treeResult(IKvExprContext &context, const QString &expression)
{
    // Covers parsing as well as evaluation, since both can throw.
    try {
        const KvExprAstNodePtr tree = KvExprEval::instance().parseExpression(expression);
        return exactly(tree->evaluate(context, exprTypes()));
    } catch (const std::exception &exception) {
        // Wrapped in the error type to look exactly like the item evaluateExpression returns;
        // otherwise each failing expression would count as a difference.
        return exactly(KvExprItem(exprTypes().errorType(), QString::fromUtf8(exception.what())));
    }
}

// Identifiers of every kind, plain numbers and numbers held in other forms.
void defineIdentifiers(KvExprRecordingContext &context)
{
    const KvExprTypeMgr &types = exprTypes();
    // In textInt, textFloat and doubleBool the variant holds another type than the item's kind
    // announces, and texts such as "-0", "010" and " 7 " look like numbers without being in plain
    // decimal form. They push the operators off any short path for ordinary numbers. Assigning the
    // whole map drops identifiers set earlier.
    context.identifiers = {
        { QStringLiteral("i"), KvExprItem(types.int64Type(), qlonglong(7)) },
        { QStringLiteral("j"), KvExprItem(types.int64Type(), qlonglong(-3)) },
        { QStringLiteral("zero"), KvExprItem(types.int64Type(), qlonglong(0)) },
        { QStringLiteral("minInt"), KvExprItem(types.int64Type(), std::numeric_limits<qlonglong>::min()) },
        { QStringLiteral("u"), KvExprItem(types.uint64Type(), qulonglong(5)) },
        { QStringLiteral("bigU"), KvExprItem(types.uint64Type(), std::numeric_limits<qulonglong>::max()) },
        { QStringLiteral("f"), KvExprItem(types.floatType(), 2.5) },
        { QStringLiteral("tiny"), KvExprItem(types.floatType(), 1e-9) },
        { QStringLiteral("nan"), KvExprItem(types.floatType(), std::numeric_limits<double>::quiet_NaN()) },
        { QStringLiteral("yes"), KvExprItem(types.boolType(), true) },
        { QStringLiteral("no"), KvExprItem(types.boolType(), false) },
        { QStringLiteral("s"), KvExprItem(types.stringType(), QStringLiteral("abc")) },
        { QStringLiteral("n"), KvExprItem(types.stringType(), QStringLiteral("12")) },
        { QStringLiteral("t"), KvExprItem(types.stringType(), QStringLiteral("1.5")) },
        { QStringLiteral("empty"), KvExprItem(types.stringType(), QString()) },
        { QStringLiteral("negZero"), KvExprItem(types.stringType(), QStringLiteral("-0")) },
        { QStringLiteral("wide"), KvExprItem(types.stringType(), QStringLiteral("-123456789012345678")) },
        { QStringLiteral("octal"), KvExprItem(types.stringType(), QStringLiteral("010")) },
        { QStringLiteral("spaced"), KvExprItem(types.stringType(), QStringLiteral(" 7 ")) },
        { QStringLiteral("textInt"), KvExprItem(types.int64Type(), QStringLiteral("40")) },
        { QStringLiteral("textFloat"), KvExprItem(types.floatType(), QStringLiteral("0.5")) },
        { QStringLiteral("doubleBool"), KvExprItem(types.boolType(), 0.25) },
        { QStringLiteral("err"), KvExprItem(types.errorType(), QStringLiteral("broken")) },
    };
}

// No results are listed because the tree supplies them, so a new row needs only its text. Names
// have to come from defineIdentifiers unless the row is meant to meet an undefined one.
const char *const comparedExpressions[] = {
    // arithmetic over every pair of plain kinds, and numbers held in other forms
    "i + j", "i - u", "u + u", "u - bigU", "bigU + u", "i * f", "f - u", "yes + yes", "no - i", "i + n", "n * t",
    "textInt + 2", "textFloat * 4", "doubleBool + 1", "s + 1", "i + s", "minInt - 1", "bigU * bigU",
    // texts of numbers: plain decimal ones, and ones that only the full readings take
    "negZero + 1", "negZero && yes", "negZero || no", "!negZero", "negZero ? 1 : 2", "-negZero", "~negZero",
    "negZero . 1", "negZero == 0", "negZero eq \"0\"", "wide * 2", "wide / 7", "wide % 0", "wide - u", "u - wide",
    "wide < f", "f + wide", "wide & 255", "wide >> 3", "1 << n", "n << 1", "negZero << 1", "octal + 1",
    "octal && yes", "spaced * 2", "spaced . \"x\"", "n / 0", "n % 5", "n | bigU", "cast(string, n) + n",
    "-n * -negZero", "n ? wide : octal", "first(n) + 1",
    // division and remainder, by zero and at the overflowing quotient
    "i / j", "i % j", "-7 / 2", "-7 % 2", "u / u", "bigU % 7u", "i / zero", "-i / zero", "zero / zero", "i % zero",
    "u / 0u", "u % 0u", "f / 0", "f % 0.0", "5.5 % 2", "minInt / -1", "minInt % -1", "7 / 0", "0 / 0",
    // comparisons, NaN included
    "i == 7", "i != 7.0", "u < i", "j > u", "f <= 2.5", "nan == nan", "nan != nan", "nan < 1", "bigU > u",
    "n == 12", "s == s", "yes >= no", "t < 2",
    // bitwise operators and shifts
    "i & j", "u | u", "bigU ^ u", "i & f", "f | 1", "~i", "~u", "~f", "~yes", "1 << 62", "1 << 63", "1 << 64",
    "1 << -1", "-8 >> 1", "j >> 1", "bigU >> 63", "u << 2", "yes << 2", "n << 1", "f << 1", "1 << f", "i << yes",
    "i << u", "1 << 2.0",
    // logic, short-circuit and the raw truth of texts
    "yes && no", "i && f", "tiny && yes", "tiny || no", "s && yes", "empty || yes", "n && i", "!i", "!tiny", "!s",
    "!empty", "j && yes", "!j", "j || no", "!bigU", "no && undefinedName", "yes || undefinedName", "yes && undefinedName", "nan && yes",
    "false && (1 << 64)", "true || (1 << 64)", "true && (1 << 64)", "0 || 0.0",
    // unary minus of every kind
    "-i", "-u", "-f", "-yes", "-n", "-t", "-s", "-minInt", "-(1 << 64)",
    // ternaries: constant and variable conditions, texts, errors
    "true ? 1 : undefinedName", "false ? undefinedName : 2", "\"abc\" ? 1 : 2", "\"\" ? 1 : 2", "0.0 ? 1 : 2",
    "1e-9 ? 1 : 2", "i ? i : j", "j ? 1 : 2", "tiny ? 1 : 2", "s ? 1 : 2", "undefinedName ? 1 : 2", "err ? 1 : 2",
    "(1 << 64) ? 1 : 2", "i > 3 ? \"big\" : \"small\"",
    // casts, known and unknown
    "cast(int64, \"12\")", "cast(float, i)", "cast(uint64, -1)", "cast(bool, 0.5)", "cast(string, f)",
    "cast(nosuchtype, 1)", "cast(nosuchtype, undefinedName)", "cast(Int64, 1)", "cast(error, 1)",
    "cast(int64, err)",
    // strings
    "s . i", "1 . 2", "\"a\" . 1.5", "s eq \"abc\"", "\"B\" lt \"a\"", "f ne \"2.5\"", "yes eq \"true\"",
    // literals that failed their conversion, functions, errors travelling up
    "0x1ffffffffffffffffff", "0x1ffffffffffffffffff + 1", "f(1, i + 1)", "g()", "nosuchfunction(1)",
    "f(undefinedName, g())", "sqrt(16) + abs(-2.5)", "sqrt(i) + abs(-j)", "min(3, 5.5)", "toHex(255)",
    "sqrt(1, 2)", "err + 1", "1 + err", "i + undefinedName", "(1 + 2) * 3 - 8 / 4",
    "i + 2 - j + 4 - 5 + i + 2 - 1 + 1 << 2 == 12 || no",
    // built-in functions of values of every form, and their failures
    "sqrt(u)", "abs(j)", "abs(minInt)", "abs(bigU)", "floor(f)", "ceil(yes)", "log(zero)", "log10(no)", "exp(nan)",
    "sqrt(n)", "abs(t)", "abs(negZero)", "floor(textInt)", "ceil(textFloat)", "sqrt(doubleBool)", "abs(s)",
    "abs(err)", "abs(undefinedName)", "exp()", "floor(1.5, 2)", "pow(i, u)", "max(u, j)", "toHex(u)", "PI * i",
    "E - f", "toUpper(s)", "toLower(n)", "padLeft(i, 4, \"0\")", "padRight(s, 2, \"\")",
    "formatFrequency(i * 1000, 1)",
    // runs of operators down the left side: constant starts, failures part way, names after a failure
    "1 + 2 + 3 + i", "1 + 2 + i * 3 - j + 4", "1 / 0 + i + 1", "i + err - 1 + undefinedName",
    "i - undefinedName + otherUndefinedName - 1", "s . i . \"x\" . f . n", "i * u - f / 2 % 3 + bigU",
    "(1 << 64) - i + 1", "i << 2 >> 1 << 3", "i == 7 != no == yes", "n + t - wide + negZero",
};

} // namespace

// The tree is the reference. A difference in the asked names matters as much as one in the value,
// since a lookup the tree would not make could raise an error or cost the context work.
TEST(KvExprProgram, GivesWhatTheTreeGivesAndAsksTheSame)
{
    for (const char *text : comparedExpressions) {
        SCOPED_TRACE(text);
        const QString expression = QString::fromUtf8(text);
        // Separate chains keep the two lists of asked names apart.
        KvExprTestChain byTree;
        KvExprTestChain byProgram;
        defineIdentifiers(byTree.recording);
        defineIdentifiers(byProgram.recording);
        const QString expected = treeResult(byTree.chain, expression);
        // Twice, so that a part computed when the text was first met shows its value again.
        EXPECT_EQ(exactly(evaluateExpression(byProgram.chain, expression)), expected);
        // The second run finds the expression already known to the evaluator, which must not
        // change kind, type or text.
        EXPECT_EQ(exactly(evaluateExpression(byProgram.chain, expression)), expected);
        // Two evaluations have to ask for everything twice: a value looked up in the first run may
        // not be reused in the second.
        EXPECT_EQ(byProgram.recording.asked, byTree.recording.asked + byTree.recording.asked);
    }
}

// A constant part may be computed ahead only if it asks the context nothing and does not fail. An
// unused branch does not count, so "true ? 1 : x" is constant and "true ? x : 1" is not.
TEST(KvExprProgram, ComputesOnceOnlyWhatNeedsNoContextAndSucceeds)
{
    const struct
    {
        const char *text;
        // False for sqrt(16) too, although its argument is constant: functions are asked of the
        // context, which may answer differently each time.
        bool constant;
    } cases[] = {
        { "(1 + 2) * 3 - 8 / 4", true },
        { "\"a\" . 1.5 . true", true },
        { "true ? 1 : x", true },
        { "false ? x : 2 * 3", true },
        { "false && x", true },
        { "true || f()", true },
        { "cast(float, 1) + 1", true },
        { "x + 1", false },
        { "true && x", false },
        { "true ? x : 1", false },
        { "sqrt(16)", false },
        // failures are raised again at every evaluation
        { "1 << 64", false },
        { "7 / 0 + (1 << 64)", false },
        { "cast(nosuchtype, 1)", false },
        { "0x1ffffffffffffffffff", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const KvExprAstNodePtr tree = KvExprEval::instance().parseExpression(QString::fromUtf8(c.text));
        // Builds the program straight from the tree, so the answer does not depend on what the
        // evaluator has cached.
        EXPECT_EQ(KvExprProgram(*tree, exprTypes()).isConstant(), c.constant);
    }
}

// Shows why an unknown type in a cast may not be settled when the text is first met: the same text
// must succeed once the type exists.
TEST(KvExprProgram, ACastFailsUntilItsTypeIsAdded)
{
    KvExprTestChain context;
    const QString expression = QStringLiteral("cast(ProgramTestMode, 1)");
    // Needs a type name that nothing registered earlier in the process, as the evaluator and its
    // types are shared.
    EXPECT_EQ(describe(evaluateExpression(context.chain, expression)),
              QStringLiteral("ERROR Unknown type \"ProgramTestMode\""));
    // Adds to the types of the shared evaluator, and the test does not take the type out again;
    // the name is therefore one that other tests have no use for.
    KvExprEval::instance().types().addEnum(QStringLiteral("ProgramTestMode"),
                                           { { QStringLiteral("OFF"), 0 }, { QStringLiteral("ON"), 1 } });
    // Evaluates the unchanged text, so a failure remembered from the first call would show up
    // here.
    EXPECT_EQ(describe(evaluateExpression(context.chain, expression)), QStringLiteral("ENUM 1"));
    // Concatenating an empty string forces the conversion to text, which gives the name ON and not
    // the number 1.
    EXPECT_EQ(describe(evaluateExpression(context.chain, expression + QStringLiteral(" . \"\""))),
              QStringLiteral("STRING ON"));
}

// A handle must behave like its text in value, failure and lookups, also when the text does not
// parse.
TEST(KvExprProgram, CachedExpressionsEvaluateLikeTheirText)
{
    KvExprEval &evaluator = KvExprEval::instance();
    const struct
    {
        const char *text;
        bool parsed;
    } cases[] = {
        { "x * 2 + 1", true }, { "x . \"_\" . f(x)", true }, { "2 * 3", true },
        { "y", true },         { "1 +", false },             { "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // Does not throw for a text with a syntax error: the handle keeps the text, reports that
        // it is not parsed, and yields the error when evaluated.
        const KvExprCachedExpression cached = evaluator.cacheExpression(text);
        EXPECT_EQ(cached.isParsed(), c.parsed);
        EXPECT_EQ(cached.text(), text);
        // One handle serves both values. For "x * 2 + 1" the results are 9 and then 19, so a
        // result kept from the first round would be noticed.
        for (const qlonglong x : { 4, 9 }) {
            KvExprTestChain byText;
            KvExprTestChain byHandle;
            byText.recording.identifiers.emplace(QStringLiteral("x"), exprItem(KvExprKind::INT64, x));
            byHandle.recording.identifiers.emplace(QStringLiteral("x"), exprItem(KvExprKind::INT64, x));
            EXPECT_EQ(exactly(evaluator.evaluateCached(byHandle.chain, cached)),
                      exactly(evaluateExpression(byText.chain, text)));
            // Checks that the handle asks for x, or for the undefined y, just as the text does.
            EXPECT_EQ(byHandle.recording.asked, byText.recording.asked);
        }
    }
    KvExprTestChain context;
    // A default handle belongs to no text and must act like an empty one.
    EXPECT_EQ(describe(evaluator.evaluateCached(context.chain, KvExprCachedExpression())),
              QStringLiteral("ERROR Empty expression"));
}

namespace {

// Knows x as the number of its thread, and notes when another evaluation runs while it answers.
class OverlapCheckingContext : public IKvExprContext
{
public:
    // The counters belong to the test and are shared by the contexts of all threads; they have to
    // outlive each context, which holds references only.
    OverlapCheckingContext(qlonglong x, std::atomic<int> &inside, std::atomic<int> &overlaps)
        : m_x(x)
        , m_inside(inside)
        , m_overlaps(overlaps)
    {
    }
    // The lookup is the point where an evaluation hands control to its caller, so it is used to
    // watch for a second evaluation in progress.
    std::optional<KvExprItem> lookupIdentifier(const KvExprTypeMgr &types, const QString &name) override
    {
        // fetch_add returns the count before the addition, so anything but zero means another
        // thread is inside. The one arriving second records the overlap.
        if (m_inside.fetch_add(1) != 0)
            ++m_overlaps;
        // A while inside, for another evaluation to come in if nothing kept it out: a spin on the processor, not a
        // yield, which on a busy machine gives every busy process a turn while the other threads wait.
        for (int spin = 0; spin < 1000; ++spin) {
            // Once someone else came in there is nothing left to wait for, as the newcomer has
            // counted it already.
            if (m_inside.load() != 1)
                break;
        }
        // Has to come before both returns; a count left raised would make every later lookup look
        // like an overlap.
        m_inside.fetch_sub(1);
        if (name == QLatin1String("x"))
            return KvExprItem(types.int64Type(), m_x);
        return std::nullopt;
    }
    // Knows no functions, so the expressions used with this context must do without calls.
    std::optional<KvExprItem> callFunction(const KvExprTypeMgr &, const QString &,
                                           const std::vector<KvExprItem> &) override
    {
        return std::nullopt;
    }

private:
    qlonglong m_x;
    std::atomic<int> &m_inside;
    std::atomic<int> &m_overlaps;
};

} // namespace

// Six threads use one evaluator at the same time. Each result must belong to the thread that
// asked, and no two lookups may run at once.
TEST(KvExprProgram, ThreadsShareTheCacheAndNeverOverlap)
{
    KvExprEval &evaluator = KvExprEval::instance();
    std::atomic<int> inside { 0 };
    std::atomic<int> overlaps { 0 };
    // Threads count their mismatches here and the test thread asserts once at the end, so no
    // assertion runs inside a worker.
    std::atomic<int> wrong { 0 };
    std::vector<std::unique_ptr<QThread>> threads;
    for (qlonglong t = 1; t <= 6; ++t) {
        // The thread number is captured by value because the loop variable changes and ends with
        // each turn. The rest is captured by reference and stays alive until the threads have been
        // waited for.
        threads.emplace_back(QThread::create([t, &evaluator, &inside, &overlaps, &wrong] {
            OverlapCheckingContext context(t, inside, overlaps);
            // The shared texts repeat every 20 rounds, so they are met both as new and as cached.
            for (int round = 0; round < 200; ++round) {
                // Texts new to every thread at once, and texts of this thread alone.
                const QString shared = QStringLiteral("x * 1000 + %1 + x").arg(round % 20);
                // Both places take the same number, so the sum is x again. The number is t * 1000
                // + round with round below 200, so no two threads share such a text.
                const QString own = QStringLiteral("x + %1 - %1").arg(t * 1000 + round);
                // The handle is held while other threads add texts to the cache, and must still
                // evaluate properly afterwards.
                const KvExprCachedExpression held = evaluator.cacheExpression(shared);
                const KvExprCachedExpression constant
                    = evaluator.cacheExpression(QStringLiteral("6 * 7 + %1").arg(round % 20));
                // x * 1000 + r + x with x = t is t * 1001 + r. Thread 3 in round 27 has r = 7 and
                // expects 3010; a value computed with another thread's x would be off by at least
                // 1001.
                if (evaluator.parseAndCacheExpression(context, shared).text() != QString::number(t * 1001 + round % 20)
                    || evaluator.evaluateCached(context, held).text() != QString::number(t * 1001 + round % 20)
                    || evaluator.parseAndCacheExpression(context, own).text() != QString::number(t)
                    || evaluator.evaluateCached(context, constant).text() != QString::number(42 + round % 20))
                    ++wrong;
            }
        }));
    }
    // Started only after all are created, to let them run side by side from the beginning.
    for (const auto &thread : threads)
        thread->start();
    // Waiting comes before the counters are read and before the variables the threads refer to go
    // out of scope.
    for (const auto &thread : threads)
        thread->wait();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(overlaps.load(), 0);
}

namespace {

// The expansion as the marker pattern defines it, with the regular expression that states it.
QString expandedByPattern(IKvExprContext &context, const QString &text)
{
    // The lazy match ends a marker at the first closing brace followed by a backtick, even inside
    // a string literal, and the option lets an expression span several lines.
    static const QRegularExpression pattern(QStringLiteral("`\\$\\{(?<expr>.*?)\\}`"),
                                            QRegularExpression::DotMatchesEverythingOption);
    QString output;
    int position = 0;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Copies the plain text between the previous marker and this one; for adjacent markers it
        // is empty.
        output += text.midRef(position, match.capturedStart() - position);
        position = match.capturedEnd();
        const KvExprItem value = evaluateExpression(context, match.captured(QStringLiteral("expr"))).toString();
        // The first failing marker decides the outcome: the output gathered so far is dropped and
        // later markers are not evaluated.
        if (value.kind() == KvExprKind::ERROR)
            return QStringLiteral("failed: ") + value.text();
        output += value.text();
    }
    // Adds what follows the last marker. Without any marker the position is still 0 and the text
    // comes back unchanged.
    return output + text.midRef(position);
}

} // namespace

TEST(KvExprProgram, ExpansionFindsTheMarkersThePatternFinds)
{
    // Chosen around the edges of the marker: opened but not closed, opened twice, closed without
    // being opened, empty, adjacent, and next to characters outside ASCII. In the row with a
    // quoted closing sequence the expression is a lone quotation mark, so the expansion fails.
    const char *const texts[] = {
        "plain",         "a`${1}`b",         "`${1}``${2}`",      "`${`${1}`",   "`${1",
        "}`${1}`",       "`${1}` `${",       "`${\n1 +\n1\n}`x",  "`${}`",       "``${1}`}`",
        "`$`${2}`{",     "`${\"}`\"}`",      "x`${ 3 * 4 }`y}`z", "`${1}}`}`",   "`${1}``${`${2}`",
        "€`${\"é\"}`€",  "`${ 1 } `${ 2 }`", "`}`${3}`",          "`${1}`$`{2}`",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        KvExprTestChain byPattern;
        KvExprTestChain byEvaluator;
        const QString input = QString::fromUtf8(text);
        const auto expanded = KvExprEval::evaluateString(byEvaluator.chain, input);
        // Turns success and failure into one string, with the same "failed: " prefix
        // expandedByPattern uses, so that the messages are compared too.
        EXPECT_EQ(expanded.isSuccess() ? expanded.value() : QStringLiteral("failed: ") + expanded.message(),
                  expandedByPattern(byPattern.chain, input));
    }
}

TEST(KvExprProgram, ShortCircuitRunsGiveWhatTheyGaveAndAskTheSame)
{
    // Runs of "&&" and "||", alone, mixed with each other and with other operators, with errors and undefined
    // names part way: the result and the names and functions asked, as recorded before such runs were walked in
    // a loop; the tree gives the same.
    const struct
    {
        const char *text;
        // Written as exactly() gives it. A run ends in a bool whatever its operands were, or in
        // the error item that stopped it. The values tiny and doubleBool count as false here
        // although neither is zero.
        const char *result;
        // Names in the order of their lookup, functions with empty parentheses. In "f(1) && g() ||
        // h() && f(2)" the left side is already true, which leaves "f() g()".
        const char *asked;
    } cases[] = {
        { "yes && yes && no && undefinedName", "BOOL bool bool false", "yes yes no" },
        { "no || no || yes || undefinedName", "BOOL bool bool true", "no no yes" },
        { "yes && i && s && n", "BOOL bool bool true", "yes i s n" },
        { "no || zero || empty || negZero", "BOOL bool bool false", "no zero empty negZero" },
        { "i && err && undefinedName", "ERROR error QString broken", "i err" },
        { "err || yes || undefinedName", "ERROR error QString broken", "err" },
        { "undefinedName && yes && no", "ERROR error QString Undefined identifier \"undefinedName\"", "undefinedName" },
        { "yes && no || yes && i", "BOOL bool bool true", "yes no yes i" },
        { "no || yes && no || s", "BOOL bool bool true", "no yes no s" },
        { "1 + 2 && i - 7 || f", "BOOL bool bool true", "i f" },
        { "i > 3 && j < 0 && s eq \"abc\"", "BOOL bool bool true", "i j s" },
        { "(yes && no) + 1 && yes", "BOOL bool bool true", "yes no yes" },
        { "f(1) && g() || h() && f(2)", "BOOL bool bool true", "f() g()" },
        { "true && true && x", "ERROR error QString Undefined identifier \"x\"", "x" },
        { "false && x && y", "BOOL bool bool false", "" },
        { "true || x || y", "BOOL bool bool true", "" },
        { "false || false || 0 || \"\"", "BOOL bool bool false", "" },
        { "nan && yes && i", "BOOL bool bool false", "nan" },
        { "tiny || undefinedName || err", "ERROR error QString Undefined identifier \"undefinedName\"",
          "tiny undefinedName" },
        { "yes && (1 << 64) && no", "ERROR error QString Cannot shift by 64 bits", "yes" },
        { "false || (1 << 64) || yes", "ERROR error QString Cannot shift by 64 bits", "" },
        { "yes && no ? 1 : 2", "INT64 int64 qlonglong 2", "yes no" },
        { "yes && yes . s && octal", "BOOL bool bool true", "yes yes s octal" },
        { "bigU && u && wide || no", "BOOL bool bool true", "bigU u wide" },
        { "i && j && (u || undefinedName) && f", "BOOL bool bool true", "i j u f" },
        { "yes && i + undefinedName && no", "ERROR error QString Undefined identifier \"undefinedName\"",
          "yes i undefinedName" },
        { "no || i * f || textInt", "BOOL bool bool true", "no i f" },
        { "doubleBool && spaced && t", "BOOL bool bool false", "doubleBool" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString expression = QString::fromUtf8(c.text);
        // Skipping empty parts turns an empty string into an empty list; otherwise it would be a
        // list with one empty name and rows without lookups would fail.
        const QStringList asked = QString::fromUtf8(c.asked).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        KvExprTestChain byProgram;
        KvExprTestChain byTree;
        defineIdentifiers(byProgram.recording);
        defineIdentifiers(byTree.recording);
        EXPECT_EQ(exactly(evaluateExpression(byProgram.chain, expression)), QString::fromUtf8(c.result));
        EXPECT_EQ(byProgram.recording.asked, asked);
        // The tree is checked against the same fixed string and not against the program, so a
        // change that alters both alike is still caught.
        EXPECT_EQ(treeResult(byTree.chain, expression), QString::fromUtf8(c.result));
        // Confirms that the tree stops at the same operand as the program.
        EXPECT_EQ(byTree.recording.asked, asked);
    }
}
