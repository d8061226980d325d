#pragma once

#include <QString>
#include <QtGlobal>

class QXmlStreamReader;
class QXmlStreamAttributes;

namespace orvia::config_toolkit::korpa_arch {

// One signal of one block instance of the chip as the layout files name it.
struct KvHwSignalConnection
{
    QString block;
    int inst = 0;
    QString signal;
    int wire = 0;
    int connectionIndex = -1;

    // By block, inst, signal, wire and connection index, each deciding when it differs.
    bool operator<(const KvHwSignalConnection &other) const;
    bool operator==(const KvHwSignalConnection &other) const;
    bool operator!=(const KvHwSignalConnection &other) const { return !(*this == other); }

    // "block[inst].signal[wire]", as pin tooltips show it.
    QString toString() const;
    // toString() followed by ":connectionIndex" when the connection index is not -1; the chip's wire names.
    QString toStringWithIndex() const;
};

uint qHash(const KvHwSignalConnection &connection, uint seed = 0);

// Reads "block", "inst", "signal", "wire" and "connectionIndex" of the reader's current element; raises
// "Expected signal attributes" on the reader when they are missing or malformed. Does not move the reader.
KvHwSignalConnection readHwSignalConnection(QXmlStreamReader &reader, const QXmlStreamAttributes &attributes);

} // namespace orvia::config_toolkit::korpa_arch
