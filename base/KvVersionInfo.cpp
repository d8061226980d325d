/*
 * Reads key=value lines into a hash once, at construction, and derives the parsed version from the
 * "Version" entry. Later lookups use the hash without touching the file again. A file that does
 * not open leaves the hash empty and the version at its initial 0.0.0.0.
 */
#include "base/KvVersionInfo.h"

#include "resources/KvResources.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

namespace orvia::config_toolkit {

namespace {

// The key is the text before the first "=", the value the text up to a second "=".
std::pair<QString, QString> keyAndValue(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char('='));
    return { parts.at(0), parts.size() > 1 ? parts.at(1) : QStringLiteral("") };
}

bool isGuiApplication()
{
    // Also false before any application object exists, as qobject_cast passes a null pointer
    // through.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

KvVersionInfo::KvVersionInfo()
{
    // Must come before read(), whose path here lies in Qt's resource system.
    initToolkitResources();
    read(QStringLiteral(":/resources/version.txt"));
}

KvVersionInfo::KvVersionInfo(const QString &path)
{
    read(path);
}

void KvVersionInfo::read(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QTextStream stream(&file);
        QString line;
        while (stream.readLineInto(&line)) {
            auto [key, value] = keyAndValue(line);
            // insert() would overwrite an earlier value, so this test is what lets the first line
            // win. Keys are compared untrimmed: "Version =1.2" is stored under "Version " and not
            // found below.
            if (!m_values.contains(key))
                m_values.insert(key, value);
        }
    }
    const auto version = m_values.constFind(QStringLiteral("Version"));
    if (version == m_values.constEnd())
        return;
    const KvResultOrError<KvVersion> parsed = KvVersion::fromString(*version);
    // A text that does not parse is dropped without a report, and the version keeps 0.0.0.0.
    if (parsed.isSuccess())
        m_version = parsed.value();
}

QString KvVersionInfo::value(const QString &key) const
{
    return m_values.value(key);
}

QString KvVersionInfo::suiteName()
{
    return QStringLiteral("Orviakit");
}

QString KvVersionInfo::ideName()
{
    return suiteName() + QStringLiteral(" IDE");
}

int KvVersionInfo::noticeFirstYear()
{
    return 2017;
}

int KvVersionInfo::noticeLastYear()
{
    return 2019;
}

QString applicationNameAndVersion()
{
    // Outside a GUI application there is no display name, and the text starts with the blank.
    const QString name = isGuiApplication() ? QGuiApplication::applicationDisplayName() : QString();
    return name + QLatin1Char(' ') + QCoreApplication::applicationVersion();
}

} // namespace orvia::config_toolkit
