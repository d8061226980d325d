#pragma once

#include "base/KvError.h"
#include "toolkit/codegen/KvFileHeaderInfo.h"
#include "toolkit/codegen/KvGeneratedFiles.h"
#include "toolkit/personalities/KvDesignNotice.h"

#include <QString>

#include <vector>

namespace orvia::config_toolkit::config_hw::codegen {

// "kvcfg_notices": the base name of the notices header, the stem of its include guard.
QString noticesFileBaseName();

// Appends one "#error" line per root-cause error and one "#warning" line per root-cause warning, in the given
// order; the text "<message> (<owner>)" is escaped as C string content.
void noticeLines(QString &text, const std::vector<personalities::KvDesignNotice> &notices);

// Writes "kvcfg_notices.h" into the directory and registers it; a failed directory or write is returned.
KvError writeNoticesFile(KvGeneratedFiles &files, const std::vector<personalities::KvDesignNotice> &notices,
                         const QString &directory, const KvFileHeaderInfo &info);

// Prepends the include line of the notices header.
void prependNoticesInclude(QString &text);

} // namespace orvia::config_toolkit::config_hw::codegen
