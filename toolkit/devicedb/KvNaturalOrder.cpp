/*
 * Makes the shared collator for number-aware sorting; the locale is taken at the first call, so
 * later changes of the default locale have no effect.
 */
#include "toolkit/devicedb/KvNaturalOrder.h"

#include <QLocale>

namespace orvia::config_toolkit::devicedb {

const QCollator &naturalCollator()
{
    static const QCollator collator = [] {
        const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
        QCollator numeric { locale };
        numeric.setNumericMode(true);
        return numeric;
    }();
    return collator;
}

} // namespace orvia::config_toolkit::devicedb
