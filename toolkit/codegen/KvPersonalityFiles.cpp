/*
 * Builds and writes the .c/.h pair for a group of firmware records. writePersonalityFiles checks
 * the name, has composePersonalityFiles fill both texts in memory, and touches the disk only once
 * that has worked. Composing goes section by section from includes to instructions, and
 * finishPersonalityFiles then puts the outer layers around the result. The run's register is
 * changed last, so a failed pair leaves no entry in it.
 */
#include "toolkit/codegen/KvPersonalityFiles.h"

#include "base/KvStringUtils.h"
#include "toolkit/codegen/KvFirmwareRuns.h"
#include "toolkit/codegen/KvFirmwareSections.h"
#include "toolkit/codegen/KvGeneratedFileUtils.h"
#include "toolkit/codegen/KvNoticesFile.h"
#include "toolkit/expressions/KvExprContextChain.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace orvia::config_toolkit::config_hw::codegen {

using namespace personality_utils;
using personalities::KvConditionalFirmware;
using personalities::KvPersonalityFirmware;
using personalities::KvPersonalityFwDefine;

namespace {

// Apart from name and number, the slots hold constants, so evaluating such a define needs no
// identifiers from a context.
KvConditionalFirmware<KvPersonalityFwDefine> versionDefine(const QString &name, int number)
{
    return { KvPersonalityFwDefine(name, QString::number(number), boolToString(true), boolToString(false), QString(),
                                   boolToString(false)),
             boolToString(true) };
}

} // namespace

// Keeps the highest version asked for per library: requests for 1.2, 1.4 and 1.3 in that order
// leave 1.4.
void requireVersion(KvRequiredVersions &required, const QString &libraryId, const KvVersion &version)
{
    const auto found = required.find(libraryId);
    if (found == required.end())
        required.emplace(libraryId, version);
    else if (found->second < version)
        found->second = version;
}

KvResultOrError<QString> requiredVersionDefines(const KvRequiredVersions &required)
{
    std::vector<KvConditionalFirmware<KvPersonalityFwDefine>> defines;
    for (const auto &[libraryId, version] : required) {
        const QString stem = toCIdentifier(libraryId).toUpper();
        defines.push_back(versionDefine(stem + QStringLiteral("_REQUIRED_MAJOR"), version.major));
        if (version.minor > 0)
            defines.push_back(versionDefine(stem + QStringLiteral("_REQUIRED_MINOR"), version.minor));
        if (version.patch > 0)
            defines.push_back(versionDefine(stem + QStringLiteral("_REQUIRED_PATCH"), version.patch));
        if (version.build > 0)
            defines.push_back(versionDefine(stem + QStringLiteral("_REQUIRED_BUILD"), version.build));
    }
    expressions::KvExprContextChain noContext(std::vector<expressions::IKvExprContext *> {});
    QString text;
    // The same string is passed as header and source target, so the block comes out whole
    // whichever of the two a define is sent to.
    const KvError result = writeDefines(defines, noContext, text, text, QStringList());
    if (result.isFailure())
        return result;
    return text;
}

// Appends the sections in the order defines, variables, functions, since C needs a name declared
// before its use. After a failure, header and source may hold part of the text and must not be
// used.
KvError composePersonalityFiles(const std::vector<KvFirmwareRecord> &records, const KvRequiredVersions &required,
                                const QString &baseName, const QString &description,
                                const std::function<void(const QString &)> &registerInit, QString &header,
                                QString &source, const KvFileHeaderInfo &info)
{
    // Made first, so that a failure here returns before header or source has been changed.
    const KvResultOrError<QString> requiredBlock = requiredVersionDefines(required);
    if (requiredBlock.isFailure())
        return requiredBlock.error();

    // Includes are kept apart from the body because they go in front of it at the end, outside the
    // extern "C" block of the header.
    QString headerIncludes;
    QString sourceIncludes;
    KvError result = writeFirmwareSection(records, &KvPersonalityFirmware::includes, &writeIncludes, headerIncludes,
                                          sourceIncludes);
    if (result.isFailure())
        return result;
    sourceIncludes += QStringLiteral("#include \"%1%2\"\n").arg(baseName, QStringLiteral(".h"));

    result = writeFirmwareSection(records, &KvPersonalityFirmware::defines, &writeDefines, header, source);
    if (result.isFailure())
        return result;
    // The mark returned for one text is handed to the next break of that same text; header and
    // source grow separately and need one each.
    int headerMark = appendSectionBreak(header, 0);
    int sourceMark = appendSectionBreak(source, 0);
    result = writeFirmwareSection(records, &KvPersonalityFirmware::variables, &writeVariables, header, source);
    if (result.isFailure())
        return result;
    headerMark = appendSectionBreak(header, headerMark);
    sourceMark = appendSectionBreak(source, sourceMark);
    result = writeFirmwareSection(records, &KvPersonalityFirmware::functions, &writeFunctions, header, source);
    if (result.isFailure())
        return result;
    appendSectionBreak(header, headerMark);
    appendSectionBreak(source, sourceMark);

    // Instructions are gathered in a string of their own, as they are handed to appendInitFunction
    // instead of standing at file level; whatever goes to the header side lands in scratch and is
    // discarded.
    QString scratch;
    QString instructions;
    result = writeFirmwareSection(records, &KvPersonalityFirmware::instructions, &writeInstructions, scratch,
                                  instructions);
    // A failed instruction section leaves no init function behind: nothing would define it.
    if (result.isFailure())
        return result;
    appendInitFunction(source, baseName, instructions);
    // Without instructions there is neither a registration nor a declaration, so init_kvcfg_all
    // does not call a function for this pair. Nothing after this point can fail, so a registered
    // name belongs to a text that was completed.
    if (!instructions.isEmpty()) {
        registerInit(initFunctionName(baseName));
        header += QStringLiteral("void %1(void);\n").arg(initFunctionName(baseName));
    }
    finishPersonalityFiles(baseName, description, requiredBlock.value(), header, source, headerIncludes,
                           sourceIncludes, info);
    return KvError::success();
}

// Works from the inside out, since each step prepends to the last. From top to bottom the header
// ends up as file comment, guard, required versions, notices include, other includes and the
// extern "C" body. Moving a step changes that order; the version defines, for instance, must be
// prepended after the includes to stand before them.
void finishPersonalityFiles(const QString &baseName, const QString &description, const QString &required,
                            QString &header, QString &source, QString &headerIncludes, QString &sourceIncludes,
                            const KvFileHeaderInfo &info)
{
    wrapExternC(header);
    appendSectionBreak(headerIncludes, 0);
    appendSectionBreak(sourceIncludes, 0);
    header.prepend(headerIncludes);
    source.prepend(sourceIncludes);
    prependNoticesInclude(header);
    header.prepend(required);
    wrapIncludeGuard(header, baseName);
    makeFileHeader(source, baseName + QStringLiteral(".c"), description, info);
    makeFileHeader(header, baseName + QStringLiteral(".h"), description, info);
}

KvError writePersonalityFiles(const std::vector<KvFirmwareRecord> &records, const KvRequiredVersions &required,
                              const QString &baseName, const QString &description, KvGeneratedFiles &files,
                              const KvFileHeaderInfo &info)
{
    // Comes before everything else because the removal below builds paths from the name as well.
    const KvError safeName = checkGeneratedFileName(baseName);
    if (safeName.isFailure())
        return safeName;
    // A group without records must not leave the pair of an earlier run behind for the build to
    // pick up. Nothing is registered in this case.
    if (records.empty())
        return removeGeneratedPair(files.outputDirectory, baseName);

    QString header;
    QString source;
    QStringList initFunctions;
    // The init names go into a local list first and reach the register only after the files are
    // written; otherwise the wrapper could call a function whose source is missing.
    const KvError composed = composePersonalityFiles(
        records, required, baseName, description, [&](const QString &name) { initFunctions << name; }, header,
        source, info);
    if (composed.isFailure())
        return composed;
    // Done after composing, so a group that cannot be composed neither creates a folder nor
    // disturbs the existing pair.
    const KvError created = createOutputDirectory(files.outputDirectory.path());
    if (created.isFailure())
        return created;

    const QString sourcePath = files.outputDirectory.filePath(baseName + QStringLiteral(".c"));
    const QString headerPath = files.outputDirectory.filePath(baseName + QStringLiteral(".h"));
    // Written as one set, because a new header beside an old source could declare things that the
    // source does not define.
    const KvResultOrError<bool> written = writeUtf8Files({ { sourcePath, source }, { headerPath, header } });
    if (written.isFailure())
        return written.error();
    // Files that were left alone because their text matched are registered too; the wrapper has to
    // include them all the same.
    files.addFile(QFileInfo(sourcePath));
    files.addFile(QFileInfo(headerPath));
    for (const QString &name : initFunctions)
        files.addInitFunction(name);
    return KvError::success();
}

} // namespace orvia::config_toolkit::config_hw::codegen
