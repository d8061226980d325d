/*
 * Builds the translated texts in which the router refuses nets, from data handed in with each call
 * and no state of its own. Both texts about nets name them through netDisplayName, which picks one
 * port of a connection to stand for the whole net. The two texts about bounds instead take the
 * bound as a number and add the name of the setting that holds it.
 */
#include "toolkit/fitter/router/KvRefusalText.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/fitter/router/KvRouterOptions.h"

#include <QStringList>

#include <set>

namespace orvia::config_toolkit::fitter::router {

using fitlib::KvFitChipPort;
using fitlib::KvFitDirection;

QString KvRefusalText::netDisplayName(const KvPortNameFunction &portName, const KvRoutingConnection &connection)
{
    const KvFitChipPort *candidate = connection.source;
    // Returns before portName is looked at, so a connection with an output source can be named
    // even with an empty portName.
    if (candidate->direction == KvFitDirection::OUTPUT)
        return candidate->name();
    for (const KvFitChipPort *target : connection.targets) {
        // Fewer names in the block location mean a shallower port. With a source at depth 3 and
        // targets "b" and "a" at depth 2, the choice moves from the source to "b" by depth, then
        // to "a" by name.
        const std::size_t depth = target->blockLocation.names.size();
        const std::size_t best = candidate->blockLocation.names.size();
        if (depth < best || (depth == best && target->name() < candidate->name()))
            candidate = target;
    }
    if (!portName)
        throw std::bad_function_call();
    return portName(candidate);
}

QString KvRefusalText::cannotRoute(const KvPortNameFunction &portName, const KvRoutingConnection &connection)
{
    return tr("Cannot route net '%1'").arg(netDisplayName(portName, connection), 0, QLatin1Char(' '));
}

QString KvRefusalText::overuseBetween(const KvPortNameFunction &portName, const std::set<QString> &resourceNames,
                                      const std::vector<const KvRoutingConnection *> &connections)
{
    QStringList netNames;
    for (const KvRoutingConnection *connection : connections)
        netNames << netDisplayName(portName, *connection);
    // Sorted, so that the text is the same on every run whatever the order of the routes table.
    netNames.sort();
    // Both lists go into one arg call, so a "%2" inside a resource name is not taken for a place
    // marker. The resource names need no sorting, as a std::set already holds them in order.
    return tr("Resources '%1' are overused between nets '%2'")
        .arg(QStringList(resourceNames.begin(), resourceNames.end()).join(QStringLiteral(", ")),
             netNames.join(QStringLiteral(", ")));
}

QString KvRefusalText::stoppedAtRunBound(std::size_t bound, bool ofNetsTogether)
{
    // Both texts must keep %1 for the bound and %2 for the setting, since one arg call below fills
    // whichever was chosen.
    const QString text = ofNetsTogether
        ? tr(": the router stopped at its bound of %1 work units for one routing run (the setting \"%2\") before it "
             "found a routing of the nets together or showed that there is none.")
        : tr(": the router stopped at its bound of %1 work units for one routing run (the setting \"%2\") before it "
             "found a route or showed that there is none.");
    return text.arg(QString::number(qulonglong(bound)), QLatin1String(KvRouterOptions::maxRunWorkUnitsSetting));
}

QString KvRefusalText::stoppedAtSearchBound(std::size_t bound)
{
    return tr(": the route search stopped at its bound of %1 work units (the setting \"%2\") before it found a route "
              "or showed that there is none.")
        .arg(QString::number(qulonglong(bound)), QLatin1String(KvRouterOptions::maxWorkUnitsSetting));
}

} // namespace orvia::config_toolkit::fitter::router
