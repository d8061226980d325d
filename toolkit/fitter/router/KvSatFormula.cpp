#include "toolkit/fitter/router/KvSatFormula.h"

#include "toolkit/fitter/router/KvRouteShares.h"

#include <algorithm>
#include <cadical.hpp>
#include <climits>

namespace orvia::config_toolkit::fitter::router {

// Counts the clauses the solver learns, one per conflict, and their literals: the measure of its work, the same on
// every machine.
class KvSatFormula::LearntClauseCounter : public CaDiCaL::Learner
{
public:
    bool learning(int size) override
    {
        ++count;
        literals += std::uint64_t(std::clamp(size, 0, KvRouteShares::longestPricedClause));
        return false;
    }
    void learn(int) override { }

    std::uint64_t count = 0;
    std::uint64_t literals = 0;
};

// Counts the times the solver asks whether to stop, once a step of its search (a decision or a conflict, each with
// its propagation), and stops it once the work of the round, at the formula's prices, reaches what the round may do:
// conflicts alone do not bound a call that propagates much and meets few. The solver does not ask between conflicts
// that follow one another (runs of a dozen were seen), so that it is stopped short of the cap by the most work it
// did between two asks so far, and at least a conflict that learns a clause of the longest priced length.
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
        const std::uint64_t work = roundWork();
        m_widestLeap = std::max(m_widestLeap, work - m_workAsked);
        m_workAsked = work;
        m_nearCap = m_nearCap || m_widestLeap > m_roundWorkCap - std::min(m_roundWorkCap, work);
        return stopped();
    }

    void startRound(const Prices &prices, std::uint64_t maxWork, std::uint64_t workCap)
    {
        m_prices = prices;
        m_roundMaxWork = maxWork;
        m_roundWorkCap = workCap;
        m_widestLeap = std::max(m_widestLeap,
                                prices.step + prices.conflict
                                    + prices.learntLiteral * std::uint64_t(KvRouteShares::longestPricedClause));
        m_workAsked = 0;
        m_nearCap = false;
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
    // The round's work at what it may do, or near the cap.
    bool stopped() const { return m_nearCap || roundWork() >= m_roundMaxWork; }

private:
    const LearntClauseCounter &m_learnt;
    Prices m_prices;
    std::uint64_t m_roundMaxWork = UINT64_MAX;
    std::uint64_t m_roundWorkCap = UINT64_MAX;
    // The most work between two asks of the solver so far, the round's work at its last ask, and whether the next
    // leap as wide would take the round past its cap.
    std::uint64_t m_widestLeap = 0;
    std::uint64_t m_workAsked = 0;
    bool m_nearCap = false;
    std::uint64_t m_conflictsBefore = 0;
    std::uint64_t m_literalsBefore = 0;
    std::uint64_t steps = 0;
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
    if (!admits(literals.size()))
        return;
    for (const int literal : literals)
        m_solver->add(literal);
    m_solver->add(0);
    m_literals += literals.size();
}

void KvSatFormula::addClause(const std::vector<int> &literals)
{
    if (!admits(literals.size()))
        return;
    for (const int literal : literals)
        m_solver->add(literal);
    m_solver->add(0);
    m_literals += literals.size();
}

bool KvSatFormula::admits(std::size_t literals)
{
    m_rulesCutShort
        = m_rulesCutShort || literals * KvRouteShares::perLiteralOfARule > m_workCap - std::min(m_workCap, work());
    return !m_rulesCutShort;
}

void KvSatFormula::atMostOne(const std::vector<int> &literals)
{
    const std::size_t count = literals.size();
    if (count <= KvRouteShares::pairwiseAtMostOne) {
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

std::uint64_t KvSatFormula::work() const
{
    return m_work + (m_literals - m_literalsCharged) * KvRouteShares::perLiteralOfARule;
}

KvSearchOutcome KvSatFormula::solve()
{
    // A call is made of rounds of a bounded number of conflicts each, priced at the formula's size, so that a round
    // that ends short of a model goes on with the next while the bound lasts; the solver stops within a round where
    // its work reaches the bound, as one round on a formula of many connections may otherwise take seconds. The call
    // takes up every variable.
    const std::uint64_t variables = std::uint64_t(m_variables);
    const std::uint64_t weighed = variables * m_variableWeight / 100;
    const std::uint64_t roundConflicts
        = std::max<std::uint64_t>(KvRouteShares::conflictsPerRound, 4 * (1 + variables / 2));
    StepCounter::Prices prices;
    prices.conflict = KvRouteShares::perConflict;
    prices.learntLiteral
        = std::max<std::uint64_t>(1, weighed * KvRouteShares::perLearntLiteralAndThousandVariables / 1000);
    prices.step = std::max<std::uint64_t>(1, weighed * KvRouteShares::perStepAndThousandVariables / 1000);
    if (m_rulesCutShort)
        return KvSearchOutcome::Stopped;
    m_work = work();
    m_literalsCharged = m_literals;
    bool first = true;
    for (;;) {
        const std::uint64_t callWork = first ? variables * KvRouteShares::perVariableOfACall : 0;
        if (m_work >= m_maxWork || m_work >= m_workCap || callWork > m_workCap - m_work)
            return KvSearchOutcome::Stopped;
        // The rounds are of the same conflicts whatever is left, so that a larger bound lets the solver go on where
        // a smaller one stopped it, the same way.
        const std::uint64_t workLeft = m_maxWork - m_work - std::min(callWork, m_maxWork - m_work);
        m_solver->limit("conflicts", int(std::min<std::uint64_t>(roundConflicts, INT_MAX)));
        m_stepper->startRound(prices, workLeft, m_workCap - m_work - callWork);
        const int status = m_solver->solve();
        m_work += callWork + m_stepper->roundWork();
        if (first)
            ++m_solves;
        first = false;
        if (status == 10)
            return KvSearchOutcome::Found;
        if (status == 20)
            return KvSearchOutcome::NoneExists;
        // Stopped by the round's limit of conflicts: on with the next round while the budget lasts; stopped by the
        // work, the call ends.
        if (m_stepper->stopped())
            return KvSearchOutcome::Stopped;
    }
}

} // namespace orvia::config_toolkit::fitter::router
