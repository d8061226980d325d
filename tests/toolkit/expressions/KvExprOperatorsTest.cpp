/*
 * Checks what the operators compute for each mix of operand kinds, and how they fail. Most of the
 * work is one table of source texts run through the evaluator, where the expected string gives the
 * kind of the result as well as its value. The remaining tests call the operator functions
 * directly, to reach operands that no source text in the table produces and to see the raised
 * exception or the bare floating-point result.
 */
#include "toolkit/expressions/KvExprOperators.h"

#include "KvExprTestSupport.h"
#include "toolkit/expressions/KvExprException.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace orvia::test;

// A string takes the kind its text suggests, so "1.5" + 1 is float and "2" + 1 is int64. Mixing
// uint64 with int64 gives int64, which is why 18446744073709551615u + 0 is -1.
TEST(KvExprOperators, ComputeInThePromotedKind)
{
    // Integer arithmetic wraps: 9223372036854775807 * 2 is 2^64 - 2, read as -2. Dividing integers
    // by zero leaves the integers and gives a float infinity or NaN, but the least int64 divided
    // by -1 is an error, since 2^63 has no int64 value. A shift keeps the kind of its left
    // operand, so "3" << 2 is the string 12, and its count is cut to an integer, so 1 << 1.5 is 2.
    // The signs == and < compare numbers even between strings; eq and lt compare text by character
    // code, which puts B before a.
    const struct
    {
        const char *text;
        // Starts with the kind, so a right value in the wrong kind fails too: 7 / 2 must be INT64
        // 3 and 2 . 3 must be STRING 23.
        const char *result;
    } cases[] = {
        // arithmetic and promotion
        { "7 / 2", "INT64 3" },
        { "7.0 / 2", "FLOAT 3.5" },
        { "-7 / 2", "INT64 -3" },
        { "-7 % 2", "INT64 -1" },
        { "5.5 % 2", "FLOAT 1.5" },
        { "\"1.5\" + 1", "FLOAT 2.5" },
        { "\"2\" + 1", "INT64 3" },
        { "true + true", "INT64 2" },
        { "2 * 3 - 1", "INT64 5" },
        { "18446744073709551615u + 1u", "UINT64 0" },
        { "1u - 2u", "UINT64 18446744073709551615" },
        { "1u + 1", "INT64 2" },
        { "18446744073709551615u + 0", "INT64 -1" },
        { "9223372036854775807 + 1", "INT64 -9223372036854775808" },
        { "9223372036854775807 * 2", "INT64 -2" },
        { "\"abc\" + 1", "ERROR int expected for operator +: Unable to convert \"abc\" to int64." },
        // division by zero
        { "7 / 0", "FLOAT inf" },
        { "-7 / 0", "FLOAT -inf" },
        { "0 / 0", "FLOAT nan" },
        { "7 % 0", "FLOAT inf" },
        { "-7 % 0", "FLOAT inf" },
        { "0 % 0", "FLOAT nan" },
        { "7u / 0u", "FLOAT inf" },
        { "7.0 / 0.0", "FLOAT inf" },
        { "-7.0 / 0.0", "FLOAT -inf" },
        // the quotient without an int64 value
        { "(-9223372036854775807 - 1) / -1", "ERROR Integer overflow in -9223372036854775808 / -1" },
        { "(-9223372036854775807 - 1) % -1", "ERROR Integer overflow in -9223372036854775808 % -1" },
        { "(-9223372036854775807 - 1) / 1", "INT64 -9223372036854775808" },
        // unary
        { "-(-9223372036854775807 - 1)", "INT64 -9223372036854775808" },
        { "-5u", "UINT64 18446744073709551611" },
        { "-1.5", "FLOAT -1.5" },
        { "-\"2\"", "INT64 -2" },
        { "~0", "INT64 -1" },
        { "~0u", "UINT64 18446744073709551615" },
        { "~1.5", "ERROR Operator ~ not supported for type float" },
        { "!\"\"", "BOOL true" },
        { "!\"abc\"", "BOOL false" },
        { "!0", "BOOL true" },
        // bitwise
        { "6 & 3", "INT64 2" },
        { "6 | 3", "INT64 7" },
        { "6 ^ 3", "INT64 5" },
        { "6u & 3u", "UINT64 2" },
        { "1.5 & 1", "ERROR Operator & not supported for types float and int64" },
        { "1 | \"2.5\"", "ERROR Operator | not supported for types int64 and string" },
        // shifts
        { "1 << 64", "ERROR Cannot shift by 64 bits" },
        { "1 << -1", "ERROR Cannot shift by -1 bits" },
        { "1 << 63", "INT64 -9223372036854775808" },
        { "-1 << 1", "INT64 -2" },
        { "-8 >> 1", "INT64 -4" },
        { "-1 >> 63", "INT64 -1" },
        { "9223372036854775808u >> 63", "UINT64 1" },
        { "1 << 1.5", "INT64 2" },
        { "\"3\" << 2", "STRING 12" },
        { "true << 3", "BOOL 8" },
        { "1.5 << 1", "ERROR Operator << not supported for types float and int64" },
        // numeric comparisons
        { "\"10\" == 10", "BOOL true" },
        { "1 == 1.0", "BOOL true" },
        { "1.5 < 2", "BOOL true" },
        { "2 <= 2", "BOOL true" },
        { "3 > 2u", "BOOL true" },
        { "2u >= 3u", "BOOL false" },
        { "1 != 1", "BOOL false" },
        { "0 / 0 == 0 / 0", "BOOL false" },
        { "0 / 0 != 0 / 0", "BOOL true" },
        { "0 / 0 < 1", "BOOL false" },
        { "\"abc\" == \"abc\"", "ERROR int expected for operator ==: Unable to convert \"abc\" to int64." },
        { "\"a\" == \"b\"", "ERROR int expected for operator ==: Unable to convert \"b\" to int64." },
        // string comparisons
        { "\"abc\" eq \"abc\"", "BOOL true" },
        { "\"abc\" ne \"abc\"", "BOOL false" },
        { "\"B\" lt \"a\"", "BOOL true" },
        { "\"a\" lt \"B\"", "BOOL false" },
        { "\"a\" gt \"B\"", "BOOL true" },
        { "\"a\" le \"a\"", "BOOL true" },
        { "\"a\" ge \"b\"", "BOOL false" },
        { "1.50 eq \"1.5\"", "BOOL true" },
        { "true eq \"true\"", "BOOL true" },
        // logical and concatenation
        { "true && false", "BOOL false" },
        { "0 || \"x\"", "BOOL true" },
        { "\"a\" . 1.5", "STRING a1.5" },
        { "2 . 3", "STRING 23" },
        { "1.0 . \"\"", "STRING 1" },
    };
    KvExprTestChain context;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(evaluateExpression(context.chain, QString::fromUtf8(c.text))), QString::fromUtf8(c.result));
    }
}

// Operators report a bad operand by throwing; the evaluator's error items seen in the table above
// are made from such failures further out.
TEST(KvExprOperators, FailuresNameTheOperator)
{
    // Claims to be a float but holds a text that is no number. A literal cannot produce such an
    // item, hence the direct calls.
    const KvExprItem unreadableFloat = exprItem(KvExprKind::FLOAT, QStringLiteral("x"));
    const KvExprItem one = exprItem(KvExprKind::INT64, qlonglong(1));
    const struct
    {
        KvExprItem (*op)(const KvExprItem &, const KvExprItem &);
        // The logical operators put their own symbol in front of the conversion failure; the
        // message for opAdd comes without one.
        const char *message;
    } cases[] = {
        { opLogicalAnd, "bool expected for operator &&: Unable to convert \"x\" to bool." },
        { opLogicalOr, "bool expected for operator ||: Unable to convert \"x\" to bool." },
        { opAdd, "Expected double from variant" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.op(unreadableFloat, one);
            // Reached only if the operator returned normally. The failure is not fatal, so the
            // remaining operators are still tried.
            ADD_FAILURE() << "no exception";
        } catch (const KvExprException &exception) {
            // Compares the characters; comparing the two pointers would fail even for equal
            // messages.
            EXPECT_STREQ(exception.what(), c.message);
        }
    }
}

// Division by zero follows rules of its own here, so the results differ from plain / and
// std::fmod.
TEST(KvExprOperators, FloatQuotientRemainder)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The sign of the zero does not count: IEEE division of -7 by -0.0 would give plus infinity,
    // but the quotient takes the sign of the dividend.
    EXPECT_EQ(floatQuotientRemainder(-7, -0.0).quotient, -inf);
    // The remainder by zero is plus infinity whatever the dividend's sign, where std::fmod would
    // give NaN.
    EXPECT_EQ(floatQuotientRemainder(-7, -0.0).remainder, inf);
    EXPECT_TRUE(std::isnan(floatQuotientRemainder(0, 0).remainder));
    // The quotient is cut toward zero, so -5.5 = -2 * 2 - 1.5 and the remainder has the sign of
    // the dividend.
    EXPECT_EQ(floatQuotientRemainder(-5.5, 2).remainder, -1.5);
    EXPECT_TRUE(std::isnan(floatQuotientRemainder(1, std::nan("")).quotient));
}
