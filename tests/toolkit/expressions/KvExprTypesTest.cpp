/*
 * Checks the value layer beneath the expressions: how a text is classified, how items convert
 * between types, and how failures are reported. Most checks are tables whose rows give an input
 * and the exact text expected, so the wording of messages and the printing of numbers are part of
 * what is fixed here. Failures come in two forms. A conversion returns an ERROR item that carries
 * the message, whereas operand access and item construction throw.
 */
#include "KvExprTestSupport.h"
#include "toolkit/expressions/KvExprException.h"
#include "toolkit/expressions/KvExprTextClass.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

using namespace orvia::test;

namespace {

// Gives null for an unknown name, and the tests dereference the result at once, so pass a
// registered name in its exact case.
const KvExprType *builtIn(const char *name)
{
    return exprTypes().find(QString::fromLatin1(name));
}

} // namespace

TEST(KvExprTypes, ClassifiesValueTexts)
{
    // A text that fails as an integer may still be a float. 08 is no octal number, so it is read
    // as a float, while 007 stays an integer. 18446744073709551615 is the largest unsigned 64-bit
    // value and still an integer; 99999999999999999999 is beyond it and becomes a float. The
    // suffix u belongs to integers alone, which leaves 1.5U as other text.
    const struct
    {
        const char *text;
        KvExprTextClass expected;
    } cases[] = {
        { " TRUE ", KvExprTextClass::BOOLEAN_WORD }, { "False", KvExprTextClass::BOOLEAN_WORD },
        { "12u", KvExprTextClass::INTEGER_TEXT },    { "0x1F", KvExprTextClass::INTEGER_TEXT },
        { "-5", KvExprTextClass::INTEGER_TEXT },     { "18446744073709551615", KvExprTextClass::INTEGER_TEXT },
        { "1.5", KvExprTextClass::FLOAT_TEXT },      { "1e3", KvExprTextClass::FLOAT_TEXT },
        { "08", KvExprTextClass::FLOAT_TEXT },       { "1.5U", KvExprTextClass::OTHER_TEXT },
        { "abc", KvExprTextClass::OTHER_TEXT },      { "", KvExprTextClass::OTHER_TEXT },
        { "0", KvExprTextClass::INTEGER_TEXT },      { "-0", KvExprTextClass::INTEGER_TEXT },
        { "007", KvExprTextClass::INTEGER_TEXT },    { "-09", KvExprTextClass::FLOAT_TEXT },
        { "-", KvExprTextClass::OTHER_TEXT },        { "--1", KvExprTextClass::OTHER_TEXT },
        { "123456789012345678", KvExprTextClass::INTEGER_TEXT },
        { "9223372036854775808", KvExprTextClass::INTEGER_TEXT },
        { "99999999999999999999", KvExprTextClass::FLOAT_TEXT },
        { "-99999999999999999999", KvExprTextClass::FLOAT_TEXT },
        { "12\n", KvExprTextClass::INTEGER_TEXT },   { "1 2", KvExprTextClass::OTHER_TEXT },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(classifyValueText(QString::fromUtf8(c.text)), c.expected);
        // Surrounding blanks change nothing, whichever way the text is read.
        EXPECT_EQ(classifyValueText(QLatin1Char(' ') + QString::fromUtf8(c.text) + QLatin1Char('\t')), c.expected);
    }
}

// The integer limits are tested on both sides. As a double, -9223372036854775808 still fits int64,
// but 9223372036854775808 is one past the maximum and fails. For uint64, 18446744073709549568 is
// the largest double below 2^64 and passes, while 2^64 itself fails. NaN and the infinities have
// no integer value and give an error.
TEST(KvExprTypes, ConvertsBetweenBuiltInTypes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Conversions cut off fractions and let the sign wrap. -1.5 becomes -1 for int64, and for
    // uint64 that -1 turns into 18446744073709551615. An integer text is read as int64 on its way
    // to float, so "18446744073709551615" gives -1 there, whereas a UINT64 item of the same value
    // keeps its size. Floats print with at most twelve decimals and no trailing zeros, so 1/3
    // stops after twelve threes and -1e-13 shrinks to -0. For bool, 0.000000001 is near enough to
    // zero to be false, yet a text of two blanks is true because it is not empty.
    const struct
    {
        KvExprKind kind;
        QVariant value;
        const char *target;
        const char *result;
    } cases[] = {
        // to bool
        { KvExprKind::STRING, QStringLiteral("TRUE"), "bool", "BOOL true" },
        { KvExprKind::STRING, QStringLiteral("False"), "bool", "BOOL false" },
        { KvExprKind::STRING, QStringLiteral("0"), "bool", "BOOL false" },
        { KvExprKind::STRING, QStringLiteral("0.0"), "bool", "BOOL false" },
        { KvExprKind::STRING, QStringLiteral("abc"), "bool", "BOOL true" },
        { KvExprKind::STRING, QStringLiteral("  "), "bool", "BOOL true" },
        { KvExprKind::STRING, QString(), "bool", "BOOL false" },
        { KvExprKind::FLOAT, 2.5, "bool", "BOOL true" },
        { KvExprKind::FLOAT, 0.000000001, "bool", "BOOL false" },
        { KvExprKind::INT64, qlonglong(-3), "bool", "BOOL true" },
        { KvExprKind::UINT64, qulonglong(0), "bool", "BOOL false" },
        // to int64
        { KvExprKind::STRING, QStringLiteral("010"), "int64", "INT64 8" },
        { KvExprKind::STRING, QStringLiteral("0x10"), "int64", "INT64 16" },
        { KvExprKind::STRING, QStringLiteral(" 12U "), "int64", "INT64 12" },
        { KvExprKind::STRING, QStringLiteral("1.5U"), "int64", "ERROR Unable to convert \"1.5U\" to int64." },
        { KvExprKind::STRING, QStringLiteral("18446744073709551615"), "int64", "INT64 -1" },
        { KvExprKind::STRING, QStringLiteral("2.9"), "int64", "INT64 2" },
        { KvExprKind::STRING, QStringLiteral("true"), "int64", "INT64 1" },
        { KvExprKind::FLOAT, -1.5, "int64", "INT64 -1" },
        { KvExprKind::FLOAT, 2.9, "int64", "INT64 2" },
        { KvExprKind::FLOAT, -2.9, "int64", "INT64 -2" },
        { KvExprKind::FLOAT, -9223372036854775808.0, "int64", "INT64 -9223372036854775808" },
        { KvExprKind::FLOAT, 9223372036854775808.0, "int64",
          "ERROR Unable to convert \"9223372036854776000\" to int64." },
        { KvExprKind::FLOAT, nan, "int64", "ERROR Unable to convert \"nan\" to int64." },
        { KvExprKind::UINT64, qulonglong(18446744073709551615ULL), "int64", "INT64 -1" },
        { KvExprKind::BOOL, true, "int64", "INT64 1" },
        // to uint64
        { KvExprKind::STRING, QStringLiteral("18446744073709551615"), "uint64", "UINT64 18446744073709551615" },
        { KvExprKind::STRING, QStringLiteral("-5"), "uint64", "UINT64 18446744073709551611" },
        { KvExprKind::FLOAT, -1.5, "uint64", "UINT64 18446744073709551615" },
        { KvExprKind::FLOAT, 18446744073709549568.0, "uint64", "UINT64 18446744073709549568" },
        { KvExprKind::FLOAT, 18446744073709551616.0, "uint64",
          "ERROR Unable to convert \"18446744073709552000\" to uint64." },
        { KvExprKind::FLOAT, -std::numeric_limits<double>::infinity(), "uint64",
          "ERROR Unable to convert \"-inf\" to uint64." },
        { KvExprKind::INT64, qlonglong(-1), "uint64", "UINT64 18446744073709551615" },
        // to float
        { KvExprKind::STRING, QStringLiteral("010"), "float", "FLOAT 8" },
        { KvExprKind::STRING, QStringLiteral("18446744073709551615"), "float", "FLOAT -1" },
        { KvExprKind::STRING, QStringLiteral("abc"), "float", "ERROR Unable to convert \"abc\" to float." },
        { KvExprKind::UINT64, qulonglong(18446744073709551615ULL), "float", "FLOAT 18446744073709552000" },
        { KvExprKind::BOOL, true, "float", "FLOAT 1" },
        // to string
        { KvExprKind::FLOAT, 3.0, "string", "STRING 3" },
        { KvExprKind::FLOAT, 0.25, "string", "STRING 0.25" },
        { KvExprKind::FLOAT, 1.0 / 3, "string", "STRING 0.333333333333" },
        { KvExprKind::FLOAT, 100.0, "string", "STRING 100" },
        { KvExprKind::FLOAT, 1e20, "string", "STRING 100000000000000000000" },
        { KvExprKind::FLOAT, 0.1, "string", "STRING 0.1" },
        { KvExprKind::FLOAT, -1e-13, "string", "STRING -0" },
        { KvExprKind::FLOAT, nan, "string", "STRING nan" },
        { KvExprKind::FLOAT, -std::numeric_limits<double>::infinity(), "string", "STRING -inf" },
        { KvExprKind::BOOL, false, "string", "STRING false" },
        { KvExprKind::INT64, qlonglong(-42), "string", "STRING -42" },
        // to error
        { KvExprKind::STRING, QStringLiteral(" text "), "error", "ERROR  text " },
        { KvExprKind::FLOAT, 2.0, "error", "ERROR 2" },
    };
    for (const auto &c : cases) {
        const KvExprItem source = exprItem(c.kind, c.value);
        std::ostringstream trace;
        // The trace shows the source item with its type, as several rows share the same text or
        // target.
        trace << source << " to " << c.target;
        SCOPED_TRACE(trace.str());
        EXPECT_EQ(describe(builtIn(c.target)->convert(source)), QString::fromUtf8(c.result));
    }
}

TEST(KvExprTypes, ErrorItemsPassThroughEveryConversion)
{
    // A failed conversion does not throw; it returns an ERROR item that later steps can hand on.
    const KvExprItem error = exprItem(KvExprKind::STRING, QStringLiteral("abc")).toFloat();
    ASSERT_EQ(describe(error), QStringLiteral("ERROR Unable to convert \"abc\" to float."));
    for (const char *target : { "bool", "error", "float", "int64", "uint64", "string" }) {
        SCOPED_TRACE(target);
        const KvExprItem converted = builtIn(target)->convert(error);
        // Comparing the text is not enough: a conversion to string could keep the message and
        // still turn the error into an ordinary STRING.
        EXPECT_EQ(converted.type(), error.type());
        EXPECT_EQ(converted.text(), error.text());
    }
}

TEST(KvExprTypes, ItemsCheckTheirValue)
{
    // A text is accepted as the value of an INT64 item; the constructor does not insist on the
    // exact variant type. An invalid variant, as below, is refused.
    EXPECT_EQ(describe(exprItem(KvExprKind::INT64, QStringLiteral("12"))), QStringLiteral("INT64 12"));
    try {
        exprItem(KvExprKind::INT64, QVariant());
        FAIL() << "an invalid variant was accepted";
    } catch (const KvExprException &exception) {
        EXPECT_STREQ(exception.what(), "UnknownType does not match type int64");
    }
    std::ostringstream printed;
    // An item prints its type in parentheses before its text, a type prints its name, and a kind
    // without a name, such as 42, prints its number.
    printed << exprItem(KvExprKind::FLOAT, 2.0) << ' ' << *exprTypes().uint64Type() << ' ' << KvExprKind::ENUM << ' '
            << static_cast<KvExprKind>(42);
    EXPECT_EQ(printed.str(), "(float) 2 uint64 ENUM 42");
}

// Three kinds of failure are told apart. A conversion that fails is prefixed with the expected
// type and the operator. An ERROR item throws its own message unchanged, so the first cause
// survives. An item whose variant does not hold its kind's C++ type, such as INT64 made from "x",
// is reported as a variant mismatch without naming the operator.
TEST(KvExprTypes, OperandAccessNamesTheOperator)
{
    const KvExprItem abc = exprItem(KvExprKind::STRING, QStringLiteral("abc"));
    const struct
    {
        // Wrapped in a function so that the throw happens inside the try block below, not while
        // the table is being built.
        std::function<void()> access;
        const char *message;
    } cases[] = {
        { [&] { abc.intOperand(QStringLiteral("+")); },
          "int expected for operator +: Unable to convert \"abc\" to int64." },
        { [&] { abc.uintOperand(QStringLiteral("min")); },
          "uint expected for operator min: Unable to convert \"abc\" to uint64." },
        { [&] { abc.floatOperand(QStringLiteral("*")); },
          "float expected for operator *: Unable to convert \"abc\" to float." },
        { [&] { exprItem(KvExprKind::ERROR, QStringLiteral("earlier")).stringOperand(QStringLiteral(".")); },
          "earlier" },
        { [&] { exprItem(KvExprKind::FLOAT, QStringLiteral("x")).floatOperand(QStringLiteral("-")); },
          "Expected double from variant" },
        { [&] { exprItem(KvExprKind::INT64, QStringLiteral("x")).intOperand(QStringLiteral("-")); },
          "Expected qlonglong from variant" },
        { [&] { exprItem(KvExprKind::UINT64, QStringLiteral("x")).uintOperand(QStringLiteral("-")); },
          "Expected qulonglong from variant" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.access();
            // Unlike FAIL(), this does not leave the test, so the remaining rows still run.
            ADD_FAILURE() << "no exception";
        } catch (const KvExprException &exception) {
            EXPECT_STREQ(exception.what(), c.message);
        }
    }
}

TEST(KvExprTypes, EnumTypes)
{
    // A registry of its own keeps Mode out of the evaluator's shared one.
    KvExprTypeMgr types;
    types.addEnum(QStringLiteral("Mode"),
                  { { QStringLiteral("A"), 1 }, { QStringLiteral("B"), 1 }, { QStringLiteral("C"), 3 } });
    const KvExprType *mode = types.find(QStringLiteral("Mode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->kind(), KvExprKind::ENUM);

    const auto fromText = [&](const QString &text) { return mode->convert(KvExprItem(types.stringType(), text)); };
    const KvExprItem one = fromText(QStringLiteral(" A "));
    EXPECT_EQ(describe(one), QStringLiteral("ENUM 1"));
    // A and B share the value 1, and the item keeps the number, not the name it came from. Made
    // from A, it therefore reads back as B.
    EXPECT_EQ(one.toString().text(), QStringLiteral("B"));
    EXPECT_EQ(fromText(QStringLiteral("C")).toString().text(), QStringLiteral("C"));
    // A number without an enumerator is kept and later prints as itself. Numeric texts follow the
    // int64 rules, so 2.9 is cut to 2 and true gives 1.
    EXPECT_EQ(describe(fromText(QStringLiteral("7"))), QStringLiteral("ENUM 7"));
    EXPECT_EQ(fromText(QStringLiteral("7")).toString().text(), QStringLiteral("7"));
    EXPECT_EQ(describe(fromText(QStringLiteral("2.9"))), QStringLiteral("ENUM 2"));
    EXPECT_EQ(describe(fromText(QStringLiteral("true"))), QStringLiteral("ENUM 1"));
    // Enumerator names are case-sensitive, and "a" is no number either, so nothing is left to try.
    EXPECT_EQ(describe(fromText(QStringLiteral("a"))), QStringLiteral("ERROR Unable to convert \"a\" to Mode."));
    EXPECT_EQ(describe(one.toUint64()), QStringLiteral("UINT64 1"));
    EXPECT_EQ(describe(mode->convert(KvExprItem(types.int64Type(), qlonglong(-1)))), QStringLiteral("ENUM -1"));

    try {
        // Built-in types and enums share one set of names, so an enum cannot take the name bool.
        // The check at the end shows that the built-in type is still the one found.
        types.addEnum(QStringLiteral("bool"), {});
        FAIL() << "a duplicate type was added";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Cannot add duplicate type \"bool\"");
    }
    EXPECT_EQ(types.find(QStringLiteral("Bool")), nullptr);
    EXPECT_EQ(types.find(QStringLiteral("bool")), types.boolType());
}

// This reading accepts an optional minus and up to eighteen digits without a leading zero, a
// length at which every value fits a qlonglong. No value does not mean no number: "7u" and " 7"
// are refused here, although the classification takes such suffixes and blanks as part of an
// integer.
TEST(KvExprTextClass, PlainDecimalTextsAndTheirValues)
{
    const struct
    {
        const char *text;
        std::optional<qlonglong> value;
    } cases[] = {
        { "7", 7 },
        { "0", 0 },
        { "-0", 0 },
        { "-12", -12 },
        { "123456789012345678", 123456789012345678LL },
        { "-123456789012345678", -123456789012345678LL },
        { "1234567890123456789", std::nullopt }, // more digits than always fit: the full readings decide
        { "", std::nullopt },
        { "-", std::nullopt },
        { "010", std::nullopt }, // octal
        { "-01", std::nullopt },
        { " 7", std::nullopt },
        { "7 ", std::nullopt },
        { "+1", std::nullopt },
        { "--1", std::nullopt },
        { "1a", std::nullopt },
        { "1.0", std::nullopt },
        { "7u", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plainDecimalValue(QString::fromLatin1(c.text)), c.value);
    }
    // A null string, which the table's "" does not cover because fromLatin1() makes that one empty
    // but not null.
    EXPECT_EQ(plainDecimalValue(QString()), std::nullopt);
    // QChar::isDigit() accepts this character, so a check built on it would let the text through.
    EXPECT_EQ(plainDecimalValue(QStringLiteral("1\u0663")), std::nullopt); // a digit of another script
}
