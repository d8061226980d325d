#include "toolkit/fitter/router/KvSatFormula.h"

#include <gtest/gtest.h>

#include <bitset>
#include <vector>

using orvia::config_toolkit::fitter::router::KvSatFormula;
using orvia::config_toolkit::fitter::router::KvSearchOutcome;

// The cardinality rules against counting: with every literal's value given, the formula has a model exactly where at
// most `most` of the literals hold, pair by pair for a few literals, by a sequential counter beyond, and for negated
// literals as for plain ones.
TEST(KvSatFormula, AtMostHoldsExactlyWhereCountingSaysSo)
{
    const struct
    {
        int literals;
        int most;
        bool negated;
    } cases[] = {
        { 1, 0, false }, { 1, 1, false }, { 3, 1, false }, { 5, 2, false }, { 6, 3, false }, { 6, 5, false },
        { 7, 2, true },  { 5, 6, false }, { 17, 1, false }, { 18, 1, true }, { 18, 3, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.literals) + " literals, at most " + std::to_string(c.most)
                     + (c.negated ? ", negated" : ""));
        // Every assignment of a few literals; of many, those of up to most + 1 true literals at both ends.
        std::vector<unsigned long> assignments;
        if (c.literals <= 7) {
            for (unsigned long a = 0; a < (1ul << c.literals); ++a)
                assignments.push_back(a);
        } else {
            for (int count = 0; count <= c.most + 1; ++count) {
                assignments.push_back((1ul << count) - 1);
                assignments.push_back(((1ul << count) - 1) << (c.literals - count));
            }
        }
        for (const unsigned long assignment : assignments) {
            KvSatFormula formula;
            const int first = formula.reserve(c.literals);
            std::vector<int> literals;
            for (int i = 0; i < c.literals; ++i)
                literals.push_back(c.negated ? -(first + i) : first + i);
            formula.atMost(literals, c.most);
            for (int i = 0; i < c.literals; ++i) {
                const bool holds = (assignment >> i) & 1;
                formula.addClause({ holds ? literals[std::size_t(i)] : -literals[std::size_t(i)] });
            }
            formula.boundWork(1000000);
            const int count = int(std::bitset<64>(assignment).count());
            EXPECT_EQ(formula.solve(), count <= c.most ? KvSearchOutcome::Found : KvSearchOutcome::NoneExists)
                << "assignment " << assignment;
        }
    }
}

// Pigeons into fewer holes: no model, and long for the solver to show.
void addPigeonsIntoHoles(KvSatFormula &formula, int pigeons, int holes)
{
    const int first = formula.reserve(pigeons * holes);
    const auto in = [first, holes](int pigeon, int hole) { return first + pigeon * holes + hole; };
    for (int p = 0; p < pigeons; ++p) {
        std::vector<int> somewhere;
        for (int h = 0; h < holes; ++h)
            somewhere.push_back(in(p, h));
        formula.addClause(somewhere);
    }
    for (int h = 0; h < holes; ++h) {
        std::vector<int> alone;
        for (int p = 0; p < pigeons; ++p)
            alone.push_back(in(p, h));
        formula.atMostOne(alone);
    }
}

// The formula's work never passes its cap: a call whose price (the variables it takes up) would pass it is not begun,
// the solver is stopped short of it, and rules past it are not added (the formula is then cut short, and no call is
// made on it).
TEST(KvSatFormula, TheWorkNeverPassesTheCap)
{
    for (const std::uint64_t left : { std::uint64_t(50), std::uint64_t(3000), std::uint64_t(40000) }) {
        SCOPED_TRACE(left);
        KvSatFormula solved;
        addPigeonsIntoHoles(solved, 12, 11);
        const std::uint64_t cap = solved.work() + left;
        solved.boundWork(10000000, cap);
        EXPECT_EQ(solved.solve(), KvSearchOutcome::Stopped);
        EXPECT_LE(solved.work(), cap);
        EXPECT_EQ(solved.solves(), left < 132 ? 0 : 1);

        KvSatFormula encoded;
        encoded.capWork(left);
        addPigeonsIntoHoles(encoded, 60, 59);
        EXPECT_TRUE(encoded.rulesCutShort());
        EXPECT_LE(encoded.work(), left);
        encoded.boundWork(10000000);
        EXPECT_EQ(encoded.solve(), KvSearchOutcome::Stopped);
    }
}
