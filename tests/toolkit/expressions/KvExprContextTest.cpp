/*
 * Checks how a chain of contexts finds the answer for a name, and the interned names used for the
 * look-up. Two small contexts stand at the ends of the chains: one answers with items that carry
 * its label, the other answers x by value. Their public counters show which context was really
 * asked, which the result alone can't prove. The tests vary the order, nest chains, leave a chain
 * empty and ask a context without a chain, and the first context that gives an answer, even an
 * error, must end the search.
 */
#include "KvExprTestSupport.h"

#include "toolkit/expressions/KvExprName.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvia::test;

namespace {

// Knows x and the function f, both answered with its own label; records how often it is asked.
class LabelledContext : public IKvExprContext
{
public:
    // With ERROR as the kind, the same class plays a context that knows the name but fails on it.
    explicit LabelledContext(const char *label, KvExprKind answerKind = KvExprKind::STRING)
        : m_label(QString::fromLatin1(label))
        , m_answerKind(answerKind)
    {
    }

    std::optional<KvExprItem> lookupIdentifier(const KvExprTypeMgr &, const QString &name) override
    {
        // Counted before the name is compared, so a look-up that ends in no answer counts too.
        ++asked;
        if (name != QLatin1String("x"))
            return std::nullopt;
        return exprItem(m_answerKind, m_label);
    }

    std::optional<KvExprItem> callFunction(const KvExprTypeMgr &, const QString &name,
                                           const std::vector<KvExprItem> &arguments) override
    {
        ++asked;
        if (name != QLatin1String("f"))
            return std::nullopt;
        // The arguments are added after the label, so f(1, "two") asked of B gives "B 1 two" and
        // shows their order and text.
        QString text = m_label;
        for (const KvExprItem &argument : arguments)
            text += QLatin1Char(' ') + argument.text();
        return exprItem(m_answerKind, text);
    }

    int asked = 0;

private:
    QString m_label;
    KvExprKind m_answerKind;
};

// Answers x through lookupValue by its interned name, as a number given without an item; every other name, and
// every lookupIdentifier, the default way. Counts the answers given by value.
class ValueContext : public IKvExprContext
{
public:
    explicit ValueContext(qlonglong x)
        : m_x(x)
    {
    }

    // Gives x the same number as lookupValue does, so evaluation by item and by value can be
    // compared.
    std::optional<KvExprItem> lookupIdentifier(const KvExprTypeMgr &types, const QString &name) override
    {
        if (name == QLatin1String("x"))
            return KvExprItem(types.int64Type(), m_x);
        if (name == QLatin1String("y"))
            return KvExprItem(types.stringType(), QStringLiteral("y text"));
        return std::nullopt;
    }
    std::optional<KvExprValue> lookupValue(const KvExprTypeMgr &types, const KvExprName &name) override
    {
        // Names compare as interned names here, without a text comparison. Passing the rest to the
        // base class is what lets y, known just to lookupIdentifier, still be found.
        if (name != m_name)
            return IKvExprContext::lookupValue(types, name);
        ++answeredByValue;
        return KvExprValue(types.int64Type(), m_x);
    }
    std::optional<KvExprItem> callFunction(const KvExprTypeMgr &, const QString &,
                                           const std::vector<KvExprItem> &) override
    {
        return std::nullopt;
    }

    int answeredByValue = 0;

private:
    // Interned once per context, so a look-up only has to compare with it.
    const KvExprName m_name { QStringLiteral("x") };
    qlonglong m_x;
};

} // namespace

// Case and trailing spaces count as part of a name, and the name of a null text differs from x.
TEST(KvExprName, NamesOfOneTextAreOne)
{
    const KvExprName x(QStringLiteral("x"));
    EXPECT_EQ(x, KvExprName(QString::fromLatin1("x")));
    EXPECT_NE(x, KvExprName(QStringLiteral("X")));
    EXPECT_NE(x, KvExprName(QStringLiteral("x ")));
    EXPECT_NE(KvExprName(QString()), x);
    EXPECT_EQ(KvExprName(QStringLiteral("someName_2")).text(), QStringLiteral("someName_2"));
}

TEST(KvExprName, ThreadsInterningTheSameTextsGetTheSameNames)
{
    constexpr int threadCount = 4;
    constexpr int nameCount = 500;
    // Sized before the threads start, so each thread appends to its own inner vector and the outer
    // one never moves.
    std::vector<std::vector<KvExprName>> made(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&made, t] {
            for (int i = 0; i < nameCount; ++i)
                made[t].emplace_back(QStringLiteral("threadName%1").arg(i));
        });
    }
    // The joins must come before the vectors are read below; they end the writes and make them
    // visible here.
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 0; i < nameCount; ++i) {
        // Comparing threads 1 to 3 with thread 0 is enough to show that all four agree. The text
        // check after it rules out names that are equal but wrong.
        for (int t = 1; t < threadCount; ++t)
            ASSERT_EQ(made[t][i], made[0][i]) << i;
        ASSERT_EQ(made[0][i].text(), QStringLiteral("threadName%1").arg(i));
    }
}

// With x = 5, x * 3 - x / 2 is 15 - 2 = 13, because dividing two integers drops the fraction. The
// case with y mixes an answer by value and one by item in a single expression, and z is known to
// no context in the chain.
TEST(KvExprContextChain, AnswersByValueCountLikeAnswersByItem)
{
    const struct
    {
        const char *expression;
        const char *expected;
    } cases[] = {
        { "x", "INT64 5" },
        { "x * 3 - x / 2", "INT64 13" },
        { "x . \"_\" . y", "STRING 5_y text" },
        { "x > 4 ? y : \"small\"", "STRING y text" },
        { "cast(string, x + 1)", "STRING 6" },
        { "sqrt(x - 1)", "FLOAT 2" },
        { "z", "ERROR Undefined identifier \"z\"" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        ValueContext values(5);
        KvExprContextMath math;
        KvExprContextChain chain { &values, &math };
        EXPECT_EQ(describe(evaluateExpression(chain, QString::fromUtf8(c.expression))), QString::fromUtf8(c.expected));
        // The tree the evaluation form is built from asks lookupIdentifier; both give the same.
        EXPECT_EQ(describe(KvExprEval::instance().parseExpression(QString::fromUtf8(c.expression))
                               ->evaluate(chain, KvExprEval::instance().types())),
                  QString::fromUtf8(c.expected));
    }
}

TEST(KvExprContextChain, FirstAnswerWinsWhetherByValueOrByItem)
{
    ValueContext values(5);
    LabelledContext labelled("B");
    KvExprContextChain valuesFirst { &values, &labelled };
    EXPECT_EQ(describe(evaluateExpression(valuesFirst, QStringLiteral("x + 1"))), QStringLiteral("INT64 6"));
    // The counter proves that x came through lookupValue; an answer through lookupIdentifier would
    // give the same 6 but leave it at 0.
    EXPECT_EQ(values.answeredByValue, 1);
    EXPECT_EQ(labelled.asked, 0);

    KvExprContextChain labelledFirst { &labelled, &values };
    // Here the labelled context comes first and has no lookupValue of its own, so its item must
    // win over the value that the later context could give. The count therefore stays at 1.
    EXPECT_EQ(describe(evaluateExpression(labelledFirst, QStringLiteral("x . 1"))), QStringLiteral("STRING B1"));
    EXPECT_EQ(values.answeredByValue, 1);

    // A chain inside a chain passes the value on.
    KvExprContextChain inner { &values };
    KvExprContextChain outer { &inner, &labelled };
    EXPECT_EQ(describe(evaluateExpression(outer, QStringLiteral("x - 1"))), QStringLiteral("INT64 4"));
    EXPECT_EQ(values.answeredByValue, 2);

    // A context asked directly, without a chain.
    EXPECT_EQ(describe(evaluateExpression(values, QStringLiteral("x * 2 + 1"))), QStringLiteral("INT64 11"));
    EXPECT_EQ(values.answeredByValue, 3);
}

TEST(KvExprContextChain, FirstAnswerWins)
{
    LabelledContext a("A");
    LabelledContext b("B");
    KvExprContextChain ab { &a, &b };
    // Built from a vector instead of a braced list; both forms must keep the given order.
    KvExprContextChain ba(std::vector<IKvExprContext *> { &b, &a });
    EXPECT_EQ(describe(evaluateExpression(ab, QStringLiteral("x"))), QStringLiteral("STRING A"));
    EXPECT_EQ(b.asked, 0);
    EXPECT_EQ(describe(evaluateExpression(ba, QStringLiteral("x"))), QStringLiteral("STRING B"));

    // An ERROR item is still an answer. Only nullopt passes the question on, so b must not be
    // asked to make up for the failure.
    LabelledContext failing("A failed", KvExprKind::ERROR);
    KvExprContextChain failingFirst { &failing, &b };
    // The evaluation through ba above has already asked b, so the count has to start again from
    // zero.
    b.asked = 0;
    EXPECT_EQ(describe(evaluateExpression(failingFirst, QStringLiteral("f(1)"))), QStringLiteral("ERROR A failed 1"));
    EXPECT_EQ(b.asked, 0);
}

TEST(KvExprContextChain, UnknownNamesFallThrough)
{
    KvExprContextFormatting formatting;
    LabelledContext b("B");
    KvExprContextChain inner { &formatting };
    KvExprContextChain outer { &inner, &b };
    // The formatting context doesn't know f, so the inner chain as a whole has no answer and the
    // outer one goes on to b.
    EXPECT_EQ(describe(evaluateExpression(outer, QStringLiteral("f(1, \"two\")"))), QStringLiteral("STRING B 1 two"));
    // One expression, two sources: x comes from b and toUpper from the inner chain.
    EXPECT_EQ(describe(evaluateExpression(outer, QStringLiteral("toUpper(x)"))), QStringLiteral("STRING B"));

    // With nobody to ask, the evaluator itself supplies the errors for unknown names and
    // functions.
    KvExprContextChain empty(std::vector<IKvExprContext *> {});
    EXPECT_EQ(describe(evaluateExpression(empty, QStringLiteral("x"))),
              QStringLiteral("ERROR Undefined identifier \"x\""));
    EXPECT_EQ(describe(evaluateExpression(empty, QStringLiteral("f()"))),
              QStringLiteral("ERROR Unsupported function \"f\""));
}
