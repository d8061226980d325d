/*
 * Evaluates whole expression texts and checks both the result and which names were looked up on
 * the way. The recorded names are what reveal the order of evaluation: a skipped operand gives no
 * wrong value, but it must leave no trace in the list. Errors are expected as ERROR items, not as
 * exceptions, so one table holds successes and failures alike.
 */
#include "KvExprTestSupport.h"

#include <gtest/gtest.h>

using namespace orvia::test;

TEST(KvExprTree, EvaluationOrderShortCircuitAndErrors)
{
    const struct
    {
        const char *text;
        const char *result;
        // The names in the order asked, joined by blanks; an empty text means that no lookup took
        // place. For f(s, t) . g(t) it is "s t f() t g()": arguments come before their call, and
        // the left side before the right. In u + v the list stops at u, because the first error
        // ends the evaluation.
        const char *asked;
    } cases[] = {
        { "false && f()", "BOOL false", "" },
        { "true || f()", "BOOL true", "" },
        { "s && t", "BOOL true", "s t" },
        { "empty && f()", "BOOL false", "empty" },
        { "zero || t", "BOOL true", "zero t" },
        { "true ? 1 : f()", "INT64 1", "" },
        { "false ? f() : g()", "STRING g()", "g()" },
        { "\"abc\" ? 1 : 2", "INT64 1", "" },
        { "u ? f() : g()", "ERROR Undefined identifier \"u\"", "u" },
        { "f(q(), h())", "ERROR Unsupported function \"q\"", "q()" },
        { "f(s, t) . g(t)", "STRING f(abc,true)g(true)", "s t f() t g()" },
        { "u + v", "ERROR Undefined identifier \"u\"", "u" },
        { "-u", "ERROR Undefined identifier \"u\"", "u" },
        { "s + u", "ERROR Undefined identifier \"u\"", "s u" },
        { "cast(nosuchtype, f())", "ERROR Unknown type \"nosuchtype\"", "" },
        { "cast(Int64, 1)", "ERROR Unknown type \"Int64\"", "" },
        { "cast(int64, \"12\")", "INT64 12", "" },
        { "cast(float, u)", "ERROR Undefined identifier \"u\"", "u" },
        { "cast(error, 2.5)", "ERROR 2.5", "" },
        { "cast(bool, s)", "BOOL true", "s" },
        { "a.b + $x", "INT64 3", "a.b $x" },
        { "0x1FFFFFFFFFFFFFFFF || true", "ERROR Unable to convert \"0x1FFFFFFFFFFFFFFFF\" to int64.", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh chain for each row, since the recorded names add up over the life of the
        // context.
        KvExprTestChain context;
        auto &known = context.recording.identifiers;
        known.emplace(QStringLiteral("s"), exprItem(KvExprKind::STRING, QStringLiteral("abc")));
        known.emplace(QStringLiteral("t"), exprItem(KvExprKind::BOOL, true));
        // A null string counts as false, as does the text "0" below, so zero || t has to go on and
        // ask for t.
        known.emplace(QStringLiteral("empty"), exprItem(KvExprKind::STRING, QString()));
        known.emplace(QStringLiteral("zero"), exprItem(KvExprKind::STRING, QStringLiteral("0")));
        known.emplace(QStringLiteral("a.b"), exprItem(KvExprKind::INT64, qlonglong(1)));
        known.emplace(QStringLiteral("$x"), exprItem(KvExprKind::UINT64, qulonglong(2)));
        EXPECT_EQ(describe(evaluateExpression(context.chain, QString::fromUtf8(c.text))), QString::fromUtf8(c.result));
        EXPECT_EQ(context.recording.asked.join(QLatin1Char(' ')), QString::fromUtf8(c.asked));
    }
}

TEST(KvExprTree, AFailedLiteralFailsAtEveryEvaluation)
{
    KvExprTestChain context;
    const QString text = QStringLiteral("0x1FFFFFFFFFFFFFFFF + 1");
    // The second pass repeats the text after the first has been through the cache, and must give
    // the same error rather than a value left over from the failure.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(describe(evaluateExpression(context.chain, text)),
                  QStringLiteral("ERROR Unable to convert \"0x1FFFFFFFFFFFFFFFF\" to int64."));
}

TEST(KvExprTree, CastsToRegisteredEnums)
{
    // This goes into the evaluator's shared registry, where the cast looks its type up. The name
    // must not be registered there already, as addEnum() throws on a duplicate.
    KvExprEval::instance().types().addEnum(QStringLiteral("TreeTestColour"),
                                           { { QStringLiteral("Red"), 0 }, { QStringLiteral("Green"), 1 } });
    KvExprTestChain context;
    EXPECT_EQ(describe(evaluateExpression(context.chain, QStringLiteral("cast(TreeTestColour, \"Green\")"))),
              QStringLiteral("ENUM 1"));
    // Concatenation takes the enumerator's name, so 1 becomes Green, while describe() above shows
    // the number.
    EXPECT_EQ(describe(evaluateExpression(context.chain, QStringLiteral("cast(TreeTestColour, 1) . \"!\""))),
              QStringLiteral("STRING Green!"));
}
