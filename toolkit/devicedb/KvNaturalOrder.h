#pragma once

#include <QCollator>

namespace orvia::config_toolkit::devicedb {

// The collator of the default locale in numeric mode, built once per process, so that digit runs compare by value
// ("p2" before "p10"). The C locale's collation ignores numeric mode; there English collation stands in for it.
const QCollator &naturalCollator();

} // namespace orvia::config_toolkit::devicedb
