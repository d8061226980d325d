#include "toolkit/fitter/router/KvRouteSatSearch.h"

#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRouteCheck.h"
#include "toolkit/fitter/router/KvRouteShares.h"
#include "toolkit/fitter/router/KvRouteStates.h"
#include "toolkit/fitter/router/KvRoutingNode.h"
#include "toolkit/fitter/router/KvSatFormula.h"

#include <algorithm>

namespace orvia::config_toolkit::fitter::router {

KvRouteSatSearch::KvRouteSatSearch(const KvRouteStates &states, KvSatFormula &formula)
    : m_states(states)
    , m_request(states.request())
    , m_nodeCount(states.nodeCount())
    , m_formula(formula)
{
}

KvRouteSatSearch::~KvRouteSatSearch() = default;

KvRouteSatSearch::Result KvRouteSatSearch::decide(const KvRoutingGraph &graph, const KvRouteRequest &request,
                                                  std::uint64_t maxWork, std::uint64_t workCap)
{
    // A route to one port is a path, which the plain formula already bounds to one step out of every state.
    const bool onePort = std::all_of(request.ports.begin(), request.ports.end(),
                                     [&request](const KvRoutingNode *port) { return port == request.ports.front(); });
    if (onePort)
        return decideOn(graph, request, false, maxWork, workCap);
    // A short call on the formula that counts branches first: it refutes in hundreds of conflicts what the plain
    // formula needs hundreds of thousands for, while the plain one finds routes on large formulas sooner.
    const std::uint64_t counted = std::min<std::uint64_t>(maxWork, KvRouteShares::solverCountingBranches);
    Result first = decideOn(graph, request, true, counted, workCap);
    if (first.outcome != KvSearchOutcome::Stopped || first.work >= maxWork || first.work >= workCap)
        return first;
    Result result = decideOn(graph, request, false, maxWork - first.work, workCap - first.work);
    result.work += first.work;
    result.solves += first.solves;
    return result;
}

KvRouteSatSearch::Result KvRouteSatSearch::decideOn(const KvRoutingGraph &graph, const KvRouteRequest &request,
                                                    bool countBranches, std::uint64_t maxWork, std::uint64_t workCap)
{
    KvRouteStates states(graph, request);
    Result result;
    if (!states.build()) {
        result.outcome = KvSearchOutcome::NoneExists;
        return result;
    }
    KvSatFormula formula;
    formula.capWork(workCap);
    KvRouteSatSearch search(states, formula);
    search.encode(countBranches);
    if (formula.rulesCutShort()) {
        result.work = formula.work();
        return result;
    }
    search.suggestRoute();
    return search.run(maxWork, workCap);
}

void KvRouteSatSearch::encode(bool countBranches)
{
    m_firstVariable = m_formula.reserve(m_states.stateCount() + m_states.stepCount());
    m_formula.addClause({ stateLiteral(0) });
    encodeSteps();
    if (countBranches && !m_states.onePort())
        encodeBranchCount();
    encodeNodes();
    encodeTwoWayBars();
    encodeChoices();
}

void KvRouteSatSearch::suggestRoute()
{
    // Through the required nodes one after the other, each time to the nearest one left, and on to the ports: with
    // one port the chain is a path, as the route is.
    m_suggested.assign(std::size_t(m_states.stateCount()), 0);
    m_nodeSuggested.assign(m_nodeCount, 0);
    m_suggested[0] = 1;
    m_nodeSuggested[std::size_t(m_request.source->id)] = 1;
    std::vector<char> wanted(m_nodeCount, 0);
    std::vector<int> starts { 0 };
    int left = 0;
    for (const KvRoutingNode *node : m_request.required) {
        if (!m_nodeSuggested[std::size_t(node->id)] && !wanted[std::size_t(node->id)]) {
            wanted[std::size_t(node->id)] = 1;
            ++left;
        }
    }
    for (; left > 0; --left) {
        const int reached = suggestWalk(starts, wanted);
        if (reached < 0)
            return;
        wanted[std::size_t(m_states.state(reached).node->id)] = 0;
        starts.assign(1, reached);
    }
    for (const KvRoutingNode *port : m_request.ports) {
        if (m_nodeSuggested[std::size_t(port->id)])
            continue;
        if (!m_states.onePort()) {
            starts.clear();
            for (int s = 0; s < m_states.stateCount(); ++s) {
                if (m_suggested[std::size_t(s)])
                    starts.push_back(s);
            }
        }
        wanted[std::size_t(port->id)] = 1;
        if (suggestWalk(starts, wanted) < 0)
            return;
        wanted[std::size_t(port->id)] = 0;
    }
}

bool KvRouteSatSearch::suggestTree(const KvRoutingTree &tree)
{
    if (tree.sourceNode != m_request.source)
        return false;
    // From the source's state, the step to each child the tree gives a node.
    std::vector<int> open { 0 };
    std::vector<char> seen(std::size_t(m_states.stateCount()), 0);
    seen[0] = 1;
    while (!open.empty()) {
        const int tail = open.back();
        open.pop_back();
        const auto children = tree.children.find(m_states.state(tail).node);
        if (children == tree.children.end())
            continue;
        for (const KvRoutingNode *child : children->second) {
            for (int k = m_states.firstStepOut(tail); k < m_states.endStepOut(tail); ++k) {
                const int head = m_states.step(k).head;
                if (m_states.state(head).node != child || seen[std::size_t(head)])
                    continue;
                seen[std::size_t(head)] = 1;
                m_formula.suggest(stateLiteral(head));
                m_formula.suggest(stepLiteral(k));
                open.push_back(head);
                break;
            }
        }
    }
    m_formula.suggest(stateLiteral(0));
    return true;
}

int KvRouteSatSearch::suggestWalk(const std::vector<int> &starts, const std::vector<char> &wanted)
{
    for (const bool avoid : { true, false }) {
        const int reached = shortestWalk(starts, wanted, avoid);
        if (reached < 0)
            continue;
        for (int s = reached; m_stepTo[std::size_t(s)] >= 0; s = m_states.step(m_stepTo[std::size_t(s)]).tail) {
            m_suggested[std::size_t(s)] = 1;
            m_nodeSuggested[std::size_t(m_states.state(s).node->id)] = 1;
            m_formula.suggest(stateLiteral(s));
            m_formula.suggest(stepLiteral(m_stepTo[std::size_t(s)]));
        }
        return reached;
    }
    return -1;
}

int KvRouteSatSearch::shortestWalk(const std::vector<int> &starts, const std::vector<char> &wanted, bool avoid)
{
    m_stepTo.assign(std::size_t(m_states.stateCount()), -1);
    std::vector<char> seen(std::size_t(m_states.stateCount()), 0);
    std::vector<int> open(starts);
    for (const int start : starts)
        seen[std::size_t(start)] = 1;
    for (std::size_t i = 0; i < open.size(); ++i) {
        const int tail = open[i];
        for (int k = m_states.firstStepOut(tail); k < m_states.endStepOut(tail); ++k) {
            const int head = m_states.step(k).head;
            const std::size_t node = std::size_t(m_states.state(head).node->id);
            if (seen[std::size_t(head)] || (avoid && m_nodeSuggested[node]))
                continue;
            seen[std::size_t(head)] = 1;
            m_stepTo[std::size_t(head)] = k;
            if (wanted[node])
                return head;
            open.push_back(head);
        }
    }
    return -1;
}

void KvRouteSatSearch::encodeSteps()
{
    for (int k = 0; k < m_states.stepCount(); ++k) {
        const KvRouteStates::Step &step = m_states.step(k);
        m_formula.addClause({ -stepLiteral(k), stateLiteral(step.tail) });
        m_formula.addClause({ -stepLiteral(k), stateLiteral(step.head) });
    }
    std::vector<int> literals;
    for (int s = 0; s < m_states.stateCount(); ++s) {
        const KvRouteStates::State &state = m_states.state(s);
        if (s != 0) {
            // Exactly one step in.
            literals.clear();
            for (const int in : m_states.stepsInto(s))
                literals.push_back(stepLiteral(in));
            m_formula.atMostOne(literals);
            literals.push_back(-stateLiteral(s));
            m_formula.addClause(literals);
        }
        literals.clear();
        for (int k = m_states.firstStepOut(s); k < m_states.endStepOut(s); ++k)
            literals.push_back(stepLiteral(k));
        // A route to one port has one leaf: it is a path.
        if (state.node->isMux || m_states.onePort())
            m_formula.atMostOne(literals);
        // Off the ports a held state leads on.
        if (!m_states.isPort(state.node)) {
            literals.push_back(-stateLiteral(s));
            m_formula.addClause(literals);
        }
    }
}

void KvRouteSatSearch::encodeBranchCount()
{
    // Every held state off the ports steps on, so every leaf is a port, and a tree of n leaves branches n - 1 times:
    // fewer than n of its states take two steps out or more. (Cycles apart from the source branch as often as they
    // have leaves, so the count holds for every model of the rules.)
    std::vector<int> branching;
    for (int s = 0; s < m_states.stateCount(); ++s) {
        const int first = m_states.firstStepOut(s);
        const int end = m_states.endStepOut(s);
        if (m_states.state(s).node->isMux || end - first < 2)
            continue;
        const int branches = m_formula.newVariable();
        branching.push_back(branches);
        if (end - first <= KvRouteShares::pairwiseBranching) {
            for (int k = first; k < end; ++k) {
                for (int l = k + 1; l < end; ++l)
                    m_formula.addClause({ -stepLiteral(k), -stepLiteral(l), branches });
            }
            continue;
        }
        // Whether an earlier step out of the state is taken.
        int earlier = stepLiteral(first);
        for (int k = first + 1; k < end; ++k) {
            m_formula.addClause({ -stepLiteral(k), -earlier, branches });
            if (k + 1 < end) {
                const int either = m_formula.newVariable();
                m_formula.addClause({ -earlier, either });
                m_formula.addClause({ -stepLiteral(k), either });
                earlier = either;
            }
        }
    }
    m_formula.atMost(branching, m_states.portNodes() - 1);
}

void KvRouteSatSearch::encodeNodes()
{
    std::vector<int> literals;
    for (std::size_t n = 0; n < m_nodeCount; ++n) {
        literals.clear();
        for (int s = m_states.firstStateOf(n); s >= 0; s = m_states.state(s).nextOfNode)
            literals.push_back(stateLiteral(s));
        m_formula.atMostOne(literals);
    }
    for (const KvRoutingNode *target : m_states.targets()) {
        literals.clear();
        for (int s = m_states.firstStateOf(std::size_t(target->id)); s >= 0; s = m_states.state(s).nextOfNode)
            literals.push_back(stateLiteral(s));
        m_formula.addClause(literals);
    }
}

void KvRouteSatSearch::encodeTwoWayBars()
{
    // A step from node a to node b and one from b back to a close a cycle of two.
    for (int k = 0; k < m_states.stepCount(); ++k) {
        const KvRouteStates::Step &step = m_states.step(k);
        const KvRoutingNode *tail = m_states.state(step.tail).node;
        const KvRoutingNode *head = m_states.state(step.head).node;
        for (int s = m_states.firstStateOf(std::size_t(head->id)); s >= 0; s = m_states.state(s).nextOfNode) {
            for (int back = m_states.firstStepOut(s); back < m_states.endStepOut(s); ++back) {
                if (back > k && m_states.state(m_states.step(back).head).node == tail)
                    m_formula.addClause({ -stepLiteral(k), -stepLiteral(back) });
            }
        }
    }
}

void KvRouteSatSearch::encodeChoices()
{
    if (!m_request.choice)
        return;
    m_states.forEachCrossing([this](int into, int out, const KvMuxSelection::Choice &choice) {
        if (choice.mux->hasSeveralSelectFields && !m_request.choice(choice))
            m_formula.addClause({ -stepLiteral(into), -stepLiteral(out) });
    });
}

KvRouteSatSearch::Result KvRouteSatSearch::run(std::uint64_t maxWork, std::uint64_t workCap)
{
    m_formula.boundWork(maxWork, workCap);
    Result result;
    for (;;) {
        const KvSearchOutcome answer = m_formula.solve();
        if (answer == KvSearchOutcome::NoneExists) {
            result.outcome = m_exact ? KvSearchOutcome::NoneExists : KvSearchOutcome::Stopped;
            break;
        }
        if (answer != KvSearchOutcome::Found)
            break;
        readModel();
        if (refuseModel())
            continue;
        KvRoutingTree tree = takeTree();
        if (isLegal(tree)) {
            result.outcome = KvSearchOutcome::Found;
            result.tree = std::move(tree);
            break;
        }
        barTree();
    }
    result.work = m_formula.work();
    result.solves = m_formula.solves();
    return result;
}

bool KvRouteSatSearch::refuseModel()
{
    const bool reached = reachTargets();
    if (!reached)
        cutCyclesApartFromSource();
    return addGroupBars() > 0 || !reached;
}

void KvRouteSatSearch::readModel()
{
    const std::size_t states = std::size_t(m_states.stateCount());
    m_held.assign(states, 0);
    m_taken.assign(std::size_t(m_states.stepCount()), 0);
    m_stepIn.assign(states, -1);
    for (std::size_t s = 0; s < states; ++s)
        m_held[s] = m_formula.holds(stateLiteral(int(s))) ? 1 : 0;
    for (int k = 0; k < m_states.stepCount(); ++k) {
        if (m_held[std::size_t(m_states.step(k).tail)] && m_formula.holds(stepLiteral(k))) {
            m_taken[std::size_t(k)] = 1;
            m_stepIn[std::size_t(m_states.step(k).head)] = k;
        }
    }
}

bool KvRouteSatSearch::reachTargets()
{
    m_reached = m_states.reachedOver(m_taken);
    return std::all_of(m_states.targets().begin(), m_states.targets().end(), [this](const KvRoutingNode *target) {
        for (int s = m_states.firstStateOf(std::size_t(target->id)); s >= 0; s = m_states.state(s).nextOfNode) {
            if (m_reached[std::size_t(s)])
                return true;
        }
        return false;
    });
}

void KvRouteSatSearch::cutCyclesApartFromSource()
{
    // Every held state but the source's has one step in, so the steps in, followed back from a held state the source
    // does not reach, end on a cycle. A route reaches each node of the cycle from the source, which lies off it, so it
    // enters the cycle's nodes from outside: for each state of the cycle, either it is not held or a step from a node
    // off the cycle onto one of its nodes is taken. One clause per state shuts the cycle out of every later model,
    // however the rest of the model changes.
    const std::size_t count = std::size_t(m_states.stateCount());
    std::vector<int> walkOf(count, -1);
    if (m_nodeMark.size() != m_nodeCount)
        m_nodeMark.assign(m_nodeCount, 0);
    std::vector<int> cycle;
    for (std::size_t start = 0; start < count; ++start) {
        if (!m_held[start] || m_reached[start] || walkOf[start] >= 0)
            continue;
        int at = int(start);
        while (walkOf[std::size_t(at)] < 0) {
            walkOf[std::size_t(at)] = int(start);
            at = m_states.step(m_stepIn[std::size_t(at)]).tail;
        }
        // A walk that met an earlier one ends on a cycle already cut.
        if (walkOf[std::size_t(at)] != int(start))
            continue;
        cycle.clear();
        for (int s = at; cycle.empty() || s != at; s = m_states.step(m_stepIn[std::size_t(s)]).tail)
            cycle.push_back(s);
        cutCycle(cycle);
    }
}

void KvRouteSatSearch::cutCycle(const std::vector<int> &cycle)
{
    ++m_nodeStamp;
    for (const int s : cycle)
        m_nodeMark[std::size_t(m_states.state(s).node->id)] = m_nodeStamp;
    std::vector<int> entering;
    for (const int s : cycle) {
        const std::size_t node = std::size_t(m_states.state(s).node->id);
        for (int t = m_states.firstStateOf(node); t >= 0; t = m_states.state(t).nextOfNode) {
            for (const int step : m_states.stepsInto(t)) {
                const int tail = m_states.step(step).tail;
                if (m_nodeMark[std::size_t(m_states.state(tail).node->id)] != m_nodeStamp)
                    entering.push_back(stepLiteral(step));
            }
        }
    }
    for (const int s : cycle) {
        m_clause = entering;
        m_clause.push_back(-stateLiteral(s));
        m_formula.addClause(m_clause);
    }
}

int KvRouteSatSearch::addGroupBars()
{
    // Depth first over the reached tree, counting per cost owner the nodes of its group on the path.
    m_groupOnPath.assign(m_nodeCount, 0);
    int bars = 0;
    struct Frame
    {
        int state;
        int nextStep;
    };
    std::vector<Frame> path { { 0, m_states.firstStepOut(0) } };
    ++m_groupOnPath[std::size_t(m_states.state(0).node->costOwner->id)];
    while (!path.empty()) {
        Frame &frame = path.back();
        if (frame.nextStep == m_states.endStepOut(frame.state)) {
            --m_groupOnPath[std::size_t(m_states.state(frame.state).node->costOwner->id)];
            path.pop_back();
            continue;
        }
        const int step = frame.nextStep++;
        if (!m_taken[std::size_t(step)])
            continue;
        const int head = m_states.step(step).head;
        const KvRoutingNode *owner = m_states.state(head).node->costOwner;
        if (owner != m_states.state(frame.state).node->costOwner && m_groupOnPath[std::size_t(owner->id)] > 0) {
            barPathBack(step);
            ++bars;
            continue;
        }
        ++m_groupOnPath[std::size_t(owner->id)];
        path.push_back({ head, m_states.firstStepOut(head) });
    }
    return bars;
}

void KvRouteSatSearch::barPathBack(int step)
{
    // The steps from the group's last node on the path to the step that enters the group again.
    const KvRoutingNode *owner = m_states.state(m_states.step(step).head).node->costOwner;
    m_clause.assign(1, -stepLiteral(step));
    int at = m_states.step(step).tail;
    while (m_states.state(at).node->costOwner != owner) {
        const int in = m_stepIn[std::size_t(at)];
        m_clause.push_back(-stepLiteral(in));
        at = m_states.step(in).tail;
    }
    m_formula.addClause(m_clause);
}

KvRoutingTree KvRouteSatSearch::takeTree() const
{
    KvRoutingTree tree;
    for (int s = 0; s < m_states.stateCount(); ++s) {
        if (!m_reached[std::size_t(s)])
            continue;
        std::vector<KvRoutingNode *> &children = tree.children[m_states.state(s).node];
        for (int k = m_states.firstStepOut(s); k < m_states.endStepOut(s); ++k) {
            if (m_taken[std::size_t(k)])
                children.push_back(m_states.state(m_states.step(k).head).node);
        }
    }
    tree.sourceNode = m_request.source;
    tree.fillResourceChildren();
    return tree;
}

bool KvRouteSatSearch::isLegal(const KvRoutingTree &tree) const
{
    const KvRouteCheck::Filter everyNode = [](const KvRoutingNode *) { return true; };
    return KvRouteCheck::isLegal(m_states.graph(), tree, m_request.direction, m_states.targets(),
                                 m_request.filter ? m_request.filter : everyNode, m_request.step, m_request.choice)
        && KvRouteCheck::branchesEndAt(tree, m_request.ports);
}

void KvRouteSatSearch::barTree()
{
    // Not a rule the clauses know: the clause that bars this tree may bar legal routes too, so that no model no longer
    // means no route.
    m_exact = false;
    m_clause.clear();
    for (int k = 0; k < m_states.stepCount(); ++k) {
        if (m_taken[std::size_t(k)] && m_reached[std::size_t(m_states.step(k).tail)])
            m_clause.push_back(-stepLiteral(k));
    }
    m_formula.addClause(m_clause);
}

} // namespace orvia::config_toolkit::fitter::router
