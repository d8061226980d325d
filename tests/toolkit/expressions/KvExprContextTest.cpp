#include "KvExprTestSupport.h"

#include <gtest/gtest.h>

using namespace orvia::test;

namespace {

// Knows x and the function f, both answered with its own label; records how often it is asked.
class LabelledContext : public IKvExprContext
{
public:
    explicit LabelledContext(const char *label, KvExprKind answerKind = KvExprKind::STRING)
        : m_label(QString::fromLatin1(label))
        , m_answerKind(answerKind)
    {
    }

    std::optional<KvExprItem> lookupIdentifier(const KvExprTypeMgr &, const QString &name) override
    {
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

} // namespace

TEST(KvExprContextChain, FirstAnswerWins)
{
    LabelledContext a("A");
    LabelledContext b("B");
    KvExprContextChain ab { &a, &b };
    KvExprContextChain ba(std::vector<IKvExprContext *> { &b, &a });
    EXPECT_EQ(describe(evaluateExpression(ab, QStringLiteral("x"))), QStringLiteral("STRING A"));
    EXPECT_EQ(b.asked, 0);
    EXPECT_EQ(describe(evaluateExpression(ba, QStringLiteral("x"))), QStringLiteral("STRING B"));

    LabelledContext failing("A failed", KvExprKind::ERROR);
    KvExprContextChain failingFirst { &failing, &b };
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
    EXPECT_EQ(describe(evaluateExpression(outer, QStringLiteral("f(1, \"two\")"))), QStringLiteral("STRING B 1 two"));
    EXPECT_EQ(describe(evaluateExpression(outer, QStringLiteral("toUpper(x)"))), QStringLiteral("STRING B"));

    KvExprContextChain empty(std::vector<IKvExprContext *> {});
    EXPECT_EQ(describe(evaluateExpression(empty, QStringLiteral("x"))),
              QStringLiteral("ERROR Undefined identifier \"x\""));
    EXPECT_EQ(describe(evaluateExpression(empty, QStringLiteral("f()"))),
              QStringLiteral("ERROR Unsupported function \"f\""));
}
