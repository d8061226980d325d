/*
 * Answers getInstFromLocation by parsing a location text into parallel lists of names and indices
 * and returning the index beside the wanted name. A foreign function name gives nullopt; a wrong
 * argument count, a failed conversion or an unknown segment gives an ERROR item. functionNames
 * holds the same name for the base class, which checks it before items are made.
 */
#include "toolkit/personalities/KvExprContextFitter.h"

#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

namespace orvia::config_toolkit::config_hw::eval {

using expressions::KvExprItem;
using expressions::KvExprKind;

std::optional<KvExprItem> KvExprContextFitter::callFunction(const expressions::KvExprTypeMgr &types,
                                                            const QString &name,
                                                            const std::vector<KvExprItem> &arguments)
{
    if (name != QLatin1String("getInstFromLocation"))
        return std::nullopt;
    if (arguments.size() != 2)
        return KvExprItem(types.errorType(), tr("%1: Expected 2 arguments but got %2").arg(name).arg(arguments.size()));
    const KvExprItem locationText = arguments[0].toString();
    const KvExprItem segment = arguments[1].toString();
    if (locationText.kind() == KvExprKind::ERROR)
        return locationText;
    if (segment.kind() == KvExprKind::ERROR)
        return segment;
    const fitter::fitlib::KvFitChipLocation location
        = fitter::fitlib::KvFitChipLocation::fromString(locationText.text());
    // names[i] and indices[i] belong together, and the first match wins: names {A, B, A} with
    // indices {0, 3, 5} give 0 for A.
    for (std::size_t i = 0; i < location.names.size(); ++i) {
        if (location.names[i] == segment.text())
            return KvExprItem(types.int64Type(), static_cast<qlonglong>(location.indices[i]));
    }
    return KvExprItem(types.errorType(),
                      tr("%1: Cannot find hierarchy '%2' in '%3'").arg(name, segment.text(), locationText.text()));
}

const KvExprContextNames &KvExprContextFitter::functionNames() const
{
    static const KvExprContextNames names({ QStringLiteral("getInstFromLocation") });
    return names;
}

} // namespace orvia::config_toolkit::config_hw::eval
