/*
 * Runs expression texts that call the built-in functions and constants through the shared test
 * chain and compares what comes back in text form. One table fixes values, result kinds and error
 * messages together, so a reworded message fails it just as a wrong number does. A second test
 * passes numbers from the edges of their types to formatFrequency and fixes the kind of the
 * answer, not its text.
 */
#include "KvExprTestSupport.h"

#include <gtest/gtest.h>

using namespace orvia::test;

// The kind of a min or max result follows the arguments: two whole-number texts compare as UINT64,
// one with a fraction moves both to FLOAT, and 1u against -1 compares signed. toHex keeps the low
// 32 bits, so 4294967296 (2 to the 32nd) gives 0x0 and -1 gives 0xFFFFFFFF.
TEST(KvExprBuiltins, FunctionsAndConstants)
{
    // Padding uses just the first character of the pad text, so "ab" padded to 4 with "xy" ends as
    // abxx; a width below the text's length, even a negative one, leaves the text whole.
    // Frequencies are scaled up to MHz at most: 5e9 stays 5000 MHz.
    const struct
    {
        const char *text;
        const char *result;
    } cases[] = {
        // math
        { "sqrt(4)", "FLOAT 2" },
        { "sqrt(-1)", "FLOAT nan" },
        { "log(0)", "FLOAT -inf" },
        { "abs(-3)", "FLOAT 3" },
        { "ceil(1.2) + floor(-1.5)", "FLOAT 0" },
        { "exp(0) + log10(1000)", "FLOAT 4" },
        { "pow(2, 10)", "FLOAT 1024" },
        { "sqrt(1, 2)", "ERROR Expected 1 arguments for sqrt but got 2" },
        { "pow(2)", "ERROR Expected 2 arguments for pow but got 1" },
        { "sqrt(\"abc\")", "ERROR Unable to convert \"abc\" to float." },
        { "PI", "FLOAT 3.141592653589793" },
        { "E", "FLOAT 2.718281828459045" },
        { "pi", "ERROR Undefined identifier \"pi\"" },
        { "Sqrt(4)", "ERROR Unsupported function \"Sqrt\"" },
        { "min(3, 5)", "INT64 3" },
        { "max(1.5, 2)", "FLOAT 2" },
        { "max(\"2.5\", \"10\")", "FLOAT 10" },
        { "min(\"3\", \"5\")", "UINT64 3" },
        { "min(3u, 5u)", "UINT64 3" },
        { "max(1u, -1)", "INT64 1" },
        { "max(0 / 0, 1.0)", "FLOAT nan" },
        { "min(1, 2, 3)", "ERROR Function \"min\" requires 2 arguments" },
        { "max(1)", "ERROR Function \"max\" requires 2 arguments" },
        { "min(\"x\", \"y\")", "ERROR uint expected for operator min: Unable to convert \"y\" to uint64." },
        { "toHex(255)", "STRING 0xFF" },
        { "toHex(0)", "STRING 0x0" },
        { "toHex(4294967296)", "STRING 0x0" },
        { "toHex(-1)", "STRING 0xFFFFFFFF" },
        { "toHex(1, 2)", "ERROR Expected 1 arguments for toHex but got 2" },
        // formatting
        { "toUpper(\"abc\")", "STRING ABC" },
        { "toLower(2.5)", "STRING 2.5" },
        { "toLower()", "ERROR Expected 1 arguments for toLower but got 0" },
        { "padLeft(7, 3, 0)", "STRING 007" },
        { "padRight(\"ab\", 4, \"xy\")", "STRING abxx" },
        { "padLeft(\"abcd\", 2, 0)", "STRING abcd" },
        { "padLeft(1, -5, 0)", "STRING 1" },
        { "padLeft(1, 2)", "ERROR Function \"padLeft\" requires 3 arguments" },
        { "padRight(1, \"w\", 0)", "ERROR int expected for operator padRight: Unable to convert \"w\" to int64." },
        { "padLeft(1, 3, \"\")", "ERROR Function \"padLeft\" requires a non-empty pad text" },
        { "formatFrequency(999, 1)", "STRING 999 Hz \u00B1 1%" },
        { "formatFrequency(1000, 1)", "STRING 1 kHz \u00B1 1%" },
        { "formatFrequency(24000000, 1)", "STRING 24 MHz \u00B1 1%" },
        { "formatFrequency(12345678, 0.1)", "STRING 12.346 MHz \u00B1 0.1%" },
        { "formatFrequency(12345.678, 0.5)", "STRING 12.346 kHz \u00B1 0.5%" },
        { "formatFrequency(5e9, 1)", "STRING 5000 MHz \u00B1 1%" },
        { "formatFrequency(12345678, 1, 3, 1)", "STRING 12.3 MHz \u00B1 1%" },
        { "formatFrequency(0, 1)", "STRING 0 Hz \u00B1 1%" },
        { "formatFrequency(1)", "ERROR Function \"formatFrequency\" requires 2-4 arguments" },
        { "formatFrequency(1, 2, 3, 4, 5)", "ERROR Function \"formatFrequency\" requires 2-4 arguments" },
        { "formatFrequency(1000, 0)", "ERROR Function \"formatFrequency\" requires a tolerance greater than zero" },
        { "formatFrequency(1000, -1, 3)", "ERROR Function \"formatFrequency\" requires a tolerance greater than zero" },
        { "formatFrequency(\"x\", 1)",
          "ERROR float expected for operator formatFrequency: Unable to convert \"x\" to float." },
    };
    KvExprTestChain context;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The described text starts with the kind, so pow(2, 10) has to come back as FLOAT 1024;
        // an INT64 1024 would fail.
        EXPECT_EQ(describe(evaluateExpression(context.chain, QString::fromUtf8(c.text))), QString::fromUtf8(c.result));
    }
}

TEST(KvExprBuiltins, ExtremeFormattingArgumentsStayDefined)
{
    KvExprTestChain context;
    // These reach a subnormal tolerance that is still above zero, both ends of the 32-bit int
    // range, and NaN with infinity. Each must still end in a STRING item, not an ERROR.
    for (const char *text : { "formatFrequency(1e300, 1e-320)", "formatFrequency(-5, 1e308)",
                              "formatFrequency(1, 1, -2147483648, 2147483647)", "formatFrequency(0 / 0, 1 / 0)" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(evaluateExpression(context.chain, QString::fromUtf8(text)).kind(), KvExprKind::STRING);
    }
}
