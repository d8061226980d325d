/*
 * Supplies the text and file steps that the generators share. A generator builds its body as a
 * string and passes it through the wrap functions; each adds its frame around what is already
 * there, so the order of calls fixes the nesting, with makeFileHeader last to put its comment at
 * the very top. Finished text goes to disk through writeUtf8Files, which leaves a file alone when
 * its content already matches. The timestamp file takes a different path, because it has to be
 * rewritten even when nothing changed.
 */
#include "toolkit/codegen/KvGeneratedFileUtils.h"

#include "resources/KvResources.h"
#include "base/KvSafeFileSet.h"
#include "base/KvSafeFileWriter.h"
#include "base/KvStringUtils.h"
#include "base/KvRunLog.h"
#include "base/KvVersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orvia::config_toolkit::config_hw::codegen {

namespace {

constexpr int descriptionWidth = 75;

QString headerTemplate()
{
    // The ":/" path is looked up in Qt's resource system, which finds only what has been
    // registered, so this call has to come before the open.
    initToolkitResources();
    QFile file(QStringLiteral(":/resources/license"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString timestampDescription()
{
    return QStringLiteral("Sentinel file for determining if generated source is up to date.");
}

KvError writeFailure(const QString &path, const QString &reason)
{
    return KvError(
        QCoreApplication::translate("codegen", "Unable to write %1: %2").arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

// Scans once and remembers the last blank of the current line; when the count passes width, that
// blank is replaced and the scan goes on. With width 5 and lineBreak "\n* ", "aaa bbb ccc" reaches
// count 6 at index 6 with candidate 3, so the first break goes in at index 3.
QString wrapCommentText(const QString &text, int width, const QString &lineBreak)
{
    QString result = text;
    int count = 0;
    int candidate = -1;
    for (int i = 0; i < result.size(); ++i) {
        if (count > width && candidate > 0) {
            // The position stays: the characters after the new line break, its own included, count toward
            // the next line.
            result.replace(candidate, 1, lineBreak);
            // In the example, 6 - 3 - 1 gives 2, which is the "* " that the break has put at the
            // start of the new line.
            count = i - candidate - 1;
            candidate = -1;
        }
        const QChar character = result.at(i);
        if (character == QLatin1Char(' ')) {
            candidate = i;
            ++count;
        } else if (character == QLatin1Char('\n')) {
            count = 0;
            // A blank before the newline belongs to a finished line; keeping it would break that
            // line later on.
            candidate = -1;
        } else {
            ++count;
        }
    }
    return result;
}

void makeFileHeader(QString &text, const QString &fileName, const QString &description, const KvFileHeaderInfo &info)
{
    // One pass over the template, so that a placeholder inside a substituted text stays as it is.
    const QString header = headerTemplate().arg(
        fileName, wrapCommentText(description, descriptionWidth, QStringLiteral("\n* ")),
        QString::number(KvVersionInfo::noticeFirstYear()), QString::number(KvVersionInfo::noticeLastYear()),
        QStringLiteral("\n"), info.headerLines(QStringLiteral("* ")));
    text.prepend(header);
}

void wrapExternC(QString &text)
{
    text.prepend(QStringLiteral("#if defined(__cplusplus)\nextern \"C\" {\n#endif\n\n"));
    text.append(QStringLiteral("\n#if defined(__cplusplus)\n}\n#endif\n\n"));
}

// The lines are split without empty parts, so blank lines vanish: "a\n\nb\n" under condition X
// becomes "#if X\n\ta\n\tb\n#endif //X\n". The condition is filled into the frame pieces
// separately, so a "%1" in the wrapped code is left as it is.
void wrapIf(QString &text, const QString &condition)
{
    if (condition.isEmpty())
        return;
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : lines)
        line.prepend(QLatin1Char('\t'));
    text = QStringLiteral("#if %1\n").arg(condition) + lines.join(QLatin1Char('\n'))
        + QStringLiteral("\n#endif //%1\n").arg(condition);
}

void wrapIncludeGuard(QString &text, const QString &baseName)
{
    const QString stem = toCIdentifier(baseName).toUpper();
    text.prepend(QStringLiteral("#if !defined(%1_H)\n#define %1_H\n\n").arg(stem));
    text.append(QStringLiteral("\n#endif /* %1_H */\n").arg(stem));
}

// Works character by character, so a backslash added by one escape is never escaped again.
// Characters above 0x7f pass through unchanged and reach the file as UTF-8.
QString toCStringContent(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // Octal escapes are padded to three digits because C reads at most three: code 1 followed by
    // the character 7 gives \0017, which is still two characters, while \17 would be one. Code
    // 0x7f gives \177.
    for (const QChar character : text) {
        const ushort code = character.unicode();
        if (character == QLatin1Char('\\') || character == QLatin1Char('"'))
            result += QLatin1Char('\\') + character;
        else if (character == QLatin1Char('?'))
            result += QStringLiteral("\\?");
        else if (character == QLatin1Char('\n'))
            result += QStringLiteral("\\n");
        else if (character == QLatin1Char('\t'))
            result += QStringLiteral("\\t");
        else if (code < 0x20 || code == 0x7f)
            result += QStringLiteral("\\%1").arg(code, 3, 8, QLatin1Char('0'));
        else
            result += character;
    }
    return result;
}

KvResultOrError<bool> writeUtf8File(const QString &path, const QString &text)
{
    return writeUtf8Files({ { path, text } });
}

// Works in two phases: add prepares every changed text, and commit then replaces the files. A
// failed add returns before commit is reached. An empty or fully matching list yields false.
KvResultOrError<bool> writeUtf8Files(const std::vector<std::pair<QString, QString>> &pathsAndTexts)
{
    KvSafeFileSet pending;
    for (const auto &[path, text] : pathsAndTexts) {
        // A matching file is not added to the set, so its modification time stays and build tools
        // have no reason to recompile what depends on it.
        if (readTextFile(path) == text && (QFileInfo::exists(path) || text.isEmpty()))
            continue;
        const KvSafeFileWriter::Result written = pending.add(path, text.toUtf8());
        if (!written.isSuccess())
            return writeFailure(path, written.reason);
    }
    QString failedPath;
    // The commit reports through failedPath which file of the set stopped it, so that the error
    // can name that one.
    const KvSafeFileWriter::Result committed = pending.commit(failedPath);
    if (!committed.isSuccess())
        return writeFailure(failedPath, committed.reason);
    const QStringList written = pending.paths();
    for (const QString &path : written)
        KvRunLog::savedFile(path);
    return !written.isEmpty();
}

KvError pairFailure(const QString &baseName, const QString &reason)
{
    return KvError(
        QCoreApplication::translate("codegen", "Unable to generate %1.c and %1.h: %2").arg(baseName, reason));
}

KvError removeGeneratedFile(const QString &path)
{
    const QFileInfo file(path);
    // QFileInfo::exists follows links and is false for a link whose target is gone. The second
    // test keeps such a link from passing as a missing file.
    if (!file.exists() && !file.isSymLink())
        return KvError::success();
    // isFile follows links too, so a link to a plain file is caught only by the isSymLink test.
    if (file.isSymLink() || !file.isFile())
        return KvError(QCoreApplication::translate("codegen", "%1 is not a generated file; it was left in place.")
                           .arg(QDir::toNativeSeparators(path)));
    if (!QFile::remove(path))
        return KvError(
            QCoreApplication::translate("codegen", "Unable to remove %1.").arg(QDir::toNativeSeparators(path)));
    return KvError::success();
}

// Both removals are tried before either result is looked at, so a source that cannot be removed
// does not keep the header in place. If both fail, the source's error is the one returned.
KvError removeGeneratedPair(const QDir &directory, const QString &baseName)
{
    const KvError source = removeGeneratedFile(directory.filePath(baseName + QStringLiteral(".c")));
    const KvError header = removeGeneratedFile(directory.filePath(baseName + QStringLiteral(".h")));
    return source.isFailure() ? source : header;
}

QString wrapperBaseName()
{
    return QStringLiteral("kvcfg");
}

QString generatedFileName(const devicedb::KvHwBlockProfile &profile)
{
    return wrapperBaseName() + QLatin1Char('_') + profile.fileName;
}

KvError checkGeneratedFileName(const QString &fileName)
{
    const bool hasControl = std::any_of(fileName.begin(), fileName.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
    // Both kinds of slash are refused on every platform, and so is the colon, which marks a drive
    // or a stream on Windows. The ".." test matches anywhere, so "a..b" is refused as well.
    if (fileName.isEmpty() || hasControl || fileName.contains(QLatin1Char('/'))
        || fileName.contains(QLatin1Char('\\')) || fileName.contains(QStringLiteral(".."))
        || fileName.contains(QLatin1Char(':')))
        return KvError(QCoreApplication::translate("codegen", "The generated file name \"%1\" is not allowed.")
                           .arg(toCStringContent(fileName)));
    return KvError::success();
}

KvError createOutputDirectory(const QString &path)
{
    if (!KvSafeFileWriter::makeFolder(path).isSuccess())
        return KvError(QStringLiteral("Unable to create directory."));
    return KvError::success();
}

KvError writeTimestampFile(const QString &directory, const KvFileHeaderInfo &header, const QString &prefix)
{
    const KvError created = createOutputDirectory(directory);
    if (created.isFailure())
        return created;

    const QString path = QDir(directory).filePath(prefix + QStringLiteral(".timestamp"));
    QString text;
    makeFileHeader(text, QFileInfo(path).fileName(), timestampDescription(), header);

    // Uses the writer directly, since writeUtf8File would skip a file with unchanged text and the
    // modification time would stay old.
    const KvSafeFileWriter::Result written = KvSafeFileWriter::write(path, text.toUtf8());
    if (!written.isSuccess())
        return writeFailure(path, written.reason);
    KvRunLog::savedFile(path);
    return KvError::success();
}

} // namespace orvia::config_toolkit::config_hw::codegen
