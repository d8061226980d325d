#pragma once

#include <QSettings>

#include <limits>
#include <memory>

namespace orvia::config_toolkit {

// The program's one settings store: the native store keyed by the organisation name and the application's display
// name. Every reader and writer of a setting opens it here, so that a value written by one part is the one another
// part reads.
std::unique_ptr<QSettings> openSettingsStore();

// The one reader of the program's numeric settings. A missing value keeps the fallback; a value that is not a whole
// number or lies outside minimum to maximum keeps it too, with one warning naming the setting (once per setting and
// value, however often it is read; the name is the key below the settings' group).
qint64 numericSetting(const QSettings &settings, const QString &key, qint64 fallback, qint64 minimum,
                      qint64 maximum = std::numeric_limits<qint64>::max());

// A limit read from the settings: a numeric setting of at least 1.
qint64 positiveSetting(const QSettings &settings, const QString &key, qint64 fallback);

} // namespace orvia::config_toolkit
