/*
 * Carries design problems into the C build by writing them as preprocessor directives in a header.
 * Each notice is mapped to a directive or dropped, its text is escaped, and the resulting lines
 * are put inside an include guard and below a file header. finishPersonalityFiles adds the include
 * line through prependNoticesInclude, so compiling a generated pair shows the messages.
 */
#include "toolkit/codegen/KvNoticesFile.h"

#include "toolkit/codegen/KvGeneratedFileUtils.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::config_hw::codegen {

namespace {

constexpr int severityError = 0;
constexpr int severityWarning = 1;

QString noticesFileName()
{
    return noticesFileBaseName() + QStringLiteral(".h");
}

// Both texts are filled in by one arg call, so a "%2" inside the message is not taken for the
// owner's place.
QString noticeText(const personalities::KvDesignNotice &notice)
{
    return QCoreApplication::translate("codegen", "%1 (%2)").arg(notice.message, notice.ownerPathDisplay);
}

// Notices that merely follow from another one are dropped, and so is any severity other than the
// two above; an empty result means no line.
QString directiveOf(const personalities::KvDesignNotice &notice)
{
    if (!notice.isRootCause)
        return QString();
    if (notice.severity == severityError)
        return QStringLiteral("#error");
    if (notice.severity == severityWarning)
        return QStringLiteral("#warning");
    return QString();
}

} // namespace

QString noticesFileBaseName()
{
    return QStringLiteral("kvcfg_notices");
}

void noticeLines(QString &text, const std::vector<personalities::KvDesignNotice> &notices)
{
    for (const personalities::KvDesignNotice &notice : notices) {
        const QString directive = directiveOf(notice);
        // Message "No clock" with owner "UART" and error severity gives the line #error "No clock
        // (UART)". Without the escaping, a line break in a message would end the directive and
        // leave the rest as stray C code.
        if (!directive.isEmpty())
            text += QStringLiteral("%1 \"%2\"\n").arg(directive, toCStringContent(noticeText(notice)));
    }
}

// The file is written even when no notice remains, because the generated headers include it
// unconditionally; this also replaces messages from an earlier run.
KvError writeNoticesFile(KvGeneratedFiles &files, const std::vector<personalities::KvDesignNotice> &notices,
                         const QString &directory, const KvFileHeaderInfo &info)
{
    const KvError created = createOutputDirectory(directory);
    if (created.isFailure())
        return created;

    QString text;
    noticeLines(text, notices);
    // Several generated headers may include this one in the same source file; the guard makes each
    // message appear once there.
    wrapIncludeGuard(text, noticesFileBaseName());
    makeFileHeader(
        text, noticesFileName(),
        QCoreApplication::translate("codegen",
                                    "Contains warnings and errors that occurred while generating code for the design."),
        info);
    const QString path = files.outputDirectory.filePath(noticesFileName());
    const KvResultOrError<bool> written = writeUtf8File(path, text);
    // Registered whatever the write returned; the "h" suffix also makes the wrapper header include
    // it.
    files.addFile(QFileInfo(path));
    return written.error();
}

void prependNoticesInclude(QString &text)
{
    text.prepend(QStringLiteral("#include \"%1\"\n").arg(noticesFileName()));
}

} // namespace orvia::config_toolkit::config_hw::codegen
