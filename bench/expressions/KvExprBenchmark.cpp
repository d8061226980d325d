// Parse and evaluation costs of the expression evaluator. The arithmetic cases run through muparser too, as the
// reference for what one would otherwise use.
#include "toolkit/expressions/KvExprContextChain.h"
#include "toolkit/expressions/KvExprContextFormatting.h"
#include "toolkit/expressions/KvExprContextMath.h"
#include "toolkit/expressions/KvExprEval.h"

#include <QStringList>

#include <benchmark/benchmark.h>
#include <muParser.h>

using namespace orvia::config_toolkit::expressions;

namespace {

// How the parameter context answers: numbers through lookupIdentifier only, as most contexts do; numbers through
// lookupValue too, as a context that holds plain numbers may; or the stored texts that parameter values are.
enum class Parameters { NumberItems, NumberValues, Texts };

// Knows the identifiers n, x, y and name, as a personality context would.
class ParameterContext : public IKvExprContext
{
public:
    explicit ParameterContext(Parameters answers)
        : m_answers(answers)
    {
    }

    // The string name is answered alike in every mode; only the numbers depend on m_answers. An
    // empty result means that the identifier is not known here.
    std::optional<KvExprItem> lookupIdentifier(const KvExprTypeMgr &types, const QString &name) override
    {
        if (name == QLatin1String("name"))
            return KvExprItem(types.stringType(), m_name);
        const std::optional<qlonglong> value = number(name);
        if (!value)
            return std::nullopt;
        // The choice is between two ready texts only: 7 gives the first and any other number gives
        // "3". A new value in number() therefore needs a text of its own here.
        if (m_answers == Parameters::Texts)
            return KvExprItem(types.stringType(), *value == 7 ? m_seven : m_three);
        return KvExprItem(types.int64Type(), *value);
    }
    // Answers numbers directly in the NumberValues mode alone; the other modes go to the base
    // class, so their cost includes its default way. The values must agree with number(), or the
    // modes would evaluate different sums. The identifier name goes to the base class in every
    // mode.
    std::optional<KvExprValue> lookupValue(const KvExprTypeMgr &types, const KvExprName &name) override
    {
        if (m_answers != Parameters::NumberValues)
            return IKvExprContext::lookupValue(types, name);
        if (name == m_x || name == m_n)
            return KvExprValue(types.int64Type(), qlonglong(7));
        if (name == m_y)
            return KvExprValue(types.int64Type(), qlonglong(3));
        return IKvExprContext::lookupValue(types, name);
    }
    // No function is known here, so calls such as sqrt or padLeft are left to the other contexts
    // of the chain.
    std::optional<KvExprItem> callFunction(const KvExprTypeMgr &, const QString &,
                                           const std::vector<KvExprItem> &) override
    {
        return std::nullopt;
    }
    // NumberValues refuses at once, without the base class. The other modes keep the default, so
    // they show what a context pays that does not override this method.
    std::optional<KvExprValue> callFunctionValue(const KvExprTypeMgr &types, const KvExprName &name,
                                                 const KvExprArguments &arguments) override
    {
        if (m_answers == Parameters::NumberValues)
            return std::nullopt; // knows no functions
        return IKvExprContext::callFunctionValue(types, name, arguments);
    }

private:
    // The same 7 and 3 are given to muparser as doubles for x and y; change them together, or the
    // two evaluators no longer work on the same input.
    static std::optional<qlonglong> number(const QString &name)
    {
        if (name == QLatin1String("n") || name == QLatin1String("x"))
            return 7;
        if (name == QLatin1String("y"))
            return 3;
        return std::nullopt;
    }

    Parameters m_answers;
    // Kept like the value texts of parameters, which contexts hand over without building them again.
    const QString m_name = QStringLiteral("sensor");
    const QString m_seven = QStringLiteral("7");
    const QString m_three = QStringLiteral("3");
    // Built once with the context, so lookupValue compares against finished names instead of
    // making them from text on every lookup.
    const KvExprName m_n { QStringLiteral("n") };
    const KvExprName m_x { QStringLiteral("x") };
    const KvExprName m_y { QStringLiteral("y") };
};

// The chain is given the addresses of its sibling members. It is declared last, so they are
// constructed before it and destroyed after it, and the struct should be used in place, since the
// chain of a copy would still point at the original's members.
struct Contexts
{
    explicit Contexts(Parameters answers = Parameters::NumberItems)
        : parameters(answers)
    {
    }

    ParameterContext parameters;
    KvExprContextFormatting formatting;
    KvExprContextMath math;
    KvExprContextChain chain { &parameters, &formatting, &math };
};

// 1 + 2 - 3 + 4 ... with 50 operators; with variables, x + y - x + y ...
std::string operatorChain(bool variables)
{
    std::string text = variables ? "x" : "1";
    // The 50 steps from 2 to 51 add on even and subtract on odd numbers. The constants come to 1 -
    // 25 = -24; with x = 7 and y = 3 the result is 7 + 25 * 3 - 25 * 7 = -93.
    for (int i = 2; i <= 51; ++i)
        text += (i % 2 ? " - " : " + ") + (variables ? std::string(i % 2 ? "x" : "y") : std::to_string(i));
    return text;
}

// muparser folds constant expressions into one value when it compiles them; the cases with the variables x and
// y (7 and 3) measure its evaluation.
const std::string simpleArithmetic = "(1 + 2) * 3 - 8 / 4";
// With x = 7 and y = 3 muparser's doubles give 9 * 3 - 1.75 = 25.25.
const std::string variableArithmetic = "(x + 2) * y - x / 4";
const std::string builtInCall = "sqrt(16) + abs(-2.5)";
const std::string variableBuiltInCall = "sqrt(x) + abs(-y)";

// The whole text is handed over in every iteration, so the figure includes finding the cached
// expression by its text. The conversion to QString is done beforehand. The contexts answer as
// NumberItems here, while evaluateHeld defaults to NumberValues; for variables, compare with its
// ItemLookup cases.
void evaluateCached(benchmark::State &state, const std::string &expression)
{
    Contexts contexts;
    const QString text = QString::fromStdString(expression);
    KvExprEval &evaluator = KvExprEval::instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluator.parseAndCacheExpression(contexts.chain, text));
}

// A caller that keeps the cached expression and evaluates it again without handing over the text.
void evaluateHeld(benchmark::State &state, const std::string &expression,
                  Parameters answers = Parameters::NumberValues)
{
    // Parsing and caching end before the loop, which leaves only the evaluation with its lookups
    // in the measured time.
    Contexts contexts(answers);
    KvExprEval &evaluator = KvExprEval::instance();
    const KvExprCachedExpression cached = evaluator.cacheExpression(QString::fromStdString(expression));
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluator.evaluateCached(contexts.chain, cached));
}

// DefineVar stores the address of the variable, so x and y must live as long as the parser.
// SetExpr only takes the text; the first Eval compiles it, and later ones run the compiled form.
void evaluateMuparser(benchmark::State &state, const std::string &expression)
{
    double x = 7;
    double y = 3;
    mu::Parser parser;
    parser.DefineVar("x", &x);
    parser.DefineVar("y", &y);
    parser.SetExpr(expression);
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.Eval());
}

// Nothing is evaluated, so no contexts are needed. The text mixes comparison, logic, a condition,
// nested calls, a shift and concatenation to bring many kinds of syntax into one parse.
void BM_ParseNewText(benchmark::State &state)
{
    const QString text
        = QStringLiteral("n > 3 && name ne \"x\" ? padLeft(toHex(n * 16 + 1), 8, \"0\") : (n << 2) . \"_\"");
    KvExprEval &evaluator = KvExprEval::instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluator.parseExpression(text));
}
BENCHMARK(BM_ParseNewText);

// Parse of a new text and its first evaluation, without the cache; muparser keeps its parser object.
void BM_ParseArithmetic(benchmark::State &state)
{
    Contexts contexts;
    const QString text = QString::fromStdString(variableArithmetic);
    KvExprEval &evaluator = KvExprEval::instance();
    // The parsed expression is used once and dropped, so no iteration profits from the one before.
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluator.parseExpression(text)->evaluate(contexts.chain, evaluator.types()));
}
BENCHMARK(BM_ParseArithmetic);

void BM_ParseArithmeticMuparser(benchmark::State &state)
{
    double x = 7;
    double y = 3;
    mu::Parser parser;
    parser.DefineVar("x", &x);
    parser.DefineVar("y", &y);
    for (auto _ : state) {
        // Setting the text again discards the compiled form and makes the next Eval parse anew;
        // without this line only the first iteration would measure parsing.
        parser.SetExpr(variableArithmetic);
        benchmark::DoNotOptimize(parser.Eval());
    }
}
BENCHMARK(BM_ParseArithmeticMuparser);

void BM_CachedSimpleArithmetic(benchmark::State &state)
{
    evaluateCached(state, simpleArithmetic);
}
BENCHMARK(BM_CachedSimpleArithmetic);

void BM_CachedSimpleArithmeticMuparser(benchmark::State &state)
{
    evaluateMuparser(state, simpleArithmetic);
}
BENCHMARK(BM_CachedSimpleArithmeticMuparser);

void BM_CachedVariableArithmetic(benchmark::State &state)
{
    evaluateCached(state, variableArithmetic);
}
BENCHMARK(BM_CachedVariableArithmetic);

void BM_CachedVariableArithmeticMuparser(benchmark::State &state)
{
    evaluateMuparser(state, variableArithmetic);
}
BENCHMARK(BM_CachedVariableArithmeticMuparser);

// The chain text is built once as an argument, before the timed loop starts.
void BM_CachedOperatorChain(benchmark::State &state)
{
    evaluateCached(state, operatorChain(false));
}
BENCHMARK(BM_CachedOperatorChain);

void BM_CachedOperatorChainMuparser(benchmark::State &state)
{
    evaluateMuparser(state, operatorChain(false));
}
BENCHMARK(BM_CachedOperatorChainMuparser);

void BM_CachedVariableOperatorChain(benchmark::State &state)
{
    evaluateCached(state, operatorChain(true));
}
BENCHMARK(BM_CachedVariableOperatorChain);

void BM_CachedVariableOperatorChainMuparser(benchmark::State &state)
{
    evaluateMuparser(state, operatorChain(true));
}
BENCHMARK(BM_CachedVariableOperatorChainMuparser);

void BM_CachedBuiltInCall(benchmark::State &state)
{
    evaluateCached(state, builtInCall);
}
BENCHMARK(BM_CachedBuiltInCall);

void BM_CachedBuiltInCallMuparser(benchmark::State &state)
{
    evaluateMuparser(state, builtInCall);
}
BENCHMARK(BM_CachedBuiltInCallMuparser);

void BM_CachedVariableBuiltInCall(benchmark::State &state)
{
    evaluateCached(state, variableBuiltInCall);
}
BENCHMARK(BM_CachedVariableBuiltInCall);

void BM_CachedVariableBuiltInCallMuparser(benchmark::State &state)
{
    evaluateMuparser(state, variableBuiltInCall);
}
BENCHMARK(BM_CachedVariableBuiltInCallMuparser);

// Mixes text and number operands: with name as sensor and n as 7 the result is sensor_7_cfg. There
// is no muparser case beside it, as the parser used here computes with doubles.
void BM_CachedConcatenation(benchmark::State &state)
{
    evaluateCached(state, "name . \"_\" . n . \"_cfg\"");
}
BENCHMARK(BM_CachedConcatenation);

// The macro evaluates its arguments when the case runs, before evaluateHeld enters its loop, so
// building an operator chain is not timed. These six cases use the default NumberValues.
BENCHMARK_CAPTURE(evaluateHeld, SimpleArithmetic, simpleArithmetic);
BENCHMARK_CAPTURE(evaluateHeld, VariableArithmetic, variableArithmetic);
BENCHMARK_CAPTURE(evaluateHeld, OperatorChain, operatorChain(false));
BENCHMARK_CAPTURE(evaluateHeld, VariableOperatorChain, operatorChain(true));
BENCHMARK_CAPTURE(evaluateHeld, BuiltInCall, builtInCall);
BENCHMARK_CAPTURE(evaluateHeld, VariableBuiltInCall, variableBuiltInCall);
// Parameter values reach expressions as texts, which every operator converts.
BENCHMARK_CAPTURE(evaluateHeld, TextParameterArithmetic, variableArithmetic, Parameters::Texts);
// Each of the 51 operands is answered as the text "7" or "3", so this case shows the conversion
// cost at its most frequent.
BENCHMARK_CAPTURE(evaluateHeld, TextParameterOperatorChain, operatorChain(true), Parameters::Texts);
// Contexts that answer only through lookupIdentifier.
BENCHMARK_CAPTURE(evaluateHeld, ItemLookupArithmetic, variableArithmetic, Parameters::NumberItems);
// The same expression as VariableOperatorChain, so the difference between the two is the cost of
// answering through items.
BENCHMARK_CAPTURE(evaluateHeld, ItemLookupOperatorChain, operatorChain(true), Parameters::NumberItems);
BENCHMARK_CAPTURE(evaluateHeld, ItemLookupBuiltInCall, variableBuiltInCall, Parameters::NumberItems);

// The three embedded expressions give SENSOR, 7 and 15. The figure covers the whole expansion,
// including finding the expressions in the text and joining the results with the parts between
// them.
void BM_ExpandThreeExpressions(benchmark::State &state)
{
    Contexts contexts;
    const QString text = QStringLiteral("#define `${toUpper(name)}`_CHANNEL (`${n}`u) /* `${n * 2 + 1}` pins */");
    for (auto _ : state)
        benchmark::DoNotOptimize(KvExprEval::evaluateString(contexts.chain, text));
}
BENCHMARK(BM_ExpandThreeExpressions);

} // namespace

// Supplies main with the benchmark library's own command-line handling, so this program must not
// define another one.
BENCHMARK_MAIN();
