#pragma once

#include "base/KvError.h"
#include "base/KvResultOrError.h"
#include "base/KvVersion.h"
#include "toolkit/codegen/KvFileHeaderInfo.h"
#include "toolkit/codegen/KvFirmwareRecord.h"
#include "toolkit/codegen/KvGeneratedFiles.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace orvia::config_toolkit::config_hw::codegen {

// Library id to the highest minimum version that a group's personality templates require of it.
using KvRequiredVersions = std::map<QString, KvVersion>;

// Keeps the higher of the present and the given minimum version of the library.
void requireVersion(KvRequiredVersions &required, const QString &libraryId, const KvVersion &version);

// One "<ID>_REQUIRED_MAJOR" define per library (MINOR, PATCH and BUILD only when above 0); the id reaches the
// macro name as an upper-case C identifier.
KvResultOrError<QString> requiredVersionDefines(const KvRequiredVersions &required);

// Composes the source and header texts of a personality pair. The init function name is handed to
// registerInit only when every section was written.
KvError composePersonalityFiles(const std::vector<KvFirmwareRecord> &records, const KvRequiredVersions &required,
                                const QString &baseName, const QString &description,
                                const std::function<void(const QString &)> &registerInit, QString &header,
                                QString &source, const KvFileHeaderInfo &info);

// Final assembly: extern "C" block, includes, notices include, required-version block, include guard and the
// comment headers.
void finishPersonalityFiles(const QString &baseName, const QString &description, const QString &required,
                            QString &header, QString &source, QString &headerIncludes, QString &sourceIncludes,
                            const KvFileHeaderInfo &info);

// Composes and writes "<base>.c" and "<base>.h" into the register's output directory and registers them; with
// no records the pair is deleted instead. The init function is registered only once both files were written;
// a failure leaves the files of an earlier run as they were.
KvError writePersonalityFiles(const std::vector<KvFirmwareRecord> &records, const KvRequiredVersions &required,
                              const QString &baseName, const QString &description, KvGeneratedFiles &files,
                              const KvFileHeaderInfo &info);

} // namespace orvia::config_toolkit::config_hw::codegen
