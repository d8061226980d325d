#include "toolkit/fitter/fitlib/KvFitBitName.h"

#include "toolkit/devicedb/KvFitChipLocation.h"

namespace orvia::config_toolkit::fitter::fitlib {

QString bitName(const QString &name, int bit)
{
    // A name holding a placeholder of its own keeps the text that filling "%1[%2]" one argument at a time gives.
    if (name.contains(QLatin1Char('%')))
        return QStringLiteral("%1[%2]").arg(name).arg(bit);
    return KvFitChipLocation::segmentText(name, bit);
}

} // namespace orvia::config_toolkit::fitter::fitlib
