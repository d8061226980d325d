#include "plexa/model/KvPinLocation.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace orvia::plexa {

namespace {

const QRegularExpression &locationPattern()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(ioss\[([0-9]+)\]\.port\[([0-9]+)\]\.pin\[([0-9]+)\]\.analog\[([0-9]+)\])")));
    return pattern;
}

} // namespace

KvPinLocation::KvPinLocation() = default;

KvPinLocation::KvPinLocation(const QString &location, const QString &displayName)
    : m_location(location)
    , m_displayName(displayName)
{
    const QRegularExpressionMatch match = locationPattern().match(location);
    if (!match.hasMatch())
        return;
    bool ok = false;
    const int port = match.captured(2).toInt(&ok);
    if (ok)
        m_port = port;
    const int pin = match.captured(3).toInt(&ok);
    if (ok)
        m_pin = pin;
}

KvPinLocation::KvPinLocation(int port, int pin)
    : KvPinLocation(
        port, pin,
        QStringLiteral("ioss[0].port[%1].pin[%2].analog[0]").arg(QString::number(port), QString::number(pin)))
{
}

KvPinLocation::KvPinLocation(int port, int pin, const QString &location)
    : KvPinLocation(port, pin, location, padName(port, pin))
{
}

KvPinLocation::KvPinLocation(int port, int pin, const QString &location, const QString &displayName)
    : m_port(port)
    , m_pin(pin)
    , m_location(location)
    , m_displayName(displayName)
{
}

QString KvPinLocation::padName(int port, int pin)
{
    return QStringLiteral("P%1[%2]").arg(QString::number(port), QString::number(pin));
}

KvPinLocation KvPinLocation::unassigned()
{
    static const KvPinLocation location(-1, -1, QString(),
                                        QCoreApplication::translate("orvia::plexa::KvPinLocation", "<unassigned>"));
    return location;
}

QString KvPinLocation::pinPath() const
{
    return QStringLiteral("ioss[0].port[%1].pin[%2]").arg(QString::number(m_port), QString::number(m_pin));
}

} // namespace orvia::plexa
