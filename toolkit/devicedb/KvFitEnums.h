#pragma once

#include <QObject>
#include <QString>
#include <QStringRef>

namespace orvia::config_toolkit::fitter::fitlib {
Q_NAMESPACE

// The kinds of chip-model signals, port directions and register controls; the key names are the file texts.
enum class KvFitSignalType { ANALOG = 0, DIGITAL = 1 };
Q_ENUM_NS(KvFitSignalType)

enum class KvFitDirection { INPUT = 0, OUTPUT = 1, IN_OUT = 2 };
Q_ENUM_NS(KvFitDirection)

enum class KvFitRegisterControl { FIRMWARE = 0, CLEAR = 1, HARDWARE = 2, DSI = 3, ROUTE_ENABLE = 4 };
Q_ENUM_NS(KvFitRegisterControl)

// The value whose key equals the text exactly; -1 and ok false when no key matches.
int fitSignalTypeFromString(const QString &text, bool *ok);
int fitDirectionFromString(const QString &text, bool *ok);
int fitRegisterControlFromString(const QString &text, bool *ok);
int fitSignalTypeFromString(const QStringRef &text, bool *ok);
int fitDirectionFromString(const QStringRef &text, bool *ok);
int fitRegisterControlFromString(const QStringRef &text, bool *ok);

// The key of the value; empty for a value without key.
QString fitSignalTypeToString(int value);
QString fitDirectionToString(int value);
QString fitRegisterControlToString(int value);

} // namespace orvia::config_toolkit::fitter::fitlib
