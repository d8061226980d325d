// libFuzzer entry: every input is parsed, printed and evaluated as one expression, and expanded as a text with
// embedded expressions. Any crash, sanitizer report or exception that leaves the evaluator is a finding, and so is
// an evaluation form whose result or failure differs from the tree's.
#include "toolkit/expressions/KvExprContextChain.h"
#include "toolkit/expressions/KvExprContextFormatting.h"
#include "toolkit/expressions/KvExprContextMath.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/expressions/KvExprProgram.h"
#include "toolkit/expressions/KvExprType.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>

using namespace orvia::config_toolkit::expressions;

namespace {

// Answers identifiers by their first letter with a value of one kind, so operators meet every kind.
class KindsContext : public IKvExprContext
{
public:
    std::optional<KvExprItem> lookupIdentifier(const KvExprTypeMgr &types, const QString &name) override
    {
        const char first = name.isEmpty() ? '\0' : name.at(0).toLatin1();
        switch (first) {
        case 'b':
            return KvExprItem(types.boolType(), true);
        case 'd':
            return KvExprItem(types.floatType(), -0.5);
        case 'i':
            return KvExprItem(types.int64Type(), qlonglong(-9223372036854775807LL - 1));
        case 'u':
            return KvExprItem(types.uint64Type(), qulonglong(18446744073709551615ULL));
        case 's':
            return KvExprItem(types.stringType(), name);
        default:
            return std::nullopt;
        }
    }

    std::optional<KvExprItem> callFunction(const KvExprTypeMgr &, const QString &name,
                                           const std::vector<KvExprItem> &arguments) override
    {
        if (name == QLatin1String("first") && !arguments.empty())
            return arguments.front();
        return std::nullopt;
    }
};

struct Contexts
{
    KindsContext kinds;
    KvExprContextFormatting formatting;
    KvExprContextMath math;
    KvExprContextChain chain { &kinds, &formatting, &math };
};

// Everything a caller could tell apart of a result, or the failure's message.
QString outcome(const std::function<KvExprItem()> &evaluate)
{
    try {
        const KvExprItem item = evaluate();
        const char *variantType = item.value().typeName();
        return item.type()->name() + QLatin1Char(' ') + QString::fromLatin1(variantType ? variantType : "none")
            + QLatin1Char(' ') + item.text();
    } catch (const std::exception &exception) {
        return QStringLiteral("failed ") + QString::fromUtf8(exception.what());
    }
}

// The evaluator's own parse and evaluation without its cache, which would grow with every input; the evaluation
// form built from the tree must give what the tree gives.
void parseAndEvaluate(KvExprEval &evaluator, IKvExprContext &context, const QString &text)
{
    try {
        const KvExprAstNodePtr tree = evaluator.parseExpression(text);
        std::ostringstream printed;
        tree->print(printed);
        tree->evaluate(context, evaluator.types()).toString();
        const KvExprProgram program(*tree, evaluator.types());
        const QString byTree = outcome([&] { return tree->evaluate(context, evaluator.types()); });
        const QString byProgram = outcome([&] { return program.evaluate(context, evaluator.types()); });
        if (byTree != byProgram)
            std::abort();
    } catch (const std::exception &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Contexts contexts;
    KvExprEval &evaluator = KvExprEval::instance();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));

    parseAndEvaluate(evaluator, contexts.chain, text);
    // Only short texts go through the cache, to keep its growth small over a long run.
    if (size <= 16) {
        for (KvExprKind kind : { KvExprKind::BOOL, KvExprKind::FLOAT, KvExprKind::INT64, KvExprKind::UINT64 })
            KvExprEval::evaluate(contexts.chain, QStringLiteral("`${%1}`").arg(text), kind);
        KvExprEval::evaluateBool(contexts.chain, QStringLiteral("`${%1}`").arg(text));
    }
    KvExprEval::evaluateString(contexts.chain, text);
    return 0;
}
