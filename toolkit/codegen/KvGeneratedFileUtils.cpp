#include "toolkit/codegen/KvGeneratedFileUtils.h"

#include "resources/KvResources.h"
#include "shell/KvSafeFileWriter.h"
#include "shell/KvStringUtils.h"
#include "shell/KvUserMessages.h"
#include "shell/KvVersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace orvia::config_toolkit::config_hw::codegen {

namespace {

constexpr int descriptionWidth = 75;

QString headerTemplate()
{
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

// One file being replaced: its new content goes to a temporary file that is written and flushed in full before it
// takes the file's place, so that a full disk or a failing device never leaves the file short. The old content is
// kept for putting it back when a later file of the same set cannot be replaced.
class KvPendingFile
{
public:
    explicit KvPendingFile(const QString &path)
        : m_path(path)
        , m_writer(path)
    {
        QFile old(path);
        m_existed = QFileInfo(path).isFile() && old.open(QIODevice::ReadOnly);
        if (m_existed)
            m_previous = old.readAll();
    }

    KvError write(const QByteArray &bytes) { return failureOf(m_writer.writeAll(bytes)); }
    KvError commit() { return failureOf(m_writer.commit()); }

    const QString &path() const { return m_path; }

    // Puts the old content back after the file was replaced (or removes a file that did not exist before).
    void restore()
    {
        if (!m_existed) {
            QFile::remove(m_path);
            return;
        }
        KvPendingFile previous(m_path);
        if (previous.write(m_previous).isSuccess())
            previous.commit();
    }

private:
    KvError failureOf(const KvSafeFileWriter::Result &result) const
    {
        return result.isSuccess() ? KvError::success() : writeFailure(m_path, result.reason);
    }

    QString m_path;
    KvSafeFileWriter m_writer;
    QByteArray m_previous;
    bool m_existed = false;
};

} // namespace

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
            count = i - candidate - 1;
            candidate = -1;
        }
        const QChar character = result.at(i);
        if (character == QLatin1Char(' ')) {
            candidate = i;
            ++count;
        } else if (character == QLatin1Char('\n')) {
            count = 0;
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

QString toCStringContent(const QString &text)
{
    QString result;
    result.reserve(text.size());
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

KvResultOrError<bool> writeUtf8Files(const std::vector<std::pair<QString, QString>> &pathsAndTexts)
{
    std::vector<std::unique_ptr<KvPendingFile>> pending;
    for (const auto &[path, text] : pathsAndTexts) {
        if (readTextFile(path) == text && (QFileInfo::exists(path) || text.isEmpty()))
            continue;
        auto file = std::make_unique<KvPendingFile>(path);
        const KvError written = file->write(text.toUtf8());
        if (written.isFailure())
            return written;
        pending.push_back(std::move(file));
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const KvError committed = pending[i]->commit();
        if (committed.isFailure()) {
            for (std::size_t done = 0; done < i; ++done)
                pending[done]->restore();
            return committed;
        }
    }
    for (const auto &file : pending)
        KvUserMessages::logSavedFile(file->path());
    return !pending.empty();
}

KvError pairFailure(const QString &baseName, const QString &reason)
{
    return KvError(
        QCoreApplication::translate("codegen", "Unable to generate %1.c and %1.h: %2").arg(baseName, reason));
}

KvError removeGeneratedFile(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink())
        return KvError::success();
    if (file.isSymLink() || !file.isFile())
        return KvError(QCoreApplication::translate("codegen", "%1 is not a generated file; it was left in place.")
                           .arg(QDir::toNativeSeparators(path)));
    if (!QFile::remove(path))
        return KvError(
            QCoreApplication::translate("codegen", "Unable to remove %1.").arg(QDir::toNativeSeparators(path)));
    return KvError::success();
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
    if (fileName.isEmpty() || hasControl || fileName.contains(QLatin1Char('/'))
        || fileName.contains(QLatin1Char('\\')) || fileName.contains(QStringLiteral(".."))
        || fileName.contains(QLatin1Char(':')))
        return KvError(QCoreApplication::translate("codegen", "The generated file name \"%1\" is not allowed.")
                           .arg(toCStringContent(fileName)));
    return KvError::success();
}

KvError createOutputDirectory(const QString &path)
{
    if (!QDir().mkpath(path))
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

    KvPendingFile file(path);
    const KvError written = file.write(text.toUtf8());
    const KvError committed = written.isFailure() ? written : file.commit();
    if (committed.isSuccess())
        KvUserMessages::logSavedFile(path);
    return committed;
}

} // namespace orvia::config_toolkit::config_hw::codegen
