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
    // Whether the program runs a widgets application, the only kind that can show widgets and icons (told by the
    // application's class name, so that this library needs no widgets).
    static bool isWidgetsApplication();
};

} // namespace orvia::config_toolkit
