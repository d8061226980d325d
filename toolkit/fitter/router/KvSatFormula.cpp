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
// The work of the route searches a conflict counts for, the more the more clauses the solver has learnt (those it
// keeps are looked at again as it propagates: a long search on a small formula that has learnt tens of thousands
// takes twenty microseconds a conflict), and a step of the solver's search per thousand variables of the formula:
// a step propagates over more clauses the larger the formula, and on formulas of many connections a call meets few
// conflicts for many steps.
constexpr std::uint64_t kWorkOfAConflict = 100;
constexpr std::uint64_t kLearntClausesPerUnitOfAConflict = 100;
constexpr std::uint64_t kWorkPerStepAndThousandVariables = 25;
// The most conflicts of a round of a call, beyond four calls' worth of a formula's variables.
constexpr std::uint64_t kConflictsPerRound = 4000;

} // namespace

// Counts the clauses the solver learns, one per conflict: the measure of its work, the same on every machine.
class KvSatFormula::LearntClauseCounter : public CaDiCaL::Learner
{
public:
    bool learning(int) override
    {
        ++count;
        return false;
    }
    void learn(int) override { }

    std::uint64_t count = 0;
};

// Counts the times the solver asks whether to stop, once a step of its search (a decision or a conflict, each with
// its propagation), and stops it past a limit: conflicts alone do not bound a call that propagates much and meets
// few.
class KvSatFormula::StepCounter : public CaDiCaL::Terminator
{
public:
    bool terminate() override { return ++steps > limit; }

    std::uint64_t steps = 0;
    std::uint64_t limit = 0;
};

KvSatFormula::KvSatFormula()
    : m_solver(std::make_unique<CaDiCaL::Solver>())
    , m_learnt(std::make_unique<LearntClauseCounter>())
    , m_stepper(std::make_unique<StepCounter>())
{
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
}

void KvSatFormula::addClause(const std::vector<int> &literals)
{
    for (const int literal : literals)
        m_solver->add(literal);
    m_solver->add(0);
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

std::uint64_t KvSatFormula::steps() const
{
    return m_stepper->steps;
}

KvSatFormula::Answer KvSatFormula::solve()
{
    // A call gives the solver a number of conflicts, and a conflict costs the more the more clauses it has learnt
    // by then: a call is made of rounds of a bounded number of conflicts each, every round's conflicts priced by the
    // clauses learnt at its end, so that a long call on a small formula does not run on far past the budget.
    const std::uint64_t callCost = 1 + std::uint64_t(m_variables) / kVariablesPerConflict;
    const std::uint64_t roundConflicts = std::max<std::uint64_t>(kConflictsPerRound, 4 * callCost);
    bool first = true;
    for (;;) {
        if (budgetSpent())
            return Answer::Stopped;
        const std::uint64_t perConflict = kWorkOfAConflict + m_learnt->count / kLearntClausesPerUnitOfAConflict;
        const std::uint64_t left
            = std::min({ m_budget - m_conflicts, (m_maxWork - m_work) / perConflict + 1, roundConflicts });
        m_solver->limit("conflicts", int(std::min<std::uint64_t>(left, INT_MAX)));
        const std::uint64_t before = m_learnt->count;
        const std::uint64_t stepsBefore = m_stepper->steps;
        const int status = m_solver->solve();
        // A call costs at least a conflict per so many variables, as it gives each of them a value and the solver
        // takes up its clauses again; a round that goes on with a call costs its conflicts.
        const std::uint64_t conflicts = std::max<std::uint64_t>(first ? callCost : 1, m_learnt->count - before);
        m_conflicts += conflicts;
        m_work += conflicts * (kWorkOfAConflict + m_learnt->count / kLearntClausesPerUnitOfAConflict)
            + (m_stepper->steps - stepsBefore) * std::uint64_t(m_variables) * kWorkPerStepAndThousandVariables / 1000;
        if (first)
            ++m_solves;
        first = false;
        if (status == 10)
            return Answer::Model;
        if (status == 20)
            return Answer::NoModel;
        // Stopped by the round's limit of conflicts: on with the next round while the budget lasts; stopped by the
        // steps, the call ends.
        if (m_stepper->steps > m_stepper->limit)
            return Answer::Stopped;
    }
}

} // namespace orvia::config_toolkit::fitter::router
