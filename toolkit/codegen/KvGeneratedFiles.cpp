/*
 * Collects what one generation run produced and turns it into a single C entry point. Generators
 * register their files and init functions first; writeWrapperHeader and writeWrapperSource then
 * read these lists, so anything registered later is missing from the wrapper pair. The two outputs
 * belong together: the header declares init_kvcfg_all and the source defines it.
 */
#include "toolkit/codegen/KvGeneratedFiles.h"

#include "toolkit/codegen/KvGeneratedFileUtils.h"

namespace orvia::config_toolkit::config_hw::codegen {

namespace {

// Appends to the file list directly instead of through addFile, which would put kvcfg.h among the
// headers that it includes itself. The path is recorded before the result is returned, so an
// unchanged or failed file is listed too.
KvError writeWrapperFile(KvGeneratedFiles &files, const QString &path, const QString &text)
{
    const KvResultOrError<bool> written = writeUtf8File(path, text);
    files.files.push_back(QFileInfo(path));
    return written.error();
}

} // namespace

void KvGeneratedFiles::addFile(const QFileInfo &file)
{
    files.push_back(file);
    // Compares the part after the last dot, case included. With output directory /out, the file
    // /out/sub/a.h is stored as "sub/a.h", which suits an include line in a wrapper that lies in
    // /out.
    if (file.suffix() == QLatin1String("h"))
        headerPaths.push_back(outputDirectory.relativeFilePath(file.absoluteFilePath()));
}

void KvGeneratedFiles::addInitFunction(const QString &name)
{
    initFunctions.push_back(name);
}

KvError writeWrapperHeader(KvGeneratedFiles &files, const KvFileHeaderInfo &info)
{
    const QString path = files.outputDirectory.filePath(wrapperBaseName() + QStringLiteral(".h"));
    QString text;
    for (const QString &header : files.headerPaths)
        text += QStringLiteral("#include \"%1\"\n").arg(header);
    text += QStringLiteral("\nvoid init_kvcfg_all(void);\n\n");
    wrapExternC(text);
    wrapIncludeGuard(text, wrapperBaseName());
    makeFileHeader(text, QFileInfo(path).fileName(),
                   QStringLiteral("Simple wrapper header containing all generated files."), info);
    return writeWrapperFile(files, path, text);
}

KvError writeWrapperSource(KvGeneratedFiles &files, const KvFileHeaderInfo &info)
{
    const QString path = files.outputDirectory.filePath(wrapperBaseName() + QStringLiteral(".c"));
    QString text = QStringLiteral("#include \"%1.h\"\n\n").arg(wrapperBaseName());
    text += QStringLiteral("void init_kvcfg_all(void)\n{\n");
    for (const QString &function : files.initFunctions)
        text += QLatin1Char('\t') + function + QStringLiteral("();\n");
    text += QStringLiteral("}\n");
    makeFileHeader(text, QFileInfo(path).fileName(),
                   QStringLiteral("Wrapper function to initialize all generated code."), info);
    return writeWrapperFile(files, path, text);
}

} // namespace orvia::config_toolkit::config_hw::codegen
