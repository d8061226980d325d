#pragma once

#include "shell/KvError.h"
#include "toolkit/codegen/KvFileHeaderInfo.h"

#include <QString>

namespace orvia::config_toolkit::config_hw::codegen {

// Breaks lines longer than width at their last blank, which is replaced by lineBreak. Words longer than width
// are never split; a "\n" in the text starts a new line.
QString wrapCommentText(const QString &text, int width, const QString &lineBreak);

// Prepends the generated-file comment header (file name, wrapped description, the writing application and
// library, the maker's rights notice) to the text.
void makeFileHeader(QString &text, const QString &fileName, const QString &description, const KvFileHeaderInfo &info);

// Creates the directory with all missing parents; a relative path is taken from the current directory.
KvError createOutputDirectory(const QString &path);

// Writes "<prefix>.timestamp" into the directory, creating it first: a comment header only, rewritten on every
// call so that its modification time marks the last generation.
KvError writeTimestampFile(const QString &directory, const KvFileHeaderInfo &header, const QString &prefix);

} // namespace orvia::config_toolkit::config_hw::codegen
