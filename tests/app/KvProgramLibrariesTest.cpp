// The shared libraries the configurator's executable names as needed, read from its dynamic section.
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The NEEDED entries of a program's dynamic section as the build's readelf lists them; empty, with what went wrong
// in error, when readelf cannot read them.
QStringList neededSharedLibraries(const QString &program, QString *error)
{
    const QString readelf = QStringLiteral(KV_READELF);
    if (!QFileInfo(readelf).isExecutable()) {
        *error = QStringLiteral("the build found no readelf to run (\"%1\")").arg(readelf);
        return {};
    }
    QProcess process;
    process.start(readelf, { QStringLiteral("-d"), program });
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = readelf + QStringLiteral(" -d ") + program + QStringLiteral(" failed: ")
            + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    // Lines such as "(NEEDED)  Shared library: [libc.so.6]", whose words readelf may give in the user's language.
    static const QRegularExpression needed(QStringLiteral(R"(\(NEEDED\)[^[\n]*\[([^\]\n]+)\])"));
    QStringList libraries;
    auto entries = needed.globalMatch(QString::fromLocal8Bit(process.readAllStandardOutput()));
    while (entries.hasNext())
        libraries << entries.next().captured(1);
    return libraries;
}

} // namespace

// Only the drawings program checks what the fonts hold: the configurator, which draws no drawing, needs neither
// fontconfig nor FreeType itself (what Qt's own font support loads is Qt's).
TEST(KvProgramLibraries, TheConfiguratorNeedsNoFontLibrary)
{
    QString error;
    const QStringList needed = neededSharedLibraries(QStringLiteral(KV_PROGRAM), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The entries were read: the program needs Qt Core.
    ASSERT_FALSE(needed.filter(QRegularExpression(QStringLiteral("^libQt5Core\\.so"))).isEmpty())
        << needed.join(QLatin1Char(' ')).toStdString();
    const QStringList fontLibraries
        = needed.filter(QRegularExpression(QStringLiteral("^lib(fontconfig|freetype)\\.so")));
    EXPECT_TRUE(fontLibraries.isEmpty()) << KV_PROGRAM << " needs "
                                         << fontLibraries.join(QLatin1Char(' ')).toStdString();
}
