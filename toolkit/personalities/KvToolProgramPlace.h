#pragma once

#include <QDir>
#include <QString>

#include <vector>

namespace orvia::config_toolkit::content {

// Whether a program that a personality template names may start: only a file that lies, links resolved, inside
// one of the library's own folders. A program that would lie there but is missing is told apart, so that the
// message names the real cause.
class KvToolProgramPlace
{
public:
    enum class Verdict { Inside, Missing, Refused };

    // `path` is taken from `base` when relative. On Inside, `resolved` is the canonical path to start, which a
    // link swapped after the check cannot lead elsewhere.
    static Verdict check(const QDir &base, const QString &path, const std::vector<QDir> &folders, QString &resolved);
};

} // namespace orvia::config_toolkit::content
