/*
 * Builds the items, the recording context and the result texts that the expression tests share.
 * Items take their types from the evaluator's own registry, the one a cast in an expression is
 * resolved against. During an evaluation the context notes each name it is asked, and a test then
 * compares that list with the expected one. Results and errors both end as plain text, so a table
 * row can state either.
 */
#include "KvExprTestSupport.h"

#include <sstream>

namespace orvia::test {

KvExprItem exprItem(KvExprKind kind, const QVariant &value)
{
    const KvExprTypeMgr &types = exprTypes();
    switch (kind) {
    case KvExprKind::BOOL:
        return KvExprItem(types.boolType(), value);
    case KvExprKind::ERROR:
        return KvExprItem(types.errorType(), value);
    case KvExprKind::FLOAT:
        return KvExprItem(types.floatType(), value);
    case KvExprKind::INT64:
        return KvExprItem(types.int64Type(), value);
    case KvExprKind::UINT64:
        return KvExprItem(types.uint64Type(), value);
    default:
        // STRING ends up here, and so does ENUM, which therefore gives a STRING item.
        return KvExprItem(types.stringType(), value);
    }
}

std::optional<KvExprItem> KvExprRecordingContext::lookupIdentifier(const KvExprTypeMgr &, const QString &name)
{
    asked << name;
    const auto found = identifiers.find(name);
    if (found == identifiers.end())
        return std::nullopt;
    return found->second;
}

std::optional<KvExprItem> KvExprRecordingContext::callFunction(const KvExprTypeMgr &types, const QString &name,
                                                               const std::vector<KvExprItem> &arguments)
{
    // Noted before the name is checked, so a refused q() is listed as well. The parentheses tell a
    // call from an identifier.
    asked << name + QStringLiteral("()");
    if (name != QLatin1String("f") && name != QLatin1String("g") && name != QLatin1String("h"))
        return std::nullopt;
    QStringList texts;
    for (const KvExprItem &argument : arguments)
        texts << argument.text();
    // The two-argument arg() fills both places in one pass, so a %1 inside an argument's text is
    // left as it is.
    return KvExprItem(types.stringType(), QStringLiteral("%1(%2)").arg(name, texts.join(QLatin1Char(','))));
}

KvExprItem evaluateExpression(IKvExprContext &context, const QString &expression)
{
    return KvExprEval::instance().parseAndCacheExpression(context, expression);
}

QString printedTree(const QString &expression)
{
    try {
        const KvExprAstNodePtr tree = KvExprEval::instance().parseExpression(expression);
        std::ostringstream out;
        tree->print(out);
        return QString::fromStdString(out.str());
    } catch (const std::exception &exception) {
        return QString::fromUtf8(exception.what());
    }
}

QString describe(const KvExprItem &item)
{
    return kindText(item.kind()) + QLatin1Char(' ') + item.text();
}

} // namespace orvia::test
