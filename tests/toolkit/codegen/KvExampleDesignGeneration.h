#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <utility>
#include <vector>

namespace orvia::test {

// The common terminal each mux's personality gives it, by mux key.
using MuxCommons = std::vector<std::pair<const char *, const char *>>;

// Routes the devices of a design file on the example library as the design manager would, each mux with the common
// terminal its personality gives it, and generates the design's sources into the output folder. A routing failure
// fails the test, or, where the caller takes it, is handed back with no sources.
std::vector<QFileInfo> generateExampleDesign(const QString &path, const MuxCommons &commons, const QDir &output,
                                             QString *routingFailure = nullptr);

} // namespace orvia::test
