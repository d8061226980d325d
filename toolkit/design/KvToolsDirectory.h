#pragma once

#include <QString>

namespace orvia::config_toolkit {

// The tools folder of an installation: the nearest folder at or above the start folder (the program's own folder
// when empty) whose own name is "tools_" and a two-part version, such as "tools_2.1". Empty when the walk reaches
// the stop folder or the root first.
QString findToolsDirectory(const QString &startFolder, const QString &stopFolder);
// What to tell the user when no tools folder is found.
QString toolsDirectoryError();

} // namespace orvia::config_toolkit
