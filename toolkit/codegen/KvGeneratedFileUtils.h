#pragma once

#include "base/KvError.h"
#include "base/KvResultOrError.h"
#include "toolkit/codegen/KvFileHeaderInfo.h"
#include "toolkit/devicedb/KvHwBlockProfile.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <utility>
#include <vector>

namespace orvia::config_toolkit::config_hw::codegen {

// Breaks lines longer than width at their last blank, which is replaced by lineBreak. Words longer than width
// are never split; a "\n" in the text starts a new line.
QString wrapCommentText(const QString &text, int width, const QString &lineBreak);

// Prepends the generated-file comment header (file name, wrapped description, the writing application and
// library, the maker's rights notice) to the text.
void makeFileHeader(QString &text, const QString &fileName, const QString &description, const KvFileHeaderInfo &info);

// Puts the text inside an extern "C" block for C++ compilers.
void wrapExternC(QString &text);

// Puts every non-empty line of the text, tab-indented, inside "#if condition" ... "#endif //condition"; an empty
// condition leaves the text as it is.
void wrapIf(QString &text, const QString &condition);

// Puts the text inside the include guard "<BASE>_H", the base name made a C identifier in upper case.
void wrapIncludeGuard(QString &text, const QString &baseName);

// Makes a text safe as the content of a C string literal: backslash, double quote, control characters and the
// "?" that would start a trigraph are escaped, so a text from data never ends the string, a comment or a line.
QString toCStringContent(const QString &text);

// Writes the text as UTF-8 (platform line ends) unless the file already holds it. The value tells whether the
// file was (re)written; a file that cannot be written is a failure naming it, and the old file stays as it was.
KvResultOrError<bool> writeUtf8File(const QString &path, const QString &text);

// Writes the files of a pair (or any set) all or nothing, each unless it already holds its text: every new text is
// written and flushed to a temporary file before any file is replaced, and should a replacement fail, the files
// already replaced get their old content back. The value tells whether any file was (re)written.
KvResultOrError<bool> writeUtf8Files(const std::vector<std::pair<QString, QString>> &pathsAndTexts);

// The failure of a file pair whose text could not be made: it names both files and gives the reason.
KvError pairFailure(const QString &baseName, const QString &reason);

// Removes a generated file left from an earlier run; a missing file is fine, a link or a folder is left in place.
KvError removeGeneratedFile(const QString &path);

// Removes "<base>.c" and "<base>.h" from the directory when they are plain files (never through a link).
KvError removeGeneratedPair(const QDir &directory, const QString &baseName);

// "kvcfg": the base name of the wrapper pair and of the timestamp file.
QString wrapperBaseName();

// "kvcfg_" followed by the profile's file name: the base name of the profile group's generated pair.
QString generatedFileName(const devicedb::KvHwBlockProfile &profile);

// Checks that a file name taken from data stays inside the output directory: no path separator, no "..", no
// control character, not empty. The failure names the file.
KvError checkGeneratedFileName(const QString &fileName);

// Creates the directory with all missing parents; a relative path is taken from the current directory.
KvError createOutputDirectory(const QString &path);

// Writes "<prefix>.timestamp" into the directory, creating it first: a comment header only, rewritten on every
// call so that its modification time marks the last generation. A file that cannot be written is a failure
// naming it with the system's reason.
KvError writeTimestampFile(const QString &directory, const KvFileHeaderInfo &header, const QString &prefix);

} // namespace orvia::config_toolkit::config_hw::codegen
