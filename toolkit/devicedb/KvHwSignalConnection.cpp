#include "toolkit/devicedb/KvHwSignalConnection.h"

#include <QHash>
#include <QObject>
#include <QXmlStreamReader>

#include <tuple>

namespace orvia::config_toolkit::korpa_arch {

bool KvHwSignalConnection::operator<(const KvHwSignalConnection &other) const
{
    return std::tie(block, inst, signal, wire, connectionIndex)
        < std::tie(other.block, other.inst, other.signal, other.wire, other.connectionIndex);
}

bool KvHwSignalConnection::operator==(const KvHwSignalConnection &other) const
{
    return std::tie(block, inst, signal, wire, connectionIndex)
        == std::tie(other.block, other.inst, other.signal, other.wire, other.connectionIndex);
}

QString KvHwSignalConnection::toString() const
{
    return QStringLiteral("%1[%2].%3[%4]").arg(block, QString::number(inst), signal, QString::number(wire));
}

QString KvHwSignalConnection::toStringWithIndex() const
{
    if (connectionIndex == -1)
        return toString();
    return toString() + QStringLiteral(":%1").arg(connectionIndex);
}

uint qHash(const KvHwSignalConnection &connection, uint seed)
{
    seed = ::qHash(connection.block, seed);
    seed = ::qHash(connection.inst, seed) ^ (seed << 1);
    seed = ::qHash(connection.signal, seed);
    seed = ::qHash(connection.wire, seed) ^ (seed << 1);
    return ::qHash(connection.connectionIndex, seed) ^ (seed << 1);
}

KvHwSignalConnection readHwSignalConnection(QXmlStreamReader &reader, const QXmlStreamAttributes &attributes)
{
    KvHwSignalConnection connection;
    bool instOk = false;
    bool wireOk = false;
    bool indexOk = true;
    connection.block = attributes.value(QLatin1String("block")).toString();
    connection.inst = attributes.value(QLatin1String("inst")).toInt(&instOk, 10);
    connection.signal = attributes.value(QLatin1String("signal")).toString();
    connection.wire = attributes.value(QLatin1String("wire")).toInt(&wireOk, 10);
    const QStringRef index = attributes.value(QLatin1String("connectionIndex"));
    if (!index.isEmpty())
        connection.connectionIndex = index.toInt(&indexOk, 10);
    if (connection.block.isEmpty() || connection.signal.isEmpty() || !instOk || !wireOk || !indexOk)
        reader.raiseError(QObject::tr("Expected signal attributes"));
    return connection;
}

} // namespace orvia::config_toolkit::korpa_arch
