#include "toolkit/fitter/router/KvSatFormula.h"

#include <algorithm>
#include <cadical.hpp>
#include <climits>

namespace orvia::config_toolkit::fitter::router {

namespace {

// The variables a call of the solver assigns for the work of one conflict, and the steps of its search (decisions
// and conflicts) it may take per conflict of the budget.
constexpr std::uint64_t kVariablesPerConflict = 2;
constexpr std::uint64_t kStepsPerConflict = 8;
// Up to this many literals, at most one is said pair by pair; beyond, by a sequential counter.
constexpr std::size_t kPairwiseAtMost = 16;
// The prices of a call's work in units of the route searches' work, a unit being about as long as a step of those
// searches, as measured on the router's formulas from a few hundred to tens of thousands of variables: a call
// first takes up every variable; a conflict costs a little of its own and the more the longer the clause it learns
// and the larger the formula, as a long learnt clause is long to derive and to propagate over again; a step of the
// search (a decision or a conflict, each with its propagation) costs the more the larger the formula, and on
// formulas of many connections a call meets few conflicts for many steps.
constexpr std::uint64_t kWorkPerVariableOfACall = 1;
// The formula's rules, built and taken in once: per literal of its clauses, counted at the first call after them.
constexpr std::uint64_t kWorkPerLiteralOfARule = 2;
constexpr std::uint64_t kWorkOfAConflict = 175;
constexpr std::uint64_t kWorkPerLearntLiteralAndThousandVariables = 7;
constexpr std::uint64_t kWorkPerStepAndThousandVariables = 25;
// A learnt clause is priced by at most so many literals: the long ones a long chain of muxes gives are cheap.
constexpr int kLongestPricedClause = 32;
// The most conflicts of a round of a call, beyond four calls' worth of a formula's variables.
constexpr std::uint64_t kConflictsPerRound = 4000;

} // namespace

// Counts the clauses the solver learns, one per conflict, and their literals: the measure of its work, the same on
// every machine.
class KvSatFormula::LearntClauseCounter : public CaDiCaL::Learner
{
public:
    bool learning(int size) override
    {
        ++count;
        literals += std::uint64_t(std::clamp(size, 0, kLongestPricedClause));
        return false;
    }
    void learn(int) override { }

    std::uint64_t count = 0;
    std::uint64_t literals = 0;
};

// Counts the times the solver asks whether to stop, once a step of its search (a decision or a conflict, each with
// its propagation), and stops it past a limit of steps or once the work of the round, at the formula's prices,
// reaches what the round may do: conflicts alone do not bound a call that propagates much and meets few.
class KvSatFormula::StepCounter : public CaDiCaL::Terminator
{
public:
    struct Prices
    {
        std::uint64_t conflict = 0;
        std::uint64_t learntLiteral = 0;
        std::uint64_t step = 0;
    };

    explicit StepCounter(const LearntClauseCounter &learnt)
        : m_learnt(learnt)
    {
    }

    bool terminate() override
    {
        ++steps;
        return stopped();
    }

    void startRound(const Prices &prices, std::uint64_t maxWork)
    {
        m_prices = prices;
        m_roundMaxWork = maxWork;
        m_conflictsBefore = m_learnt.count;
        m_literalsBefore = m_learnt.literals;
        m_stepsBefore = steps;
    }
    std::uint64_t roundSteps() const { return steps - m_stepsBefore; }
    std::uint64_t roundWork() const
    {
        return (m_learnt.count - m_conflictsBefore) * m_prices.conflict
            + (m_learnt.literals - m_literalsBefore) * m_prices.learntLiteral + roundSteps() * m_prices.step;
    }
    // Past the limit of steps, or the round's work at what it may do.
    bool stopped() const { return steps > limit || roundWork() >= m_roundMaxWork; }

    std::uint64_t steps = 0;
    std::uint64_t limit = 0;

private:
    const LearntClauseCounter &m_learnt;
    Prices m_prices;
    std::uint64_t m_roundMaxWork = UINT64_MAX;
    std::uint64_t m_conflictsBefore = 0;
    std::uint64_t m_literalsBefore = 0;
    std::uint64_t m_stepsBefore = 0;
};

KvSatFormula::KvSatFormula(Aim aim)
    : m_solver(std::make_unique<CaDiCaL::Solver>())
    , m_learnt(std::make_unique<LearntClauseCounter>())
    , m_stepper(std::make_unique<StepCounter>(*m_learnt))
{
    // Where only a model counts, the solver stays in its stable mode (its "sat" configuration): rare restarts, and
    // decisions that take a variable without a suggested value as the best assignment found so far had it, which
    // reaches the routings of a set's formula sooner and its proofs later.
    if (aim == Aim::FindModel)
        m_solver->configure("sat");
    m_solver->set("quiet", 1);
    // The lucky assignments it tries first each propagate the whole formula, in every call, for routes that a call
    // seldom finds so.
    m_solver->set("lucky", 0);
    // Decisions try false first: a model holds few states unless the clauses ask for more.
    m_solver->set("phase", 0);
    m_solver->connect_learner(m_learnt.get());
    m_solver->connect_terminator(m_stepper.get());
}

KvSatFormula::~KvSatFormula()
{
    m_solver->disconnect_learner();
    m_solver->disconnect_terminator();
}

int KvSatFormula::reserve(int count)
{
    const int first = m_variables + 1;
    m_variables += count;
    return first;
}

void KvSatFormula::addClause(std::initializer_list<int> literals)
{
    for (const int literal : literals)
        m_solver->add(literal);
    m_solver->add(0);
    m_literals += literals.size();
}

void KvSatFormula::addClause(const std::vector<int> &literals)
{
    for (const int literal : literals)
        m_solver->add(literal);
    m_solver->add(0);
    m_literals += literals.size();
}

void KvSatFormula::atMostOne(const std::vector<int> &literals)
{
    const std::size_t count = literals.size();
    if (count <= kPairwiseAtMost) {
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t j = i + 1; j < count; ++j)
                addClause({ -literals[i], -literals[j] });
        }
        return;
    }
    // s_i: one of the first i + 1 literals holds.
    int previous = newVariable();
    addClause({ -literals[0], previous });
    for (std::size_t i = 1; i < count; ++i) {
        addClause({ -literals[i], -previous });
        if (i + 1 == count)
            break;
        const int next = newVariable();
        addClause({ -literals[i], next });
        addClause({ -previous, next });
        previous = next;
    }
}

void KvSatFormula::atMost(const std::vector<int> &literals, int most)
{
    if (most <= 0) {
        for (const int literal : literals)
            addClause({ -literal });
        return;
    }
    if (std::size_t(most) >= literals.size())
        return;
    if (most == 1) {
        atMostOne(literals);
        return;
    }
    // counts[j]: at least j + 1 of the literals so far hold (a sequential counter).
    const std::size_t k = std::size_t(most);
    std::vector<int> counts(k);
    for (int &count : counts)
        count = newVariable();
    addClause({ -literals[0], counts[0] });
    for (std::size_t j = 1; j < k; ++j)
        addClause({ -counts[j] });
    for (std::size_t i = 1; i < literals.size(); ++i) {
        std::vector<int> next(k);
        for (int &count : next)
            count = newVariable();
        addClause({ -literals[i], next[0] });
        for (std::size_t j = 0; j < k; ++j) {
            addClause({ -counts[j], next[j] });
            if (j > 0)
                addClause({ -literals[i], -counts[j - 1], next[j] });
        }
        addClause({ -literals[i], -counts[k - 1] });
        counts = std::move(next);
    }
}

void KvSatFormula::suggest(int literal)
{
    m_solver->phase(literal);
}

bool KvSatFormula::holds(int literal) const
{
    return m_solver->val(literal) > 0;
}

void KvSatFormula::startBudget(std::uint64_t conflicts, std::uint64_t maxWork)
{
    m_budget = conflicts;
    m_maxWork = maxWork;
    m_conflicts = 0;
    m_work = 0;
    m_solves = 0;
    m_stepper->steps = 0;
    m_stepper->limit = conflicts > UINT64_MAX / kStepsPerConflict ? UINT64_MAX : conflicts * kStepsPerConflict;
}

bool KvSatFormula::budgetSpent() const
{
    return m_conflicts >= m_budget || m_work >= m_maxWork || m_stepper->steps > m_stepper->limit;
}

KvSearchOutcome KvSatFormula::solve()
{
    // A call is made of rounds of a bounded number of conflicts each, so that a round that ends short of a model
    // goes on with the next while the budget lasts. A call counts at least a conflict per so many variables against
    // the budget of conflicts, as it gives each of them a value and the solver takes up its clauses again. Where no
    // budget of conflicts (and so of steps) bounds a round, as in the decision of a whole set, the solver stops
    // within the round where its work reaches what is left: one round on a formula of many connections may
    // otherwise take seconds.
    const std::uint64_t variables = std::uint64_t(m_variables);
    const std::uint64_t weighed = variables * m_variableWeight / 100;
    const std::uint64_t callCost = 1 + variables / kVariablesPerConflict;
    const std::uint64_t roundConflicts = std::max<std::uint64_t>(kConflictsPerRound, 4 * callCost);
    const bool stopWithinRound = m_budget == UINT64_MAX;
    StepCounter::Prices prices;
    prices.conflict = kWorkOfAConflict;
    prices.learntLiteral = std::max<std::uint64_t>(1, weighed * kWorkPerLearntLiteralAndThousandVariables / 1000);
    prices.step = std::max<std::uint64_t>(1, weighed * kWorkPerStepAndThousandVariables / 1000);
    // Where no budget of conflicts counts the call's taking up of its formula, the rules added since the last call
    // are counted by their literals, built and taken in whether the solver then runs or not.
    if (stopWithinRound)
        m_work += (m_literals - m_literalsCharged) * kWorkPerLiteralOfARule;
    m_literalsCharged = m_literals;
    bool first = true;
    for (;;) {
        const std::uint64_t callWork = first ? variables * kWorkPerVariableOfACall : 0;
        if (budgetSpent())
            return KvSearchOutcome::Stopped;
        const std::uint64_t workLeft = m_maxWork - m_work - std::min(callWork, m_maxWork - m_work);
        const std::uint64_t left = std::min({ m_budget - m_conflicts, workLeft / prices.conflict + 1, roundConflicts });
        m_solver->limit("conflicts", int(std::min<std::uint64_t>(left, INT_MAX)));
        m_stepper->startRound(prices, stopWithinRound ? workLeft : UINT64_MAX);
        const std::uint64_t before = m_learnt->count;
        const int status = m_solver->solve();
        m_conflicts += std::max<std::uint64_t>(first ? callCost : 1, m_learnt->count - before);
        m_work += callWork + m_stepper->roundWork();
        if (first)
            ++m_solves;
        first = false;
        if (status == 10)
            return KvSearchOutcome::Found;
        if (status == 20)
            return KvSearchOutcome::NoneExists;
        // Stopped by the round's limit of conflicts: on with the next round while the budget lasts; stopped by the
        // steps or the work, the call ends.
        if (m_stepper->stopped())
            return KvSearchOutcome::Stopped;
    }
}

} // namespace orvia::config_toolkit::fitter::router
