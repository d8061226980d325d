/*
 * Pins the expression language by feeding source texts to the parser and comparing what comes
 * back: an error message, a tree printed in prefix form, or a computed value. Texts go through
 * printedTree where shape or message matters, and through evaluateExpression with a
 * KvExprTestChain where the value does. The first tests are tables walked by a loop, with the
 * source text as trace. Later ones turn to limits and leftovers: long inputs, deep nesting, long
 * operator runs, and whether a failed parse disturbs the next. The leftover tests depend on the
 * order of their calls, since they look for state surviving from one parse to another.
 */
#include "KvExprTestSupport.h"

#include <gtest/gtest.h>

using namespace orvia::test;

// An unfinished string yields no token at all: alone it leaves an empty expression, and after "1
// +" the parser just meets the end of input. Comparisons do not chain, so in "1 < 2 < 3" the
// second operator is the unexpected one.
TEST(KvExprGrammar, SyntaxErrorMessages)
{
    // A suffix closes a number, so "0x3Uf" is read as 0x3U followed by the identifier f, and "1U8"
    // as 1U followed by 8; the message is then about the second token. "1uu" and "12abc" form no
    // valid token and surface as the token called error.
    const struct
    {
        const char *text;
        // Compared in full, token names such as INTEGER and EXT_IDENT included, so renaming a
        // token in the grammar changes these strings.
        const char *message;
    } cases[] = {
        { "", "Empty expression" },
        { " \t\n ", "Empty expression" },
        { "\"abc", "Empty expression" },
        { "1 +", "syntax error, unexpected end of input" },
        { "1 + \"abc", "syntax error, unexpected end of input" },
        { "1 2", "syntax error, unexpected INTEGER, expecting end of input" },
        { "f(1", "syntax error, unexpected end of input, expecting ) or \",\"" },
        { "cast(int64)", "syntax error, unexpected ), expecting \",\"" },
        { "cast(a.b, 1)", "syntax error, unexpected EXT_IDENT, expecting IDENT" },
        { "cast(cast, 1)", "syntax error, unexpected cast, expecting IDENT" },
        { "cast x", "syntax error, unexpected IDENT, expecting (" },
        { "a.b(1)", "syntax error, unexpected (, expecting end of input" },
        { "f(1)(2)", "syntax error, unexpected (, expecting end of input" },
        { "1,2", "syntax error, unexpected \",\", expecting end of input" },
        { "1 # 2", "syntax error, unexpected error, expecting end of input" },
        { "#", "syntax error, unexpected error" },
        { "1 < 2 < 3", "syntax error, unexpected <" },
        { "a == b == c", "syntax error, unexpected ==" },
        { "a == b != c", "syntax error, unexpected !=" },
        { ")", "syntax error, unexpected )" },
        { "f(1,)", "syntax error, unexpected )" },
        { "x++", "auto increment operator '++' is illegal." },
        { "++x", "auto increment operator '++' is illegal." },
        { "x--", "auto decrement operator '--' is illegal." },
        { "--x", "auto decrement operator '--' is illegal." },
        { "lt", "syntax error, unexpected lt" },
        { "eq(1)", "syntax error, unexpected eq" },
        { "1.5f", "syntax error, unexpected error" },
        { "12abc", "syntax error, unexpected error" },
        { "a 12abc", "syntax error, unexpected error, expecting end of input" },
        { "a = 1", "syntax error, unexpected error, expecting end of input" },
        { "1\r2", "syntax error, unexpected error, expecting end of input" },
        { "$1", "syntax error, unexpected error" },
        { "_a", "syntax error, unexpected error" },
        { "'a'", "syntax error, unexpected error" },
        { "a$b", "syntax error, unexpected EXT_IDENT, expecting end of input" },
        { "0x3Uf", "syntax error, unexpected IDENT, expecting end of input" },
        { "1U8", "syntax error, unexpected INTEGER, expecting end of input" },
        { "08u9", "syntax error, unexpected INTEGER, expecting end of input" },
        { "07u8", "syntax error, unexpected error" },
        { "0x", "syntax error, unexpected error" },
        { "0xg + 1", "syntax error, unexpected error" },
        { "0x1g", "syntax error, unexpected error" },
        { "0x1uu", "syntax error, unexpected error" },
        { "1uu", "syntax error, unexpected error" },
        { "0e", "syntax error, unexpected error" },
        { "1e5u", "syntax error, unexpected error" },
        { "5.x", "syntax error, unexpected error" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // printedTree returns the parser's message in place of a tree when the text does not
        // parse, so one string comparison is enough.
        EXPECT_EQ(printedTree(QString::fromUtf8(c.text)), QString::fromUtf8(c.message));
    }
}

// Each operator node prints as its symbol followed by its operands, so nesting shows which
// operator binds tighter. Source parentheses leave no trace except through the shape: "(a + b) *
// c" gives (* (+ a b) c).
TEST(KvExprGrammar, PrecedenceAndTreeShape)
{
    // Spacing decides what a dot means: "a.b" is one name, "a .b" concatenates, and "a. b" is the
    // name "a." followed by a stray identifier. Concatenation shares its level with plus and
    // groups to the left, so "a + b . c" is (cat (+ a b) c). A leading comma in an argument list
    // is accepted, as in "f(,1)". In strings a backslash just lets the next character through, so
    // \n gives the letter n.
    const struct
    {
        const char *text;
        // Holds an error message for the rows that must not parse, such as two equality operators
        // in a row.
        const char *tree;
    } cases[] = {
        { "a . b + f(1, x) * -2", "(+ (cat a b) (* (f 1 x) (- 2)))" },
        { "c ? \"s\" : cast(float, 1)", "(if c then s else (cast 1 to float))" },
        { "x ? y : z ? 1 : 2", "(if x then y else (if z then 1 else 2))" },
        { "x ? a || b : c", "(if x then (|| a b) else c)" },
        { "x || y ? 1 : 2", "(if (|| x y) then 1 else 2)" },
        { "a || b && c", "(|| a (&& b c))" },
        { "a | b ^ c & d", "(| a (^ b (& c d)))" },
        { "a & b == c", "(& a (== b c))" },
        { "a != b < c", "(!= a (< b c))" },
        { "a != b eq c", "syntax error, unexpected eq" },
        { "a < b << c", "(< a (<< b c))" },
        { "a << b + c", "(<< a (+ b c))" },
        { "a + b . c", "(cat (+ a b) c)" },
        { "a - b - c", "(- (- a b) c)" },
        { "a / b % c * d", "(* (% (/ a b) c) d)" },
        { "- x * y", "(* (- x) y)" },
        { "! a && b", "(&& (! a) b)" },
        { "- ! ~ x", "(- (! (~ x)))" },
        { "+5", "5" },
        { "-5", "(- 5)" },
        { "- 5", "(- 5)" },
        { "(a + b) * c", "(* (+ a b) c)" },
        { "a eq b ne c", "syntax error, unexpected ne" },
        { "a lt b", "(strlt a b)" },
        { "a gt b", "(strgt a b)" },
        { "a le b", "(strle a b)" },
        { "a ge b", "(strge a b)" },
        { "a ne b", "(strne a b)" },
        { "a <= b", "(<= a b)" },
        { "a >= b", "(>= a b)" },
        { "a > b", "(> a b)" },
        { "a >> b", "(>> a b)" },
        { "a.b", "a.b" },
        { "a .b", "(cat a b)" },
        { "a. b", "syntax error, unexpected IDENT, expecting end of input" },
        { "a..b.9", "a..b.9" },
        { "$x.y", "$x.y" },
        { "1 . 5", "(cat 1 5)" },
        { "f()", "(f)" },
        { "f(,1)", "(f 1)" },
        { "f(g(1), h(2, 3))", "(f (g 1) (h 2 3))" },
        { "lte + castx + true1 + TRUE", "(+ (+ (+ lte castx) true1) TRUE)" },
        { "1\n+\r\n2", "(+ 1 2)" },
        { "\"a\\\"b\"", "a\"b" },
        { "\"a\\nb\"", "anb" },
        { "\"a\\\\b\"", "a\\b" },
        { "\"two\nlines\"", "two\nlines" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(printedTree(QString::fromUtf8(c.text)), QString::fromUtf8(c.tree));
    }
}

// Integers without a suffix are int64 and wrap: 18446744073709551615 is 2^64 - 1, whose bits read
// as -1, while the u suffix keeps the value as uint64.
TEST(KvExprGrammar, LiteralValues)
{
    // A leading zero means octal only if the digits allow it: "017" is 1 * 8 + 7 = 15, but "08" is
    // decimal 8. Literals too large for 64 bits still parse and fail on evaluation; the decimal
    // one is quoted in its message as 1e+20, the hexadecimal one as written.
    const struct
    {
        const char *text;
        const char *result;
    } cases[] = {
        { "0x1F", "INT64 31" },
        { "0X1f", "INT64 31" },
        { "12u", "UINT64 12" },
        { "12U", "UINT64 12" },
        { "017", "INT64 15" },
        { "007", "INT64 7" },
        { "08", "INT64 8" },
        { "18446744073709551615", "INT64 -1" },
        { "18446744073709551615u", "UINT64 18446744073709551615" },
        { "0x1FFFFFFFFFFFFFFFF", "ERROR Unable to convert \"0x1FFFFFFFFFFFFFFFF\" to int64." },
        { "99999999999999999999", "ERROR Unable to convert \"1e+20\" to int64." },
        { "1.5", "FLOAT 1.5" },
        { ".5", "FLOAT 0.5" },
        { "5.", "FLOAT 5" },
        { "1e3", "FLOAT 1000" },
        { "1.5E-3", "FLOAT 0.0015" },
        { "5.e2", "FLOAT 500" },
        { "true", "BOOL true" },
        { "false", "BOOL false" },
        { "\"abc\"", "STRING abc" },
        { "\"\"", "STRING " },
    };
    // One context serves all rows, which is fine because no literal looks up a name.
    KvExprTestChain context;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(evaluateExpression(context.chain, QString::fromUtf8(c.text))), QString::fromUtf8(c.result));
    }
}

TEST(KvExprGrammar, OnlyAsciiSurvivesInStringLiterals)
{
    KvExprTestChain context;
    // Outside Latin-1 the text already becomes "?"; a Latin-1 byte above 127 is no valid UTF-8 on the way back.
    EXPECT_EQ(evaluateExpression(context.chain, QStringLiteral("\"a\u2603b\"")).text(), QStringLiteral("a?b"));
    // The e acute becomes the single byte E9, which in UTF-8 announces a longer sequence; the b
    // after it does not continue one, so the byte turns into U+FFFD and the b survives.
    EXPECT_EQ(evaluateExpression(context.chain, QStringLiteral("\"a\u00E9b\"")).text(), QStringLiteral("a\uFFFDb"));
    // Outside quotes the same character starts no token, so it is a syntax error and not a
    // replaced character.
    EXPECT_EQ(printedTree(QStringLiteral("\u00E9")), QStringLiteral("syntax error, unexpected error"));
}

// A text longer than one read must come through with nothing lost or doubled where two reads meet,
// both between tokens and within a single token.
TEST(KvExprGrammar, LongTextsAreReadInBlocks)
{
    QStringList terms;
    for (int i = 0; i < 3000; ++i)
        terms << QStringLiteral("1");
    const QString text = terms.join(QStringLiteral(" + "));
    // 3000 digits and 2999 separators of three characters make 11,997 characters. The assertion
    // ends the test if the text gets too short to say anything about block reading.
    ASSERT_GT(text.size(), 8192);
    KvExprTestChain context;
    // The sum counts the terms, so a dropped or repeated "1" changes the result.
    EXPECT_EQ(describe(evaluateExpression(context.chain, text)), QStringLiteral("INT64 3000"));
    const QString literal = QStringLiteral("\"%1\"").arg(QString(20000, QLatin1Char('x')));
    // One token of 20,000 characters has to be pieced together from several reads; the length
    // reveals a piece lost at a join.
    EXPECT_EQ(evaluateExpression(context.chain, literal).text().size(), 20000);
}

// Starts with a text that ends inside a string literal. If the scanner stayed in that state, "a +
// b" would be swallowed as string content and not give a tree.
TEST(KvExprGrammar, NothingCarriesOverAfterAnUnfinishedString)
{
    EXPECT_EQ(printedTree(QStringLiteral("1 + \"abc")), QStringLiteral("syntax error, unexpected end of input"));
    EXPECT_EQ(printedTree(QStringLiteral("a + b")), QStringLiteral("(+ a b)"));
    // Fails on a complete but unknown token, a different way to stop than the open string above,
    // and again a plain parse follows.
    EXPECT_EQ(printedTree(QStringLiteral("1 #")),
              QStringLiteral("syntax error, unexpected error, expecting end of input"));
    EXPECT_EQ(printedTree(QStringLiteral("2")), QStringLiteral("2"));
}

namespace {

// The text is taken as Latin-1, which suits the ASCII fragments used here.
QString repeatedText(const char *text, int times)
{
    return QString::fromLatin1(text).repeated(times);
}

} // namespace

TEST(KvExprGrammar, NothingCarriesOverAfterAFailure)
{
    // Each failure stops with text left unread, values on the parser's stack or nesting still open; the next
    // parse must not see any of it. The probe opens 200 parentheses, which only fits in a fresh count.
    const QString probe = repeatedText("(", 200) + QStringLiteral("\"p\" . q") + repeatedText(")", 200);
    // The counts are chosen to add up: 200 levels left over from a failure plus the probe's 200
    // make 400, past the limit of 256, so a count that is not reset turns the probe into a nesting
    // error. The row with 300 parentheses fails on the limit itself, and the last row breaks off
    // inside a 20,000 character string.
    const struct
    {
        QString text;
        const char *message;
    } failures[] = {
        { QStringLiteral("1 2 \"abc"), "syntax error, unexpected INTEGER, expecting end of input" },
        { QStringLiteral("(a + (b * (c - #)) + \"x\")"), "syntax error, unexpected error" },
        { repeatedText("(", 200) + QStringLiteral("1 +"), "syntax error, unexpected end of input" },
        { repeatedText("x ? ", 200) + QStringLiteral("1"), "syntax error, unexpected end of input" },
        { repeatedText("- ", 255) + QStringLiteral("a++"), "auto increment operator '++' is illegal." },
        { repeatedText("(", 300) + QStringLiteral("1"), "Expression nested deeper than 256 levels" },
        { QStringLiteral("f(1, \"") + QString(20000, QLatin1Char('s')), "syntax error, unexpected end of input" },
    };
    for (const auto &failure : failures) {
        // Only the first 40 characters go into the trace, since some texts run to thousands.
        SCOPED_TRACE(failure.text.left(40).toStdString());
        EXPECT_EQ(printedTree(failure.text), QLatin1String(failure.message));
        // The 200 parentheses vanish in the printed tree and strings print without quotes, which
        // leaves (cat p q).
        EXPECT_EQ(printedTree(probe), QStringLiteral("(cat p q)"));
        // Parsed once more after the success, to show that the failure itself is repeatable and
        // does not depend on what came before.
        EXPECT_EQ(printedTree(failure.text), QLatin1String(failure.message));
    }
}

// Covers the constructs that can nest, one per row, because each grammar rule that recurses has to
// take part in the count. A rule left out would let its row build a tree thousands of levels deep.
TEST(KvExprGrammar, NestingIsBoundedBeforeAnyWalkOfTheTree)
{
    const QString tooDeep = QStringLiteral("Expression nested deeper than 256 levels");
    const struct
    {
        const char *label;
        // A plain function pointer, so the lambdas in the table must not capture anything; the
        // depth comes in as the argument.
        QString (*text)(int depth);
        const char *within; // the result 200 levels deep
    } cases[] = {
        { "not", [](int n) { return repeatedText("!", n) + QStringLiteral("true"); }, "BOOL true" },
        { "negation", [](int n) { return repeatedText("- ", n) + QStringLiteral("1"); }, "INT64 1" },
        { "unary plus", [](int n) { return repeatedText("+ ", n) + QStringLiteral("1"); }, "INT64 1" },
        { "parentheses", [](int n) { return repeatedText("(", n) + QStringLiteral("1") + repeatedText(")", n); },
          "INT64 1" },
        { "right-nested sum", [](int n) { return repeatedText("1+(", n) + QStringLiteral("1") + repeatedText(")", n); },
          "INT64 201" },
        { "conditional in the last branch", [](int n) { return repeatedText("false ? 0 : ", n) + QStringLiteral("7"); },
          "INT64 7" },
        { "conditional in the middle branch",
          [](int n) { return repeatedText("true ? ", n) + QStringLiteral("7") + repeatedText(" : 0", n); }, "INT64 7" },
        { "right-nested conditions",
          [](int n) { return repeatedText("true && (", n) + QStringLiteral("true") + repeatedText(")", n); },
          "BOOL true" },
        { "calls", [](int n) { return repeatedText("abs(", n) + QStringLiteral("-1") + repeatedText(")", n); },
          "FLOAT 1" },
        { "casts", [](int n) { return repeatedText("cast(int64, ", n) + QStringLiteral("1") + repeatedText(")", n); },
          "INT64 1" },
    };
    KvExprTestChain context;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // 200 levels stay below the limit and must still compute. An even number of "!" or "-"
        // cancels out, and the right-nested sum has 200 ones plus the innermost, 201.
        EXPECT_EQ(describe(evaluateExpression(context.chain, c.text(200))), QLatin1String(c.within));
        // 257 is one level past the limit in the message; the large depths would strain the call
        // stack if the tree were built first and checked later.
        for (const int depth : { 257, 15000, 20000 }) {
            SCOPED_TRACE(depth);
            EXPECT_EQ(describe(evaluateExpression(context.chain, c.text(depth))), QStringLiteral("ERROR ") + tooDeep);
            // Printing reports the same message as evaluating, so the refusal comes from parsing
            // and no tree reaches either walk.
            EXPECT_EQ(printedTree(c.text(depth)), tooDeep);
        }
    }
}

// The nesting limit must count nesting only. A chain of 200,000 operands has no open construct,
// although its left-leaning tree is just as deep as it is long.
TEST(KvExprGrammar, LongRunsOfOperatorsAreNotNesting)
{
    // 200,000 operands down the left side of the tree: evaluated, printed and freed without deep recursion.
    const QString sum = QStringLiteral("1") + repeatedText(" + 1", 199999);
    KvExprTestChain context;
    EXPECT_EQ(describe(evaluateExpression(context.chain, sum)), QStringLiteral("INT64 200000"));
    // Three openings in a row show the left lean; a tree grouped to the right would begin with (+
    // 1 (+.
    EXPECT_TRUE(printedTree(sum).startsWith(QStringLiteral("(+ (+ (+ ")));
}

TEST(KvExprGrammar, LongRunsOfConditionsAreNotNesting)
{
    // 100,000 operands of "&&" and "||" down the left side: built, evaluated by the tree and by the evaluation
    // form, printed and freed without deep recursion, and the right side skipped once the left side decides.
    constexpr int operands = 100000;
    // The row "mixed" has one "no" and 49,999 pairs of "yes && no", 99,999 operands, and every
    // pair has to be looked up because no pair decides the "||". In "failing part way" the lookups
    // are 1 + 500 names and then "missing", 502; the operands after it are not asked.
    const struct
    {
        const char *label;
        QString text;
        const char *result;
        const char *printedStart;
        // How many identifiers the evaluation may look up. This is what proves the skipping, as
        // the result alone would be the same with needless lookups.
        int asked;
    } cases[] = {
        { "all true", QStringLiteral("yes") + repeatedText(" && yes", operands - 1), "BOOL true", "(&& (&& ",
          operands },
        { "decided at the start", QStringLiteral("no") + repeatedText(" && undefinedName", operands - 1), "BOOL false",
          "(&& (&& ", 1 },
        { "decided at the end", repeatedText("no || ", operands - 1) + QStringLiteral("yes"), "BOOL true", "(|| (|| ",
          operands },
        { "mixed", QStringLiteral("no") + repeatedText(" || yes && no", (operands - 1) / 2), "BOOL false", "(|| (|| ",
          operands - 1 },
        { "failing part way",
          QStringLiteral("yes") + repeatedText(" && yes", 500) + QStringLiteral(" && missing")
              + repeatedText(" && yes", operands - 502),
          "ERROR Undefined identifier \"missing\"", "(&& (&& ", 502 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // A new chain for each row, because the list of asked names keeps growing with every
        // evaluation.
        KvExprTestChain byProgram;
        byProgram.recording.identifiers = { { QStringLiteral("yes"), exprItem(KvExprKind::BOOL, true) },
                                            { QStringLiteral("no"), exprItem(KvExprKind::BOOL, false) } };
        EXPECT_EQ(describe(evaluateExpression(byProgram.chain, c.text)), QLatin1String(c.result));
        // Must be read before anything else is evaluated on this chain.
        EXPECT_EQ(byProgram.recording.asked.size(), c.asked);

        KvExprTestChain byTree;
        byTree.recording.identifiers = byProgram.recording.identifiers;
        const KvExprAstNodePtr tree = KvExprEval::instance().parseExpression(c.text);
        // Walks the tree directly, without the evaluator. An undefined name comes back as an error
        // item here and not as an exception, so no handler is needed.
        EXPECT_EQ(describe(tree->evaluate(byTree.chain, exprTypes())), QLatin1String(c.result));
        // Compares the names in their order, which is stricter than the count checked above.
        EXPECT_EQ(byTree.recording.asked, byProgram.recording.asked);
        EXPECT_TRUE(printedTree(c.text).startsWith(QLatin1String(c.printedStart)));
    }
}
