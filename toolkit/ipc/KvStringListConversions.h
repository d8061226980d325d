#pragma once

#include <QStringList>

#include <string>
#include <vector>

namespace orvia::config::ipc {

// Where Qt text meets the records: the records hold UTF-8 byte strings, Qt holds QStrings.
QStringList toQStringList(const std::vector<std::string> &strings);
std::vector<std::string> toStdStringVector(const QStringList &strings);

} // namespace orvia::config::ipc
