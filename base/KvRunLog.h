#pragma once

#include <QString>

namespace orvia::config_toolkit {

// The plain lines of a run's log (a file written, a migration): the information log of a widgets application, the
// standard output otherwise. Libraries that show no window log here without depending on the window's shell.
class KvRunLog
{
public:
    // One line; an empty text writes nothing.
    static void line(const QString &text);
    // The line of a file written: "Successfully saved file <path>.".
    static void savedFile(const QString &path);
};

} // namespace orvia::config_toolkit
