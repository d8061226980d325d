#pragma once

#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/expressions/KvExprContextChain.h"
#include "toolkit/expressions/KvExprContextFormatting.h"
#include "toolkit/expressions/KvExprContextMath.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <QStringList>

#include <map>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace orvia::test {

using namespace orvia::config_toolkit::expressions;

inline const KvExprTypeMgr &exprTypes()
{
    return KvExprEval::instance().types();
}

// An item of a built-in kind, made with the evaluator's registry.
KvExprItem exprItem(KvExprKind kind, const QVariant &value);

// A context that knows the identifiers it is given and the functions f, g and h (which answer a STRING naming
// the call, such as "f(1,x)"), and records every name it is asked, in order.
class KvExprRecordingContext : public IKvExprContext
{
public:
    std::optional<KvExprItem> lookupIdentifier(const KvExprTypeMgr &types, const QString &name) override;
    std::optional<KvExprItem> callFunction(const KvExprTypeMgr &types, const QString &name,
                                           const std::vector<KvExprItem> &arguments) override;

    std::map<QString, KvExprItem> identifiers;
    QStringList asked;
};

// The recording context first, then the built-in formatting and math contexts.
struct KvExprTestChain
{
    KvExprRecordingContext recording;
    KvExprContextFormatting formatting;
    KvExprContextMath math;
    KvExprContextChain chain { &recording, &formatting, &math };
};

// The inner expression text evaluated through the evaluator's cache.
KvExprItem evaluateExpression(IKvExprContext &context, const QString &expression);

// The tree of an inner expression text, printed; or the syntax error's message.
QString printedTree(const QString &expression);

// "KIND text", the form in which the tables state results.
QString describe(const KvExprItem &item);

} // namespace orvia::test
