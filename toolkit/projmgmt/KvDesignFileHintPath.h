#pragma once

#include <QFileInfo>
#include <QString>

namespace orvia::config_toolkit::projmgmt {

// A path taken relative to the file's folder: canonical when it exists, else absolute; an empty path stays empty.
QString resolveRelativePath(const QFileInfo &file, const QString &path);

// The design's device support library hint, resolved against the design's folder; empty when the file cannot be
// read, is not a design or holds no hint. Only the root element is read.
QString readLibraryHintPath(const QFileInfo &designFile);

} // namespace orvia::config_toolkit::projmgmt
