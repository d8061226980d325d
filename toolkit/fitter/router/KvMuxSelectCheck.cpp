#include "toolkit/fitter/router/KvMuxSelectCheck.h"

#include "toolkit/devicedb/KvFitChipRoutingResource.h"
#include "toolkit/fitter/router/KvMuxSelection.h"
#include "toolkit/fitter/router/KvRefusalText.h"
#include "toolkit/fitter/router/KvRoutingNode.h"

#include <QStringList>

#include <algorithm>
#include <map>

namespace orvia::config_toolkit::fitter::router {

namespace {

QString nameOf(const KvRoutingNode *node)
{
    return node->resource ? node->resource->qualifiedName() : node->name;
}

// The select values of the mux, each by the input that stands for it, in the order of its inputs.
std::vector<const KvRoutingNode *> valuesOf(const KvRoutingNode *mux)
{
    std::vector<const KvRoutingNode *> values;
    for (const KvRoutingEdge *edge : mux->muxInputEdges) {
        if (!edge->inputOf(mux))
            continue;
        const KvRoutingNode *value = edge->selectValueOf(mux);
        if (std::find(values.begin(), values.end(), value) == values.end())
            values.push_back(value);
    }
    return values;
}

// The select fields of the mux, each by the output that stands for it (null: its one select), in the order of its
// outputs.
std::vector<const KvRoutingNode *> fieldsOf(const KvRoutingNode *mux)
{
    std::vector<const KvRoutingNode *> fields;
    for (const KvRoutingEdge *edge : mux->muxOutputEdges) {
        if (std::find(fields.begin(), fields.end(), edge->selectField) == fields.end())
            fields.push_back(edge->selectField);
    }
    return fields;
}

// Whether each connection of a net has a route with a select field of a mux held to one value; a connection whose
// route of its own keeps to the value needs no search.
class HeldMux
{
public:
    HeldMux(const KvRoutingNet &net, const KvRoutes &routes, const KvMuxSelectCheck::RoutesUnder &routesUnder)
        : m_net(net)
        , m_routes(routes)
        , m_routesUnder(routesUnder)
    {
    }

    bool routes(std::size_t connection, const KvMuxSelection::Choice &heldTo)
    {
        const auto known = m_known.find({ connection, heldTo });
        if (known != m_known.end())
            return known->second;
        const auto own = m_routes.find(&m_net[connection]);
        bool routed = false;
        if (own != m_routes.end()) {
            const std::vector<KvMuxSelection::Choice> choices = KvMuxSelection::choicesOf(own->second);
            routed = std::none_of(choices.begin(), choices.end(), [&](const KvMuxSelection::Choice &choice) {
                return choice.key() == heldTo.key() && choice.value != heldTo.value;
            });
        }
        if (!routed) {
            KvMuxSelection held;
            held.fix(heldTo);
            routed = m_routesUnder(connection, held);
        }
        m_known[{ connection, heldTo }] = routed;
        return routed;
    }

    // Whether some value of the mux's select field leaves every connection a route.
    bool someValueServesAll(const KvRoutingNode *mux, const KvRoutingNode *field,
                            const std::vector<const KvRoutingNode *> &values)
    {
        return std::any_of(values.begin(), values.end(), [&](const KvRoutingNode *value) {
            for (std::size_t c = 0; c < m_net.size(); ++c) {
                if (!routes(c, { mux, field, value }))
                    return false;
            }
            return true;
        });
    }

private:
    const KvRoutingNet &m_net;
    const KvRoutes &m_routes;
    const KvMuxSelectCheck::RoutesUnder &m_routesUnder;
    std::map<std::pair<std::size_t, KvMuxSelection::Choice>, bool> m_known;
};

// The net's refusal (KvRefusalText) with ": mux '%1' selects one input at a time, …" when holding the select field of
// the mux to any one of its values leaves some connection without a route; empty otherwise.
QString describeHeldField(HeldMux &held, const KvRoutingNet &net, const KvRoutingNode *mux, const KvRoutingNode *field,
                          const KvPortNameFunction &portName)
{
    const std::vector<const KvRoutingNode *> values = valuesOf(mux);
    if (held.someValueServesAll(mux, field, values))
        return QString();
    // The connections that rule out every value between them, the most demanding first, and the values they
    // can each be routed with.
    std::vector<std::pair<std::size_t, std::vector<const KvRoutingNode *>>> needs;
    for (std::size_t c = 0; c < net.size(); ++c) {
        std::vector<const KvRoutingNode *> serving;
        for (const KvRoutingNode *value : values) {
            if (held.routes(c, { mux, field, value }))
                serving.push_back(value);
        }
        if (serving.size() < values.size())
            needs.emplace_back(c, std::move(serving));
    }
    std::stable_sort(needs.begin(), needs.end(),
                     [](const auto &a, const auto &b) { return a.second.size() < b.second.size(); });
    std::vector<const KvRoutingNode *> open = values;
    QStringList inputs;
    std::size_t last = 0;
    for (const auto &[connection, serving] : needs) {
        std::vector<const KvRoutingNode *> left;
        for (const KvRoutingNode *value : open) {
            if (std::find(serving.begin(), serving.end(), value) != serving.end())
                left.push_back(value);
        }
        if (left.size() == open.size())
            continue;
        open = std::move(left);
        last = connection;
        for (const KvRoutingNode *value : serving) {
            if (!inputs.contains(nameOf(value)))
                inputs << nameOf(value);
        }
        if (open.empty())
            break;
    }
    const QString refusal = KvRefusalText::cannotRoute(portName, net[last]);
    if (inputs.size() == 2)
        return refusal
            + KvMuxSelectCheck::tr(": mux '%1' selects one input at a time, and the net needs both '%2' and '%3'")
                  .arg(nameOf(mux), inputs[0], inputs[1]);
    return refusal
        + KvMuxSelectCheck::tr(": mux '%1' selects one input at a time, and no input serves every connection of the "
                               "net, which need '%2'")
              .arg(nameOf(mux), inputs.join(QStringLiteral("', '")));
}

} // namespace

KvMuxSelectCheck::Clash KvMuxSelectCheck::findClash(const KvRoutingNet &net, const KvRoutes &routes)
{
    std::map<std::pair<const KvRoutingNode *, const KvRoutingNode *>, const KvRoutingNode *> selected;
    for (const KvRoutingConnection &connection : net) {
        const auto route = routes.find(&connection);
        if (route == routes.end())
            continue;
        for (const KvMuxSelection::Choice &choice : KvMuxSelection::choicesOf(route->second)) {
            const auto [entry, added] = selected.emplace(choice.key(), choice.value);
            if (!added && entry->second != choice.value)
                return Clash { choice.mux, &connection };
        }
    }
    return Clash();
}

std::vector<KvMuxSelectCheck::SetClash>
KvMuxSelectCheck::findSetClashes(const std::vector<const KvRoutingNet *> &nets, const KvRoutes &routes)
{
    // Per select field, by node numbers so that the clashes come in the same order in every run: the nets that take
    // each of its values.
    std::map<std::pair<int, int>, std::map<int, std::set<const KvRoutingNet *>>> fields;
    std::map<int, const KvRoutingNode *> muxes;
    for (const KvRoutingNet *net : nets) {
        for (const KvRoutingConnection &connection : *net) {
            const auto route = routes.find(&connection);
            if (route == routes.end())
                continue;
            for (const KvMuxSelection::Choice &choice : KvMuxSelection::choicesOf(route->second)) {
                fields[{ choice.mux->id, choice.field ? choice.field->id : -1 }][choice.value->id].insert(net);
                muxes[choice.mux->id] = choice.mux;
            }
        }
    }
    std::vector<SetClash> clashes;
    for (const auto &[key, netsByValue] : fields) {
        if (netsByValue.size() < 2)
            continue;
        if (clashes.empty() || clashes.back().mux->id != key.first)
            clashes.push_back({ muxes.at(key.first), {} });
        for (const auto &[value, takers] : netsByValue)
            clashes.back().nets.insert(takers.begin(), takers.end());
    }
    return clashes;
}

QString KvMuxSelectCheck::describeRefusal(const KvRoutingNet &net, const KvRoutes &routes,
                                          const std::vector<const KvRoutingNode *> &disputed,
                                          const KvPortNameFunction &portName, const RoutesUnder &routesUnder)
{
    std::vector<const KvRoutingNode *> muxes = disputed;
    std::sort(muxes.begin(), muxes.end(),
              [](const KvRoutingNode *a, const KvRoutingNode *b) { return nameOf(a) < nameOf(b); });
    HeldMux held(net, routes, routesUnder);
    for (const KvRoutingNode *mux : muxes) {
        for (const KvRoutingNode *field : fieldsOf(mux)) {
            const QString refusal = describeHeldField(held, net, mux, field, portName);
            if (!refusal.isEmpty())
                return refusal;
        }
    }
    QStringList names;
    for (const KvRoutingNode *mux : muxes)
        names << nameOf(mux);
    const QString refusal = KvRefusalText::cannotRoute(portName, net.front());
    if (names.isEmpty())
        return refusal;
    return refusal
        + tr(": its connections cannot agree on the inputs that muxes '%1' select")
              .arg(names.join(QStringLiteral("', '")));
}

} // namespace orvia::config_toolkit::fitter::router
