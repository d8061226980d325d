/*
 * Lets a block signal serve as a key in ordered maps and in QHash, gives it text forms and fills
 * it from XML attributes. The ordering, the equality and the hash use the same five fields; a new
 * field has to go into each of them, or they would disagree on which keys are equal.
 */
#include "toolkit/devicedb/KvHwSignalConnection.h"

#include "toolkit/devicedb/KvDecimalText.h"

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

namespace {

// The 64-bit hash-combine step of the MurmurHash2 family.
void combine(quint64 &hash, quint64 value)
{
    constexpr quint64 m = 0xc6a4a7935bd1e995ULL;
    quint64 k = value * m;
    k ^= k >> 47;
    k *= m;
    hash ^= k;
    hash *= m;
    // Without this addition, a hash of 0 combined with a value of 0 would stay 0 and such a field
    // would leave no trace.
    hash += 0xe6546b64ULL;
}

quint64 signExtended(int value)
{
    // -1 becomes 0xffffffffffffffff, so a negative number stays distinct from every non-negative
    // one.
    return quint64(qint64(value));
}

} // namespace

QString KvHwSignalConnection::toString() const
{
    // "block[inst].signal[wire]", appended piece by piece into one allocation.
    constexpr int numberRoom = 11;
    QString text;
    // The room of 11 fits -2147483648, the longest int, and 5 counts the brackets and the dot. A
    // four-letter block and a two-letter signal reserve 4 + 2 + 22 + 5 = 33.
    text.reserve(block.size() + signal.size() + 2 * numberRoom + 5);
    text += block;
    text += QLatin1Char('[');
    devicedb::appendDecimal(text, inst);
    text += QLatin1String("].");
    text += signal;
    text += QLatin1Char('[');
    devicedb::appendDecimal(text, wire);
    text += QLatin1Char(']');
    return text;
}

QString KvHwSignalConnection::toStringWithIndex() const
{
    // Only -1 means no index; index 0 is written, as in b[1].s[0]:0.
    if (connectionIndex == -1)
        return toString();
    return toString() + QStringLiteral(":%1").arg(connectionIndex);
}

uint qHash(const KvHwSignalConnection &connection, uint seed)
{
    quint64 hash = 0;
    combine(hash, quint64(seed));
    combine(hash, quint64(::qHash(connection.block, 0)));
    combine(hash, signExtended(connection.inst));
    combine(hash, quint64(::qHash(connection.signal, 0)));
    combine(hash, signExtended(connection.wire));
    combine(hash, signExtended(connection.connectionIndex));
    return uint(hash);
}

KvHwSignalConnection readHwSignalConnection(QXmlStreamReader &reader, const QXmlStreamAttributes &attributes)
{
    KvHwSignalConnection connection;
    bool instOk = false;
    bool wireOk = false;
    // Starts true because a missing index is valid and leaves -1, whereas inst and wire must be
    // present and parse.
    bool indexOk = true;
    connection.block = attributes.value(QLatin1String("block")).toString();
    connection.inst = attributes.value(QLatin1String("inst")).toInt(&instOk, 10);
    connection.signal = attributes.value(QLatin1String("signal")).toString();
    connection.wire = attributes.value(QLatin1String("wire")).toInt(&wireOk, 10);
    const QStringRef index = attributes.value(QLatin1String("connectionIndex"));
    if (!index.isEmpty())
        connection.connectionIndex = index.toInt(&indexOk, 10);
    // The checks are made together after all fields are read, and the value is returned even on
    // failure, so callers learn of it from the reader's error state.
    if (connection.block.isEmpty() || connection.signal.isEmpty() || !instOk || !wireOk || !indexOk)
        reader.raiseError(QObject::tr("Expected signal attributes"));
    return connection;
}

} // namespace orvia::config_toolkit::korpa_arch
