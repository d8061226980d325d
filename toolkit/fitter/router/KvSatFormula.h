#pragma once

#include "toolkit/fitter/router/KvSearchOutcome.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace CaDiCaL {
class Solver;
}

namespace orvia::config_toolkit::fitter::router {

// A formula for the CDCL SAT solver CaDiCaL that the route searches add their rules to, one connection's or those of
// every connection of a set of nets on one solver: the variables handed out so far, clauses and the cardinality rules
// they need, and calls of the solver within a budget of work. Work is counted at the prices of KvRouteShares, in the
// units of the route searches, so that the router's one bound holds both: the conflicts the solver meets, the
// literals of the clauses it learns and its steps, the variables a call takes up and the literals of the rules added
// since the last call; never in time, so that an answer is the same on every machine. The solver is stopped within a
// call where its work reaches the budget.
class KvSatFormula
{
public:
    // What the caller asks of the calls: Decide, where a model and the proof that there is none both count;
    // FindModel, where only a model counts (the caller learns nothing from the proof).
    enum class Aim { Decide, FindModel };

    explicit KvSatFormula(Aim aim = Aim::Decide);
    KvSatFormula(const KvSatFormula &) = delete;
    KvSatFormula &operator=(const KvSatFormula &) = delete;
    ~KvSatFormula();

    // Hands out count variables in a row; the first of them.
    int reserve(int count);
    int newVariable() { return reserve(1); }
    // The price of the work per variable of the formula, in hundredths of the measured one (100 unless set): a
    // formula that keeps only what a model may hold propagates over more of itself per variable.
    void weighVariables(int percent) { m_variableWeight = std::uint64_t(percent); }

    // Whether a rule was not added, as it would have taken the work past the cap: no call is made on the formula
    // then.
    bool rulesCutShort() const { return m_rulesCutShort; }

    void addClause(std::initializer_list<int> literals);
    void addClause(const std::vector<int> &literals);
    void atMostOne(const std::vector<int> &literals);
    // At most `most` of the literals hold (a sequential counter beyond one).
    void atMost(const std::vector<int> &literals, int most);
    // The solver tries the literal's value first.
    void suggest(int literal);
    // Whether the latest model gives the literal true.
    bool holds(int literal) const;

    // The calls stop where the formula's work in all reaches maxWork; the formula's work never passes workCap
    // (capWork).
    void boundWork(std::uint64_t maxWork, std::uint64_t workCap = UINT64_MAX)
    {
        m_maxWork = maxWork;
        m_workCap = workCap;
    }
    // What only cuts the formula off: a rule whose literals, or a call whose own price (the variables it takes up),
    // or a step of the solver that would take the work past workCap is not added or begun.
    void capWork(std::uint64_t workCap) { m_workCap = workCap; }
    // One call of the solver within what is left of the bound.
    KvSearchOutcome solve();
    // The work of the formula so far: its calls, and the literals of its rules, built and taken in once, counted as
    // they are added.
    std::uint64_t work() const;
    int solves() const { return m_solves; }

private:
    class LearntClauseCounter;
    class StepCounter;

    // Whether a clause of so many literals is added, within the rules' limit.
    bool admits(std::size_t literals);

    std::unique_ptr<CaDiCaL::Solver> m_solver;
    std::unique_ptr<LearntClauseCounter> m_learnt;
    std::unique_ptr<StepCounter> m_stepper;
    int m_variables = 0;
    std::uint64_t m_variableWeight = 100;
    // The literals of the clauses added, and of those whose work a call has counted.
    std::uint64_t m_literals = 0;
    std::uint64_t m_literalsCharged = 0;
    bool m_rulesCutShort = false;
    std::uint64_t m_maxWork = 0;
    std::uint64_t m_workCap = UINT64_MAX;
    std::uint64_t m_work = 0;
    int m_solves = 0;
};

} // namespace orvia::config_toolkit::fitter::router
