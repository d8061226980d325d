#pragma once

#include "base/KvError.h"
#include "toolkit/codegen/KvFileHeaderInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <vector>

namespace orvia::config_toolkit::config_hw::codegen {

// The register of one generation run: every file it wrote or compared, the headers among them and the init
// functions the generated sources define. At the end of the run it yields the wrapper pair "kvcfg.h"/"kvcfg.c".
struct KvGeneratedFiles
{
    QDir outputDirectory;
    std::vector<QFileInfo> files;
    std::vector<QString> headerPaths; // relative to the output directory, registration order
    std::vector<QString> initFunctions;

    // A file whose suffix is exactly "h" also joins the headers that the wrapper header includes.
    void addFile(const QFileInfo &file);
    void addInitFunction(const QString &name);
};

// The wrapper header includes every registered header and declares init_kvcfg_all; a write failure is returned.
KvError writeWrapperHeader(KvGeneratedFiles &files, const KvFileHeaderInfo &info);

// The wrapper source's init_kvcfg_all calls every registered init function in registration order.
KvError writeWrapperSource(KvGeneratedFiles &files, const KvFileHeaderInfo &info);

} // namespace orvia::config_toolkit::config_hw::codegen
