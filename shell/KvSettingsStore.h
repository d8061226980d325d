#pragma once

#include <QSettings>

#include <memory>

namespace orvia::config_toolkit {

// The program's one settings store: the native store keyed by the organisation name and the application's display
// name. Every reader and writer of a setting opens it here, so that a value written by one part is the one another
// part reads.
std::unique_ptr<QSettings> openSettingsStore();

// A limit read from the settings: a missing, non-numeric or non-positive value keeps the fallback.
qint64 positiveSetting(const QSettings &settings, const QString &key, qint64 fallback);

} // namespace orvia::config_toolkit
