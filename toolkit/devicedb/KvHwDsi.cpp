/*
 * Turns a DSI connection type into text through Qt's meta-enum table, so the spelling follows the
 * enumerators: value 2 prints as OUT_T.
 */
#include "toolkit/devicedb/KvHwDsi.h"

#include <QMetaEnum>

namespace orvia::config_toolkit::korpa_arch {

std::ostream &operator<<(std::ostream &stream, KvHwDsi::ConnectionType type)
{
    static const QMetaEnum types = QMetaEnum::fromType<KvHwDsi::ConnectionType>();
    if (const char *key = types.valueToKey(int(type)))
        return stream << key;
    return stream << int(type);
}

} // namespace orvia::config_toolkit::korpa_arch

#include "moc_KvHwDsi.cpp"
