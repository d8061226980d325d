/*
 * Gives kinds a printable form through Qt's meta-object data.
 */
#include "toolkit/expressions/KvExprKind.h"

#include <QMetaEnum>

#include <ostream>

namespace orvia::config_toolkit::expressions {

QString kindText(KvExprKind kind)
{
    const int value = static_cast<int>(kind);
    const char *key = QMetaEnum::fromType<KvExprKind>().valueToKey(value);
    // valueToKey returns null for a number without an enumerator, which a cast can produce: 9
    // prints as "9".
    return key ? QString::fromLatin1(key) : QString::number(value);
}

std::ostream &operator<<(std::ostream &out, KvExprKind kind)
{
    return out << kindText(kind).toStdString();
}

} // namespace orvia::config_toolkit::expressions

#include "moc_KvExprKind.cpp"
