/*
 * Checks the evaluator that turns parameter texts into values: plain text, a single marked
 * expression, or text with several marked expressions in it. The tests cover conversion to a
 * wanted kind, conditions, expansion into strings and the error reported for each kind of failure.
 * Others look at what evaluations share, since a parsed tree may be used again for the same text:
 * different contexts, texts of equal hash, several threads and parsing ahead must not change a
 * result. Exceptions thrown by a context have to become error items, except when memory runs out.
 */
#include "KvExprTestSupport.h"
#include "toolkit/expressions/KvExprException.h"
#include "toolkit/expressions/KvParamEvaluationResultObj.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamTemplateString.h"

#include <QThread>

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <unordered_map>

using namespace orvia::test;
using orvia::config_toolkit::KvError;

// The test looks at both ends of the text: it must begin with the opening marker and finish with
// the closing one. Two expressions joined by a plus sign therefore count as embedded, while one
// space before or after a single expression is enough to say no.
TEST(KvExprEval, RecognisesEmbeddedExpressions)
{
    const struct
    {
        const char *text;
        bool embedded;
    } cases[] = {
        { "`${a}`", true },   { "`${}`", true }, { "`${a}` + `${b}`", true }, { " `${a}`", false },
        { "`${a}` ", false }, { "${a}", false }, { "`$ {a}`", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KvExprEval::isEmbeddedExpression(QString::fromUtf8(c.text)), c.embedded);
    }
    // Stripping takes three characters from the front and two from the back.
    EXPECT_EQ(KvExprEval::stripExpressionMarkers(QStringLiteral("`${1+2}`")), QStringLiteral("1+2"));
}

// Text that isn't embedded is converted as it stands, so 42 becomes FLOAT 42 and the marked 1 with
// a leading space fails as a number. The text with two expressions shows how the wanted kind
// chooses the route: for INT64 the outer markers are stripped and the rest fails to parse, for
// STRING each expression is expanded in place and gives "1 + 2".
TEST(KvExprEval, EvaluatesToTheWantedKind)
{
    const struct
    {
        const char *text;
        // An enumerator value outside the known kinds must give an error that shows its number,
        // and that error wins over the undefined x in the same case.
        KvExprKind kind;
        const char *result;
    } cases[] = {
        { "`${2*3}`", KvExprKind::INT64, "INT64 6" },
        { "`${2*3}`", KvExprKind::STRING, "STRING 6" },
        { "`${2*3}`", KvExprKind::FLOAT, "FLOAT 6" },
        { "`${2*3}`", KvExprKind::UINT64, "UINT64 6" },
        { "`${2*3}`", KvExprKind::BOOL, "BOOL true" },
        { "`${2*3}`", KvExprKind::ENUM, "ERROR Unsupported expression result type ENUM" },
        { "`${2*3}`", KvExprKind::ERROR, "ERROR Unsupported expression result type ERROR" },
        { "`${x}`", static_cast<KvExprKind>(9), "ERROR Unsupported expression result type 9" },
        { "42", KvExprKind::FLOAT, "FLOAT 42" },
        { "12", KvExprKind::INT64, "INT64 12" },
        { "abc", KvExprKind::INT64, "ERROR Unable to convert \"abc\" to int64." },
        { " `${1}`", KvExprKind::INT64, "ERROR Unable to convert \" `${1}`\" to int64." },
        { "`${}`", KvExprKind::INT64, "ERROR Empty expression" },
        { "`${}`", KvExprKind::INT64, "ERROR Empty expression" },
        { "`${1}` + `${2}`", KvExprKind::INT64, "ERROR syntax error, unexpected error, expecting end of input" },
        { "`${1}` + `${2}`", KvExprKind::STRING, "STRING 1 + 2" },
        { "`${x}`", KvExprKind::FLOAT, "ERROR Undefined identifier \"x\"" },
        { "`${\"1e3\"}`", KvExprKind::INT64, "INT64 1000" },
    };
    KvExprTestChain context;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(KvExprEval::evaluate(context.chain, QString::fromUtf8(c.text), c.kind)),
                  QString::fromUtf8(c.result));
    }
}

// Plain text is true only when it is exactly "true"; "TRUE", "1" and an empty text are false
// without being errors. Embedded text follows the value of its expression instead, so a non-empty
// string such as "abc" is true and 0.0 is false.
TEST(KvExprEval, EvaluatesConditions)
{
    const struct
    {
        const char *text;
        bool value;
        const char *error;
    } cases[] = {
        { "true", true, nullptr },
        { "TRUE", false, nullptr },
        { "1", false, nullptr },
        { "yes", false, nullptr },
        { "", false, nullptr },
        { " true", false, nullptr },
        { "`${1 == 1}`", true, nullptr },
        { "`${\"abc\"}`", true, nullptr },
        { "`${0.0}`", false, nullptr },
        { "`${x}`", false, "Undefined identifier \"x\"" },
        { "`${1 +}`", false, "syntax error, unexpected end of input" },
    };
    KvExprTestChain context;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = KvExprEval::evaluateBool(context.chain, QString::fromUtf8(c.text));
        // A failed condition must carry no value at all, so that a caller can tell it from a plain
        // false.
        if (c.error) {
            EXPECT_EQ(result.code, -1);
            EXPECT_EQ(result.message(), QString::fromUtf8(c.error));
            EXPECT_FALSE(result.hasValue());
        } else {
            EXPECT_EQ(result.error(), KvError::success());
            EXPECT_EQ(result.value(), c.value);
        }
    }
}

// Text outside the markers is copied, and an expression may run over a line break. An opening
// marker without its closing one stays as plain text. The closing marker is a brace followed by a
// backquote, so in the case with two braces the expression read is "1}", which doesn't parse.
TEST(KvExprEval, ExpandsEmbeddedExpressions)
{
    const struct
    {
        const char *text;
        const char *expanded;
        const char *error;
    } cases[] = {
        { "no markers", "no markers", nullptr },
        { "", "", nullptr },
        { "a`${1+2}`b", "a3b", nullptr },
        { "`${\"x\"}``${\"y\"}`", "xy", nullptr },
        { "sum `${1 +\n2}` done", "sum 3 done", nullptr },
        { "open `${1 + 2", "open `${1 + 2", nullptr },
        { "`${1}}`", "", "syntax error, unexpected error, expecting end of input" },
        { "`${toUpper(\"ab\")}`-`${1.0/4}`", "AB-0.25", nullptr },
    };
    KvExprTestChain context;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = KvExprEval::evaluateString(context.chain, QString::fromUtf8(c.text));
        if (c.error) {
            EXPECT_EQ(result.code, -1);
            EXPECT_EQ(result.message(), QString::fromUtf8(c.error));
        } else {
            // Stops here on failure, because the next line reads the value.
            ASSERT_TRUE(result.hasValue()) << result.message().toStdString();
            EXPECT_EQ(result.value(), QString::fromUtf8(c.expanded));
        }
    }
}

TEST(KvExprEval, TheFirstFailureEndsTheExpansion)
{
    KvExprTestChain context;
    const QString text = QStringLiteral("a `${1 +}` b `${zz}` c");
    const auto result = KvExprEval::evaluateString(context.chain, text);
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message(), QStringLiteral("syntax error, unexpected end of input"));
    // The expression with zz comes after the broken one, so an empty record shows that evaluation
    // stopped at the first failure and no context was asked.
    EXPECT_TRUE(context.recording.asked.isEmpty());

    QString target = QStringLiteral("kept");
    const KvError failed = KvExprEval::appendEvaluatedString(context.chain, text, target);
    EXPECT_EQ(failed.code, -1);
    EXPECT_EQ(failed.message(), QStringLiteral("syntax error, unexpected end of input"));
    // The plain "a " before the broken expression must not be left behind in the target: a failed
    // append leaves it as it was.
    EXPECT_EQ(target, QStringLiteral("kept"));
    EXPECT_EQ(KvExprEval::appendEvaluatedString(context.chain, QStringLiteral(" `${2*2}`"), target),
              KvError::success());
    // A successful append adds to the earlier text and doesn't replace it, leading space included.
    EXPECT_EQ(target, QStringLiteral("kept 4"));
}

// The same text is evaluated where n is the integer 1 and then where it is the string "2.5",
// giving 2 and 5. Nothing of the first context, neither its value nor its type, may stay in a tree
// that is used again.
TEST(KvExprEval, OneTreeServesEveryContext)
{
    KvExprTestChain first;
    KvExprTestChain second;
    first.recording.identifiers.emplace(QStringLiteral("n"), exprItem(KvExprKind::INT64, qlonglong(1)));
    second.recording.identifiers.emplace(QStringLiteral("n"), exprItem(KvExprKind::STRING, QStringLiteral("2.5")));
    const QString text = QStringLiteral("`${n * 2}`");
    EXPECT_EQ(describe(KvExprEval::evaluate(first.chain, text, KvExprKind::STRING)), QStringLiteral("STRING 2"));
    EXPECT_EQ(describe(KvExprEval::evaluate(second.chain, text, KvExprKind::STRING)), QStringLiteral("STRING 5"));
}

TEST(KvExprEval, TextsOfEqualHashesKeepTheirOwnTrees)
{
    // Two names of equal qHash: each text must find its own tree whichever was cached first, whether it is handed
    // over alone or read in place from a longer text.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    std::unordered_map<uint, QString> seen;
    QString first;
    QString second;
    // Counts through all names of three letters, reading i as a number in base 52 with its lowest
    // digit first: i = 53 gives "BBA". The search ends at the first pair that shares a hash.
    for (int i = 0; first.isEmpty() && i < letters.size() * letters.size() * letters.size(); ++i) {
        const QString name = QString(letters[i % letters.size()]) + letters[i / letters.size() % letters.size()]
            + letters[i / letters.size() / letters.size()];
        // An entry already there is kept, so on a clash found points to the earlier name. Each i
        // spells a different name, which makes the two texts of a pair differ. Passing 0 as the
        // seed keeps the search independent of the hash seed of the process.
        const auto [found, isNew] = seen.emplace(qHash(name, 0), name);
        if (!isNew) {
            first = found->second;
            second = name;
        }
    }
    if (first.isEmpty())
        GTEST_SKIP() << "no two names of three letters share a hash";
    KvExprTestChain context;
    // Each name evaluates to its own text, so a tree taken from the other name shows up in the
    // result.
    for (const QString &name : { first, second })
        context.recording.identifiers.emplace(name, exprItem(KvExprKind::STRING, name));
    // The second pass asks for both names again after both have been evaluated, when either could
    // be mistaken for the other.
    for (const QString &name : { first, second, first, second }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(describe(evaluateExpression(context.chain, name)), QStringLiteral("STRING ") + name);
        const QString marked = QStringLiteral("`${") + name + QStringLiteral("}`");
        // The expected text is worked out by converting the same string directly, so it holds for
        // whichever pair the search finds.
        EXPECT_EQ(describe(KvExprEval::evaluate(context.chain, marked, KvExprKind::INT64)),
                  describe(KvExprEval::convertToKind(exprItem(KvExprKind::STRING, name), KvExprKind::INT64)));
        // Here the expression is a stretch inside a longer text, the read in place that must also
        // tell the two names apart.
        EXPECT_EQ(KvExprEval::evaluateString(context.chain, QStringLiteral("<") + marked + QStringLiteral(">")).value(),
                  QStringLiteral("<") + name + QStringLiteral(">"));
    }
}

// A standard exception gives its what() text as the message. KvExprException carries a QString, so
// the characters outside ASCII must arrive unchanged.
TEST(KvExprEval, ExceptionsOfContextsBecomeErrors)
{
    class Throwing : public IKvExprContext
    {
    public:
        std::optional<KvExprItem> lookupIdentifier(const KvExprTypeMgr &, const QString &) override
        {
            throw std::out_of_range("no such block");
        }
        std::optional<KvExprItem> callFunction(const KvExprTypeMgr &, const QString &,
                                               const std::vector<KvExprItem> &) override
        {
            throw KvExprException(QStringLiteral("Function \u00BBf\u00AB failed"));
        }
    } throwing;
    EXPECT_EQ(describe(KvExprEval::evaluate(throwing, QStringLiteral("`${x}`"), KvExprKind::INT64)),
              QStringLiteral("ERROR no such block"));
    EXPECT_EQ(describe(KvExprEval::evaluate(throwing, QStringLiteral("`${f()}`"), KvExprKind::INT64)),
              QStringLiteral("ERROR Function \u00BBf\u00AB failed"));
    // The lock is free again after a failure.
    KvExprTestChain context;
    EXPECT_EQ(describe(KvExprEval::evaluate(context.chain, QStringLiteral("`${1}`"), KvExprKind::INT64)),
              QStringLiteral("INT64 1"));
}

// Memory that runs out is no error of the expression: it goes on up, and the evaluator stays usable.
TEST(KvExprEval, MemoryThatRunsOutIsNoExpressionError)
{
    // std::bad_alloc derives from std::exception, so a handler for the base class alone would turn
    // it into an error item like the one for out_of_range. Both ways into a context are tried, the
    // identifier and the function.
    class OutOfMemory : public IKvExprContext
    {
    public:
        std::optional<KvExprItem> lookupIdentifier(const KvExprTypeMgr &, const QString &) override
        {
            throw std::bad_alloc();
        }
        std::optional<KvExprItem> callFunction(const KvExprTypeMgr &, const QString &,
                                               const std::vector<KvExprItem> &) override
        {
            throw std::bad_alloc();
        }
    } outOfMemory;
    EXPECT_THROW(KvExprEval::evaluate(outOfMemory, QStringLiteral("`${x}`"), KvExprKind::INT64), std::bad_alloc);
    EXPECT_THROW(KvExprEval::evaluate(outOfMemory, QStringLiteral("`${f()}`"), KvExprKind::INT64), std::bad_alloc);
    KvExprTestChain context;
    EXPECT_EQ(describe(KvExprEval::evaluate(context.chain, QStringLiteral("`${1}`"), KvExprKind::INT64)),
              QStringLiteral("INT64 1"));
}

// Covers the step from a parameter's evaluation state to an expression item. A result not yet
// evaluated reports wrong ordering, a failed one reports its error, and a successful one gives the
// parameter's value, here 48. The failure prefix is added just once: "x" and the prefix followed
// by "x" must give the same message.
TEST(KvExprEval, ParameterResults)
{
    using orvia::config_toolkit::personalities::KvParamEvaluationResultObj;
    const orvia::config_toolkit::personalities::KvParamTemplateString paramTemplate(
        QStringLiteral("clock"), QString(), QString(), QString(), QStringLiteral("48"), QStringLiteral("true"),
        QStringLiteral("true"), QStringLiteral("false"));
    const std::unique_ptr<orvia::config_toolkit::parameters::KvParam> owned = paramTemplate.createParam();
    const orvia::config_toolkit::parameters::KvParam &parameter = *owned;
    const QString failedText = parameterEvaluationFailedText();
    // The expected messages in the table spell this prefix out, trailing space included, so a
    // change to it is reported here first.
    ASSERT_EQ(failedText, QStringLiteral("Parameter evaluation failed. "));

    const struct
    {
        KvParamEvaluationResultObj result;
        const char *item;
    } cases[] = {
        { KvParamEvaluationResultObj(),
          "ERROR Unable to evaluate 'clock'. Internal error: Incorrect parameter ordering." },
        { KvParamEvaluationResultObj(KvError(QStringLiteral("x"))), "ERROR Parameter evaluation failed. x" },
        { KvParamEvaluationResultObj(KvError(failedText + QStringLiteral("x"))),
          "ERROR Parameter evaluation failed. x" },
        { KvParamEvaluationResultObj(KvError::success()), "STRING 48" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        // The value is asked for only where it is the answer.
        int valueAsked = 0;
        // Passed as a callable, so the counter can show whether the value was read.
        const auto value = [&] {
            ++valueAsked;
            return parameter.value();
        };
        EXPECT_EQ(describe(KvExprEval::paramResultToItem(exprTypes(), c.result, value, QStringLiteral("clock"))),
                  QString::fromUtf8(c.item));
        // One read for a successful result, none for a result that is not evaluated or has failed.
        EXPECT_EQ(valueAsked,
                  c.result.state == KvParamEvaluationResultObj::NotEvaluated || c.result.error.code != 0 ? 0 : 1);
    }
}

TEST(KvExprEval, EvaluationsFromSeveralThreadsAreSerialised)
{
    std::vector<std::unique_ptr<QThread>> threads;
    // One slot for each thread, made before the threads start, so they write to separate strings.
    // The slots are read after every thread has been waited for.
    std::vector<QString> failures(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([t, &failures] {
            KvExprTestChain context;
            for (int i = 0; i < 200; ++i) {
                // For t = 2 and i = 53 the text computes 2 * 1000 + 3 and joins "shared" with 3,
                // so the result must be "2003-shared3". The remainder makes each text come up four
                // times in a thread, and the second expression is the same in all threads.
                const QString text = QStringLiteral("`${%1 * 1000 + %2}`-`${\"shared\" . %2}`").arg(t).arg(i % 50);
                const QString wanted = QStringLiteral("%1-shared%2").arg(t * 1000 + i % 50).arg(i % 50);
                const auto result = KvExprEval::evaluateString(context.chain, text);
                if (!result.hasValue() || result.value() != wanted) {
                    // Keeps the text that went wrong and ends this thread; the main thread reports
                    // it after the waits.
                    failures[t] = text;
                    return;
                }
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();
    for (const QString &failure : failures)
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

// Parsing a text ahead changes nothing its evaluations give: values, conditions and the errors of texts that do not
// parse, whether the parse ahead runs on another thread meanwhile or before.
TEST(KvExprEval, PreparedTextsEvaluateAsUnpreparedOnes)
{
    const struct
    {
        const char *text;
        const char *expanded;
        const char *error;
    } cases[] = {
        { "plain text", "plain text", nullptr },
        { "a`${7+2}`b", "a9b", nullptr },
        { "`${\"p\"}``${\"q\"}`", "pq", nullptr },
        { "`${7 > 2}`", "true", nullptr },
        { "`${toUpper(\"cd\")}`-`${3.0/4}`", "CD-0.75", nullptr },
        { "half `${7 + 2", "half `${7 + 2", nullptr },
        { "`${7}}`", "", "syntax error, unexpected error, expecting end of input" },
        { "x `${7 +}` y `${zz}`", "", "syntax error, unexpected end of input" },
    };
    std::vector<QString> texts;
    for (const auto &c : cases)
        texts.push_back(QString::fromUtf8(c.text));
    // Reads texts by reference while the main thread evaluates, which holds because the vector is
    // filled before the start and not changed afterwards.
    std::unique_ptr<QThread> preparing(QThread::create([&texts] {
        for (int round = 0; round < 20; ++round) {
            for (const QString &text : texts)
                KvExprEval::prepare(text);
        }
    }));
    preparing->start();
    KvExprTestChain context;
    // Round 0 runs while the other thread may still be parsing the same texts. Round 1 begins
    // after that thread has finished and prepares each text itself just before evaluating it.
    for (int round = 0; round < 2; ++round) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.text);
            const QString text = QString::fromUtf8(c.text);
            if (round == 1)
                KvExprEval::prepare(text);
            const auto result = KvExprEval::evaluateString(context.chain, text);
            if (c.error) {
                EXPECT_EQ(result.message(), QString::fromUtf8(c.error));
                // As a condition, the broken text that is embedded as a whole must fail. The one
                // that starts with "x" counts as plain text, so its expressions aren't evaluated
                // and it gives a value, false, without an error.
                EXPECT_EQ(KvExprEval::evaluateBool(context.chain, text).hasValue(),
                          !KvExprEval::isEmbeddedExpression(text));
            } else {
                ASSERT_TRUE(result.hasValue()) << result.message().toStdString();
                EXPECT_EQ(result.value(), QString::fromUtf8(c.expanded));
            }
        }
        // Separates the two rounds; in the second the thread has already finished and the wait
        // returns at once.
        preparing->wait();
    }
    EXPECT_EQ(KvExprEval::evaluateBool(context.chain, QStringLiteral("`${7 > 2}`")).value(), true);
}
