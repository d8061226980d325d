#pragma once

#include "base/KvResultOrError.h"

#include <QByteArray>

class QIODevice;

namespace orvia::config_toolkit::devicedb {

// The two stored forms of a device data file: plain content, or the marker "VEXOFORGEDATAFILE" followed by a
// gzip stream whose first bytes are scrambled with the data-file key.

const QByteArray &deviceDataFileMarker();
// The scramble key: the setting "KvDeviceDatabase/dataFileKey" when set, else the program's built-in key. It is
// read once and never written to a log or a message.
const QByteArray &deviceDataFileKey();

// The plain content of a device data file, read from the device's current position to its end; the device is
// left open. Fails with "File failed to decompress." when a protected payload does not inflate, and with
// "File is larger than %1 bytes when decompressed." (code kLimitExceededCode) when it inflates beyond the
// limit "maxInflatedSize" of KvDeviceDbLimits.
KvResultOrError<QByteArray> loadDeviceDataFile(QIODevice &device);
KvResultOrError<QByteArray> loadDeviceDataFile(QIODevice &device, const QByteArray &key);

// The protected form of plain content: marker, then the gzip stream scrambled with the key.
KvResultOrError<QByteArray> protectDeviceData(const QByteArray &plain, const QByteArray &key);

// Inflating stops with a failure when the output would exceed the limit "maxInflatedSize" of KvDeviceDbLimits.
bool gunzipBytes(QByteArray input, QByteArray &output);
bool gzipBytes(QByteArray input, QByteArray &output, int level);

} // namespace orvia::config_toolkit::devicedb
