/*
 * Parses, masks, prints and orders dotted versions, with -1 for a component left out. That marker
 * takes part in comparisons like a number, so 1.2 and 1.2.0 are different versions. The header
 * derives its other comparisons from the == and < defined here.
 */
#include "base/KvVersion.h"

#include <QCoreApplication>
#include <QStringList>

namespace orvia::config_toolkit {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("KvVersion", text);
}

} // namespace

KvVersion::KvVersion(int major, int minor, int patch, int build)
    : major(major)
    , minor(minor)
    , patch(patch)
    , build(build)
{
}

KvResultOrError<KvVersion> KvVersion::fromString(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return KvError(tr("String version is empty"));

    const KvError invalid = KvError::failure(tr("Invalid version number: %1"), trimmed);
    const QStringList parts = trimmed.split(QLatin1Char('.'));
    if (parts.size() < 1 || parts.size() > 4)
        return invalid;

    // A missing minor reads as 0, but a missing patch or build stays open: "5" gives 5, 0, -1, -1.
    int numbers[4] = { 0, 0, -1, -1 };
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        // An empty part fails here as well, so "1..2" is invalid.
        numbers[i] = parts[i].toInt(&ok, 10);
        if (!ok)
            return invalid;
    }
    return KvVersion(numbers[0], numbers[1], numbers[2], numbers[3]);
}

KvVersion KvVersion::maskedBy(const KvVersion &pattern, const KvVersion &value)
{
    KvVersion masked = value;
    if (pattern.major == -1)
        masked.major = -1;
    if (pattern.minor == -1)
        masked.minor = -1;
    if (pattern.patch == -1)
        masked.patch = -1;
    if (pattern.build == -1)
        masked.build = -1;
    return masked;
}

QString KvVersion::toString(bool full) const
{
    QString text = QStringLiteral("%1.%2").arg(QString::number(major), QString::number(minor));
    // A build is printed only after a patch, since alone it would read as the patch.
    if (full && patch != -1) {
        text += QStringLiteral(".%1").arg(patch);
        if (build != -1)
            text += QStringLiteral(".%1").arg(build);
    }
    return text;
}

bool KvVersion::operator==(const KvVersion &other) const
{
    return major == other.major && minor == other.minor && patch == other.patch && build == other.build;
}

bool KvVersion::operator<(const KvVersion &other) const
{
    // The first component that differs decides. 1.2 sorts before 1.2.0, because -1 - 0 is
    // negative.
    const int differences[] = { major - other.major, minor - other.minor, patch - other.patch, build - other.build };
    for (int difference : differences) {
        if (difference != 0)
            return difference < 0;
    }
    return false;
}

} // namespace orvia::config_toolkit
