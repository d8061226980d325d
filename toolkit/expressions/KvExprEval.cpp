#include "toolkit/expressions/KvExprEval.h"

#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/expressions/KvExprParseState.h"
#include "toolkit/expressions/KvExprParser.h"
#include "toolkit/expressions/KvExprScanner.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamEvaluationResultObj.h"

#include <QBuffer>
#include <QMutexLocker>
#include <QRegularExpression>

#include <exception>

namespace orvia::config_toolkit::expressions {

namespace {

const QLatin1String startMarker("`${");
const QLatin1String endMarker("}`");

const QRegularExpression &embeddedExpressionRegex()
{
    static const QRegularExpression regex(QStringLiteral("`\\$\\{(?<expr>.*?)\\}`"),
                                          QRegularExpression::DotMatchesEverythingOption);
    return regex;
}

// The scanner reads the process-wide input only while a parse runs; this clears and resets it on every exit.
class ScannerSession
{
public:
    explicit ScannerSession(QIODevice *input)
    {
        parser::KvExprScanner::setInput(input);
        parser::KvExprScanner::reset();
    }
    ~ScannerSession()
    {
        parser::KvExprScanner::reset();
        parser::KvExprScanner::setInput(nullptr);
    }
    ScannerSession(const ScannerSession &) = delete;
    ScannerSession &operator=(const ScannerSession &) = delete;
};

KvExprItem errorItem(const KvExprTypeMgr &types, const std::exception &exception)
{
    return KvExprItem(types.errorType(), QString::fromUtf8(exception.what()));
}

} // namespace

const QString &parameterEvaluationFailedText()
{
    static const QString text = KvExprEval::tr("Parameter evaluation failed. ");
    return text;
}

const QString &undefinedIdentifierText()
{
    static const QString text = KvExprEval::tr("Undefined identifier \"%1\"");
    return text;
}

KvExprEval::KvExprEval() = default;

KvExprEval::~KvExprEval() = default;

KvExprEval &KvExprEval::instance()
{
    static KvExprEval evaluator;
    return evaluator;
}

KvExprItem KvExprEval::evaluate(IKvExprContext &context, const QString &text, KvExprKind kind)
{
    KvExprEval &evaluator = instance();
    if (kind == KvExprKind::STRING) {
        const KvResultOrError<QString> expanded = evaluateString(context, text);
        if (expanded.isFailure())
            return KvExprItem(evaluator.m_types.errorType(), expanded.message());
        return KvExprItem(evaluator.m_types.stringType(), expanded.value());
    }
    if (isEmbeddedExpression(text))
        return convertToKind(evaluator.parseAndCacheExpression(context, stripExpressionMarkers(text)), kind);
    return convertToKind(KvExprItem(evaluator.m_types.stringType(), text), kind);
}

KvResultOrError<bool> KvExprEval::evaluateBool(IKvExprContext &context, const QString &text)
{
    if (!isEmbeddedExpression(text))
        return text == QLatin1String("true");
    const KvExprItem result = instance().parseAndCacheExpression(context, stripExpressionMarkers(text)).toBool();
    if (result.kind() == KvExprKind::ERROR)
        return KvError(result.text());
    return result.value().toBool();
}

KvResultOrError<QString> KvExprEval::evaluateString(IKvExprContext &context, const QString &text)
{
    QString output;
    int position = 0;
    auto matches = embeddedExpressionRegex().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        output += text.midRef(position, match.capturedStart() - position);
        position = match.capturedEnd();
        const KvExprItem value
            = instance().parseAndCacheExpression(context, match.captured(QStringLiteral("expr"))).toString();
        if (value.kind() == KvExprKind::ERROR)
            return KvError(value.text());
        output += value.text();
    }
    output += text.midRef(position);
    return output;
}

KvError KvExprEval::appendEvaluatedString(IKvExprContext &context, const QString &text, QString &target)
{
    const KvResultOrError<QString> expanded = evaluateString(context, text);
    if (expanded.isSuccess())
        target += expanded.value();
    return expanded.error();
}

KvExprItem KvExprEval::convertToKind(const KvExprItem &item, KvExprKind kind)
{
    switch (kind) {
    case KvExprKind::BOOL:
        return item.toBool();
    case KvExprKind::FLOAT:
        return item.toFloat();
    case KvExprKind::INT64:
        return item.toInt64();
    case KvExprKind::UINT64:
        return item.toUint64();
    case KvExprKind::STRING:
        return item.toString();
    default:
        break;
    }
    return KvExprItem(instance().m_types.errorType(), tr("Unsupported expression result type %1").arg(kindText(kind)));
}

KvExprItem KvExprEval::paramResultToItem(const KvExprTypeMgr &types,
                                         const personalities::KvParamEvaluationResultObj &result,
                                         const parameters::KvParam &parameter, const QString &name)
{
    if (result.state == personalities::KvParamEvaluationResultObj::NotEvaluated)
        return KvExprItem(types.errorType(),
                          tr("Unable to evaluate '%1'. Internal error: Incorrect parameter ordering.").arg(name));
    if (result.error.code != 0) {
        const QString &message = result.error.message();
        return KvExprItem(
            types.errorType(),
            message.startsWith(parameterEvaluationFailedText()) ? message : parameterEvaluationFailedText() + message);
    }
    return KvExprItem(types.stringType(), parameter.value());
}

bool KvExprEval::isEmbeddedExpression(const QString &text)
{
    return text.startsWith(startMarker) && text.endsWith(endMarker);
}

QString KvExprEval::stripExpressionMarkers(const QString &text)
{
    return text.mid(startMarker.size(), text.size() - startMarker.size() - endMarker.size());
}

KvExprItem KvExprEval::parseAndCacheExpression(IKvExprContext &context, const QString &expression)
{
    QMutexLocker lock(&m_mutex);
    auto cached = m_cache.find(expression);
    if (cached == m_cache.end()) {
        try {
            cached = m_cache.emplace(expression, parseExpression(expression)).first;
        } catch (const std::exception &exception) {
            return errorItem(m_types, exception);
        }
    }
    try {
        return cached->second->evaluate(context, m_types);
    } catch (const std::exception &exception) {
        return errorItem(m_types, exception);
    }
}

KvExprAstNodePtr KvExprEval::parseExpression(const QString &expression)
{
    QByteArray bytes = expression.toLatin1();
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    const ScannerSession session(&input);

    KvExprParseState state;
    state.types = &m_types;
    parser::KvExprParser parser(state);
    if (parser.parse() != 0 || !state.root)
        throw parser::KvExprParser::syntax_error(parser::KvExprParser::location_type(), "syntax error");
    return std::move(state.root);
}

} // namespace orvia::config_toolkit::expressions
