#include "toolkit/expressions/KvExprEval.h"

#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/expressions/KvExprParseState.h"
#include "toolkit/expressions/KvExprParser.h"
#include "toolkit/expressions/KvExprProgram.h"
#include "toolkit/expressions/KvExprScanner.h"
#include "toolkit/expressions/KvParamEvaluationResultObj.h"

#include <cstring>
#include <exception>
#include <string>

namespace orvia::config_toolkit::expressions {

namespace {

const QLatin1String startMarker("`${");
const QLatin1String endMarker("}`");

// The next embedded expression at or after `from`: the first start marker that an end marker follows, up to the
// first end marker after it (the inner text may span lines). Matches never overlap; there is no escape.
struct EmbeddedExpression
{
    int start = -1; // of the start marker; -1 when there is none
    int innerStart = 0;
    int innerLength = 0;
    int end = 0; // just after the end marker
};

// Where the marker first occurs at or after `from`, or -1. Its first character is found with the fast search for
// one character and the rest compared in place, which costs less than a search for the whole marker.
int indexOfMarker(const QString &text, QLatin1String marker, int from)
{
    const QChar first(QLatin1Char(marker.at(0)));
    for (int at = text.indexOf(first, from); at >= 0; at = text.indexOf(first, at + 1)) {
        if (QStringView(text).mid(at).startsWith(marker))
            return at;
    }
    return -1;
}

EmbeddedExpression nextEmbeddedExpression(const QString &text, int from)
{
    EmbeddedExpression found;
    const int start = indexOfMarker(text, startMarker, from);
    if (start < 0)
        return found;
    const int innerStart = start + startMarker.size();
    const int endMarkerAt = indexOfMarker(text, endMarker, innerStart);
    if (endMarkerAt < 0)
        return found;
    found.start = start;
    found.innerStart = innerStart;
    found.innerLength = endMarkerAt - innerStart;
    found.end = endMarkerAt + endMarker.size();
    return found;
}

// The scanner reads the process-wide input only while a parse runs; this clears and resets it on every exit.
class ScannerSession
{
public:
    explicit ScannerSession(const std::string &input)
    {
        parser::KvExprScanner::setInput(input.data(), static_cast<int>(input.size()));
        parser::KvExprScanner::reset();
    }
    ~ScannerSession()
    {
        parser::KvExprScanner::reset();
        parser::KvExprScanner::setInput(nullptr, 0);
    }
    ScannerSession(const ScannerSession &) = delete;
    ScannerSession &operator=(const ScannerSession &) = delete;
};

// The text as 8-bit Latin-1, as QString::toLatin1 gives it (a character outside Latin-1 becomes '?'), into a
// buffer that keeps its capacity from one parse to the next.
void toLatin1(QStringView text, std::string &bytes)
{
    bytes.resize(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const ushort unit = text[i].unicode();
        bytes[static_cast<std::size_t>(i)] = unit > 0xff ? '?' : static_cast<char>(unit);
    }
}

bool sameText(const QString &text, QStringView other)
{
    return text.size() == other.size()
        && std::memcmp(text.constData(), other.data(), static_cast<std::size_t>(other.size()) * sizeof(QChar)) == 0;
}

// The inner text of an embedded expression, read in place.
QStringView innerText(const QString &text)
{
    return QStringView(text).mid(startMarker.size(), text.size() - startMarker.size() - endMarker.size());
}

// Memory that ran out is no error of the expression: it goes on up, to the handler that ends the run saying so.
KvExprItem errorItem(const KvExprTypeMgr &types, const std::exception &exception)
{
    if (dynamic_cast<const std::bad_alloc *>(&exception))
        throw std::bad_alloc();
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

struct KvExprEval::Parsing
{
    // The parser keeps its stack from one parse to the next; the state it refers to is made new for each.
    KvExprParseState state;
    parser::KvExprParser parser { state };
    std::string input;
};

KvExprEval::KvExprEval()
    : m_parsing(std::make_unique<Parsing>())
{
}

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
        return convertToKind(evaluator.evaluateExpression(context, innerText(text)), kind);
    return convertToKind(KvExprItem(evaluator.m_types.stringType(), text), kind);
}

KvResultOrError<bool> KvExprEval::evaluateBool(IKvExprContext &context, const QString &text)
{
    if (!isEmbeddedExpression(text))
        return text == QLatin1String("true");
    const KvExprItem result = instance().evaluateExpression(context, innerText(text)).toBool();
    if (result.kind() == KvExprKind::ERROR)
        return KvError(result.text());
    return result.value().toBool();
}

KvResultOrError<QString> KvExprEval::evaluateString(IKvExprContext &context, const QString &text)
{
    EmbeddedExpression match = nextEmbeddedExpression(text, 0);
    // Most texts hold no expression: they come back as they are, shared rather than copied.
    if (match.start < 0)
        return text;
    KvExprEval &evaluator = instance();
    QString output;
    int position = 0;
    for (; match.start >= 0; match = nextEmbeddedExpression(text, position)) {
        output += text.midRef(position, match.start - position);
        position = match.end;
        const KvExprItem value
            = evaluator.evaluateExpression(context, QStringView(text).mid(match.innerStart, match.innerLength))
                  .toString();
        if (value.kind() == KvExprKind::ERROR)
            return KvError(value.text());
        output += value.text();
    }
    output += text.midRef(position);
    return output;
}

void KvExprEval::prepare(const QString &text)
{
    EmbeddedExpression match = nextEmbeddedExpression(text, 0);
    if (match.start < 0)
        return;
    KvExprEval &evaluator = instance();
    // A text that does not parse is kept out: its evaluation parses it again and reports why.
    if (isEmbeddedExpression(text))
        evaluator.cacheExpression(innerText(text).toString());
    for (; match.start >= 0; match = nextEmbeddedExpression(text, match.end))
        evaluator.cacheExpression(text.mid(match.innerStart, match.innerLength));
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
                                         const std::function<QString()> &value, const QString &name)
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
    return KvExprItem(types.stringType(), value());
}

bool KvExprEval::isEmbeddedExpression(const QString &text)
{
    return text.startsWith(startMarker) && text.endsWith(endMarker);
}

QString KvExprEval::stripExpressionMarkers(const QString &text)
{
    return text.mid(startMarker.size(), text.size() - startMarker.size() - endMarker.size());
}

// Inlined into both entries, which each evaluation passes through.
inline KvExprItem KvExprEval::evaluateExpression(IKvExprContext &context, QStringView expression, uint hash)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const KvExprProgram *program = nullptr;
    try {
        program = &cachedProgram(expression, hash);
    } catch (const std::exception &exception) {
        return errorItem(m_types, exception);
    }
    return evaluateProgram(context, *program);
}

KvExprItem KvExprEval::parseAndCacheExpression(IKvExprContext &context, const QString &expression)
{
    return evaluateExpression(context, expression, qHash(expression, 0));
}

KvExprItem KvExprEval::evaluateExpression(IKvExprContext &context, QStringView expression)
{
    return evaluateExpression(context, expression, qHash(expression, 0));
}

KvExprCachedExpression KvExprEval::cacheExpression(const QString &expression)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    try {
        return KvExprCachedExpression(expression, &cachedProgram(expression, qHash(expression, 0)));
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &) {
        return KvExprCachedExpression(expression, nullptr);
    }
}

KvExprItem KvExprEval::evaluateCached(IKvExprContext &context, const KvExprCachedExpression &expression)
{
    if (!expression.m_program)
        return parseAndCacheExpression(context, expression.m_text);
    // A constant was computed when the form was built, which the lock of cacheExpression ordered before this.
    if (expression.m_program->isConstant())
        return expression.m_program->constantValue();
    const std::lock_guard<std::mutex> lock(m_mutex);
    return evaluateProgram(context, *expression.m_program);
}

const KvExprProgram &KvExprEval::cachedProgram(QStringView expression, uint hash)
{
    // Entries of one hash are neighbours; most hashes have one.
    for (auto cached = m_cache.find(hash); cached != m_cache.end() && cached->first == hash; ++cached) {
        if (sameText(cached->second.text, expression))
            return *cached->second.program;
    }
    CacheEntry entry;
    entry.tree = parse(expression);
    entry.program = std::make_unique<KvExprProgram>(*entry.tree, m_types);
    entry.text = expression.toString();
    return *m_cache.emplace(hash, std::move(entry))->second.program;
}

KvExprItem KvExprEval::evaluateProgram(IKvExprContext &context, const KvExprProgram &program)
{
    try {
        return program.evaluate(context, m_types);
    } catch (const std::exception &exception) {
        return errorItem(m_types, exception);
    }
}

KvExprAstNodePtr KvExprEval::parseExpression(const QString &expression)
{
    return parse(expression);
}

KvExprAstNodePtr KvExprEval::parse(QStringView expression)
{
    Parsing &parsing = *m_parsing;
    toLatin1(expression, parsing.input);
    const ScannerSession session(parsing.input);

    KvExprParseState &state = parsing.state;
    state = KvExprParseState();
    state.types = &m_types;
    if (parsing.parser.parse() != 0 || !state.root)
        throw parser::KvExprParser::syntax_error(parser::KvExprParser::location_type(), "syntax error");
    return std::move(state.root);
}

} // namespace orvia::config_toolkit::expressions
