#pragma once

#include <QString>

namespace orvia::config_toolkit::config_hw::codegen {

// The texts that the comment header of a generated file names: the device support library (its libraries
// folder relative to the output directory, and its version) and the application that wrote the file. Any of
// them may be empty.
struct KvFileHeaderInfo
{
    QString libraryPath;
    QString libraryVersion;
    QString applicationName;
    QString applicationVersion;

    // The application line, then the library line, each only when both of its texts are set; every line
    // starts with the prefix and ends with a line break.
    QString headerLines(const QString &prefix) const;
};

} // namespace orvia::config_toolkit::config_hw::codegen
