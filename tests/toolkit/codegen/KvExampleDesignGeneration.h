#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <utility>
#include <vector>

namespace orvia::test {

class KvExampleLibrary;

// The common terminals each mux's personality gives it, by mux key (a key may stand more than once).
using MuxCommons = std::vector<std::pair<const char *, const char *>>;

// Routes the devices of a design file on the example library (or the given copy of it) as the design manager would,
// each mux with the common terminals its personality gives it, and generates the design's sources into the output
// folder. A routing failure fails the test, or, where the caller takes it, is handed back with no sources.
std::vector<QFileInfo> generateExampleDesign(const QString &path, const MuxCommons &commons, const QDir &output,
                                             QString *routingFailure = nullptr, KvExampleLibrary *library = nullptr);

} // namespace orvia::test
