#include "toolkit/codegen/KvGeneratedFileUtils.h"

#include "resources/KvResources.h"
#include "shell/KvVersionInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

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

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return KvError(file.errorString());
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << text;
    stream.flush();
    if (!file.commit())
        return KvError(file.errorString());
    return KvError::success();
}

} // namespace orvia::config_toolkit::config_hw::codegen
