#pragma once

#include "base/KvError.h"
#include "base/KvResultOrError.h"
#include "toolkit/expressions/IKvExprAstNode.h"
#include "toolkit/expressions/KvExprCachedExpression.h"
#include "toolkit/expressions/KvExprItem.h"
#include "toolkit/expressions/KvExprKind.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <QCoreApplication>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace orvia::config_toolkit::personalities {
struct KvParamEvaluationResultObj;
}

namespace orvia::config_toolkit::expressions {

class IKvExprContext;
class KvExprProgram;

// The one entry into the expression language. Texts hold expressions between the markers "`${" and "}`";
// each distinct expression text is parsed once and its tree, with the evaluation form built from it, kept for the
// life of the process. No exception leaves the evaluator: failures come back as ERROR items or failed results.
//
// One mutex serialises every parse and evaluation of the process and is held while contexts answer, so no
// context may call back into the evaluator.
class KvExprEval
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::expressions::KvExprEval)

public:
    KvExprEval(const KvExprEval &) = delete;
    KvExprEval &operator=(const KvExprEval &) = delete;
    virtual ~KvExprEval();

    // The process-wide evaluator, created on first use.
    static KvExprEval &instance();

    // The text as the wanted kind: STRING expands every embedded expression; another kind evaluates a text that
    // is one embedded expression, or converts any other text as a plain value.
    static KvExprItem evaluate(IKvExprContext &context, const QString &text, KvExprKind kind);
    // An embedded expression as bool; any other text is true exactly when it is "true".
    static KvResultOrError<bool> evaluateBool(IKvExprContext &context, const QString &text);
    // The text with each embedded expression replaced by its value, from left to right; the first failure
    // ends the expansion.
    static KvResultOrError<QString> evaluateString(IKvExprContext &context, const QString &text);
    // Parses every expression that evaluating the text (as a whole embedded expression, or expanded as a string)
    // would parse, and keeps the parses for those evaluations; nothing is evaluated, and a text that does not
    // parse is left for its evaluation to report.
    static void prepare(const QString &text);
    // evaluateString, appending to the target only on success.
    static KvError appendEvaluatedString(IKvExprContext &context, const QString &text, QString &target);
    // BOOL, FLOAT, INT64, UINT64 and STRING convert the item; other kinds give an ERROR.
    static KvExprItem convertToKind(const KvExprItem &item, KvExprKind kind);
    // A parameter as an identifier's value: its value text once evaluated successfully, an ERROR otherwise. The
    // value is asked for only then (a signal parameter's value joins its connections).
    static KvExprItem paramResultToItem(const KvExprTypeMgr &types,
                                        const personalities::KvParamEvaluationResultObj &result,
                                        const std::function<QString()> &value, const QString &name);
    // Whether the whole text is one embedded expression: it starts with "`${" and ends with "}`".
    static bool isEmbeddedExpression(const QString &text);
    // The inner text of an embedded expression.
    static QString stripExpressionMarkers(const QString &text);

    // Parses (once) and evaluates an inner expression text under the lock.
    KvExprItem parseAndCacheExpression(IKvExprContext &context, const QString &expression);
    // The kept parse of an inner expression text, parsed now when the text is new, for callers that evaluate
    // the same text again.
    KvExprCachedExpression cacheExpression(const QString &expression);
    // The same result as parseAndCacheExpression of the expression's text, without looking the text up.
    KvExprItem evaluateCached(IKvExprContext &context, const KvExprCachedExpression &expression);
    // The tree of an inner expression text, or KvExprParser::syntax_error. The scanner is not reentrant: only
    // under the lock, or where nothing else can evaluate.
    KvExprAstNodePtr parseExpression(const QString &expression);

    // The registry of every item the evaluator and its trees create; enumerations that casts may name are
    // added to it.
    KvExprTypeMgr &types() { return m_types; }

private:
    KvExprEval();

    struct CacheEntry
    {
        QString text;
        KvExprAstNodePtr tree;
        std::unique_ptr<KvExprProgram> program;
    };

    // The scanner's input and the parser with its state, made once and reused by every parse.
    struct Parsing;

    // parseAndCacheExpression of a text that may be part of another, looked up without a copy.
    KvExprItem evaluateExpression(IKvExprContext &context, QStringView expression);
    // The same with the text's qHash (seed 0), the key of its entry, already computed.
    KvExprItem evaluateExpression(IKvExprContext &context, QStringView expression, uint hash);
    // The entry of the text of that hash, parsed and stored when new; throws the parse's exception. Only under
    // the lock.
    const KvExprProgram &cachedProgram(QStringView expression, uint hash);
    // parseExpression of a text that may be part of another.
    KvExprAstNodePtr parse(QStringView expression);
    // Only under the lock.
    KvExprItem evaluateProgram(IKvExprContext &context, const KvExprProgram &program);

    // Keyed by the qHash (seed 0) of the entry's text; texts of equal hashes share a key.
    std::unordered_multimap<uint, CacheEntry> m_cache;
    std::unique_ptr<Parsing> m_parsing;
    // A standard mutex: its uncontended lock and unlock cost a third of a QMutex's, paid on every evaluation.
    std::mutex m_mutex;
    KvExprTypeMgr m_types;
};

// "Parameter evaluation failed. ", translated once; other subsystems recognise failed parameters by it.
const QString &parameterEvaluationFailedText();
// "Undefined identifier \"%1\"", translated once; other subsystems recognise undefined names by it.
const QString &undefinedIdentifierText();

} // namespace orvia::config_toolkit::expressions
