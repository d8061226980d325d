// The drawings program under the limits a build server or a shared machine may set, with a platform that cannot
// start, without a font it can load or one that lacks characters it writes, and with a standard output it cannot
// write: every run ends by itself, with its work done or with exit code 1 and a message naming the cause, never on a
// signal.
#include "tests/common/KvAddressSpaceSweep.h"
#include "tests/common/KvParallelRuns.h"
#include "tests/common/KvSilentDisplay.h"
#include "tests/common/KvTestSupport.h"
#include "tests/toolkit/schematic/KvEditedLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

const QString drawingsProgram = QStringLiteral(KV_BINARY_DIR "/bin/kv_drawings");
// The example library's devices, and one of them with texts on its drawings: the runs draw it in a fraction of a
// second.
const QString libraryDevices = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices");
const QString devicesToDraw = libraryDevices + QStringLiteral("/tvk5/tvk53");

// A hang fails the test instead of blocking it.
constexpr int runTimeoutMs = 20000;

using orvia::test::KvParallelRun;

// The environment of a run with no display and no platform chosen, as a build server has it.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// Runs the commands (a launcher, or none, then the program and its arguments) side by side.
std::vector<KvParallelRun> runAll(const std::vector<QStringList> &commands)
{
    std::vector<orvia::test::KvParallelCommand> parallel;
    for (const QStringList &command : commands)
        parallel.push_back({ command, QString() });
    return orvia::test::runInParallel(parallel, withoutDisplay(), runTimeoutMs);
}

} // namespace

// A platform named on the command line that cannot start, without a display: X11, Wayland, one that is not
// installed. The run ends naming it, instead of the abort Qt ends it with.
TEST(KvDrawingsToolRun, PlatformThatCannotStartEndsTheRunNamingIt)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const char *const platforms[] = { "xcb", "wayland", "no-such-platform" };
    std::vector<QStringList> commands;
    for (const char *platform : platforms) {
        commands.push_back({ drawingsProgram, QStringLiteral("-platform"), QString::fromLatin1(platform), devicesToDraw,
                             out.filePath(QString::fromLatin1(platform)) });
    }
    const std::vector<KvParallelRun> runs = runAll(commands);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(platforms[i]);
        ASSERT_TRUE(runs[i].finished);
        EXPECT_EQ(runs[i].exitCode, 1) << runs[i].err.toStdString();
        EXPECT_TRUE(runs[i].err.contains(
            QStringLiteral("kv_drawings: the platform '%1' could not start.\n").arg(QLatin1String(platforms[i]))))
            << runs[i].err.toStdString();
        EXPECT_FALSE(QDir(out.filePath(QString::fromLatin1(platforms[i]))).exists());
    }
}

// X11 named on the command line with a display that accepts the connection and never answers: the run ends naming the
// display once it has waited a few seconds, instead of waiting with the platform's connection for ever.
TEST(KvDrawingsToolRun, X11PlatformOnADisplayThatDoesNotAnswerEndsNamingIt)
{
    const orvia::test::KvSilentDisplay silent;
    ASSERT_FALSE(silent.name().isEmpty());
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("DISPLAY"), silent.name());
    const KvParallelRun run
        = orvia::test::runInParallel(
              { { { drawingsProgram, QStringLiteral("-platform"), QStringLiteral("xcb"), devicesToDraw, out.path() },
                  QString() } },
              environment, runTimeoutMs)
              .front();
    ASSERT_TRUE(run.finished) << "the run waited on the display";
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("kv_drawings: the platform 'xcb' cannot start: the display '%1' did not answer")
                             .arg(silent.name())))
        << run.err.toStdString();
}

// Too few open files: the run raises its own limit as far as the system allows, and where even that is too few it
// says so and ends with exit code 1 before it draws, instead of passing over the devices it could not open and calling
// that success. The output folders are there already.
TEST(KvDrawingsToolRun, TooFewOpenFilesAreRaisedOrNamed)
{
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "needs prlimit";
    orvia::test::keepInheritedDescriptorsFromChildren();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const struct
    {
        const char *limit;
        // Empty where the limit is raised and the run draws.
        const char *refusal;
    } cases[] = {
        { "--nofile=6", "Too few open files allowed: kv_drawings needs 64, the limit is 6.\n" },
        { "--nofile=8", "Too few open files allowed: kv_drawings needs 64, the limit is 8.\n" },
        { "--nofile=8:4096", "" },
    };
    std::vector<QStringList> commands;
    for (const auto &c : cases) {
        const QString folder = out.filePath(QString::fromLatin1(c.limit));
        ASSERT_TRUE(QDir().mkpath(folder));
        commands.push_back({ QStringLiteral("prlimit"), QString::fromLatin1(c.limit), QStringLiteral("--"),
                             drawingsProgram, devicesToDraw, folder });
    }
    const std::vector<KvParallelRun> runs = runAll(commands);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].limit);
        ASSERT_TRUE(runs[i].finished);
        const QString refusal = QString::fromLatin1(cases[i].refusal);
        EXPECT_EQ(runs[i].exitCode, refusal.isEmpty() ? 0 : 1) << runs[i].err.toStdString();
        EXPECT_TRUE(runs[i].err.contains(refusal)) << runs[i].err.toStdString();
        const QStringList drawn = QDir(out.filePath(QString::fromLatin1(cases[i].limit))).entryList(QDir::Files);
        EXPECT_EQ(drawn.isEmpty(), !refusal.isEmpty()) << drawn.join(QLatin1Char(' ')).toStdString();
    }
}

// Address space: from the least limit under which the program's libraries can be mapped at all, up to where the run
// does its work, every run ends with its drawings written or with the out-of-memory message, never with a signal
// (the font configuration, the painter's cache of glyphs and Qt's own allocations crash where memory runs out).
TEST(KvDrawingsToolRun, RunsEndCleanlyUnderAnAddressSpaceLimit)
{
    if (orvia::test::underAddressSanitizer)
        GTEST_SKIP() << "the address sanitiser's shadow memory alone needs more address space than these limits";
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "needs prlimit";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const auto limited = [](qint64 bytes) {
        return QStringList { QStringLiteral("prlimit"), QStringLiteral("--as=%1").arg(bytes), QStringLiteral("--"),
                             drawingsProgram };
    };
    const orvia::test::KvLimitedCommand command = [&out, &limited](qint64 bytes, int index) {
        return orvia::test::KvParallelCommand {
            limited(bytes) + QStringList { devicesToDraw, out.filePath(QString::number(index)) }, QString()
        };
    };
    // Without arguments the program tells its usage and ends.
    const qint64 loaded = orvia::test::leastLoadableLimit(
        [&limited](qint64 bytes, int) {
            return orvia::test::KvParallelCommand { limited(bytes), QString() };
        },
        withoutDisplay());
    // From there, in steps of a mebibyte, through the limits where the platform's and the fonts' libraries and the
    // painting ran out of memory, and two well past the run's whole need.
    std::vector<qint64> limits;
    for (const int mebibytes : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 26, 30 })
        limits.push_back(loaded + mebibytes * orvia::test::kvMebibyte);
    orvia::test::expectCleanEndsUnderLimits(command, limits, withoutDisplay(),
                                            QStringLiteral("Not enough memory: kv_drawings stopped"));
}

namespace {

// A font file of a font configuration of the test's: its name in the fonts folder and its bytes.
struct FontFile
{
    QString name;
    QByteArray bytes;
};

// A font configuration in the folder: one that reads its fonts from the folder "fonts" beside it alone, whose files
// are written as given, or, without files, the system's own. A family named as preferred is asked for before any
// other. The font library's cache goes to the folder too, never the system's.
QString fontConfiguration(const QTemporaryDir &folder, const std::vector<FontFile> *fontFiles,
                          const QString &preferred = QString())
{
    QString fonts = QStringLiteral("<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>");
    if (fontFiles) {
        const QString fontsFolder = folder.filePath(QStringLiteral("fonts"));
        QDir().mkpath(fontsFolder);
        for (const FontFile &file : *fontFiles)
            orvia::test::writeFile(fontsFolder + QLatin1Char('/') + file.name, file.bytes);
        fonts = QStringLiteral("<dir>%1</dir>").arg(fontsFolder);
    }
    if (!preferred.isEmpty())
        fonts += QStringLiteral("\n  <match target=\"pattern\"><edit name=\"family\" mode=\"prepend\" "
                                "binding=\"strong\"><string>%1</string></edit></match>")
                     .arg(preferred);
    const QString configuration = folder.filePath(QStringLiteral("fonts.conf"));
    orvia::test::writeFile(configuration,
                           QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir>%1</cachedir>\n  %2\n"
                                          "</fontconfig>\n")
                               .arg(folder.filePath(QStringLiteral("cache")), fonts)
                               .toUtf8());
    return configuration;
}

// A run that draws the devices into the folder "out" of the work folder, with the fonts of the configuration.
KvParallelRun drawWithFonts(const QTemporaryDir &work, const QString &devices, const QString &fontConfiguration)
{
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), fontConfiguration);
    const QString out = work.filePath(QStringLiteral("out"));
    return orvia::test::runInParallel({ { { drawingsProgram, devices, out }, QString() } }, environment, runTimeoutMs)
        .front();
}

// Expects the run to have drawn the two drawings of the device to draw into the folder "out" of the work folder.
void expectDrawn(const KvParallelRun &run, const QTemporaryDir &work)
{
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("wrote 2 drawings to %1\n").arg(work.filePath(QStringLiteral("out"))));
}

// Expects the run to have ended with exit code 1 before it drew, with a line on the error stream matching the pattern.
void expectEndedBeforeDrawing(const KvParallelRun &run, const QTemporaryDir &work, const QString &line)
{
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1$").arg(line), QRegularExpression::MultilineOption)
                    .match(run.err)
                    .hasMatch())
        << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("out"))));
}

} // namespace

// Without a font that can be loaded every text of every drawing (pin numbers, names, titles, the legend) would be
// painted as nothing: the run says so and ends with exit code 1 before it draws, instead of writing the drawings
// without their texts and calling that success. The system's fonts, read through a configuration of the test's, draw.
TEST(KvDrawingsToolRun, NoFontThatCanBeLoadedEndsTheRunBeforeItDraws)
{
    // The version number a TrueType font file starts with, and then no table the font library can read.
    const std::vector<FontFile> garbage {
        { QStringLiteral("DejaVuSans.ttf"), QByteArray("\0\1\0\0", 4) + QByteArray("not a font at all ").repeated(200) }
    };
    const std::vector<FontFile> noFontFile;
    const struct
    {
        const char *fonts;
        // The files of the fonts folder; null for the system's fonts.
        const std::vector<FontFile> *fontFiles;
        bool draws;
    } cases[] = {
        { "one garbage font file", &garbage, false },
        { "no font file", &noFontFile, false },
        { "the system's fonts", nullptr, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fonts);
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        const KvParallelRun run = drawWithFonts(work, devicesToDraw, fontConfiguration(work, c.fontFiles));
        ASSERT_TRUE(run.finished);
        if (c.draws)
            expectDrawn(run, work);
        else
            expectEndedBeforeDrawing(
                run, work,
                QRegularExpression::escape(QStringLiteral("kv_drawings: no font could be loaded, so the drawings "
                                                          "would have no text; nothing was drawn")));
    }
}

namespace {

// A font file of the system's, as a font configuration of the test's takes it; no bytes where it is missing.
FontFile systemFont(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return FontFile { QFileInfo(path).fileName(), file.readAll() };
}

} // namespace

// A font that lacks characters the drawings write would paint them as something else or as nothing: a symbol font
// maps the letters it lacks to symbols of its own, and every title, name and pin number came out in symbols. The run
// names the font and the first characters it lacks and ends with exit code 1 before it draws. A character the font
// lacks that a font standing in for it holds is painted from that one, and the run draws; a letter the symbol font
// maps is painted from it all the same, whatever stands in for it.
TEST(KvDrawingsToolRun, AFontThatLacksCharactersTheDrawingsWriteEndsTheRunBeforeItDraws)
{
    // Of fonts-urw-base35: its Type 1 form, which maps the letters through the font's own encoding, and OpenType
    // forms of it and of the Greek symbol font, whose Unicode maps give the letters' own codes to their symbols.
    const FontFile symbols = systemFont(QStringLiteral("/usr/share/fonts/type1/urw-base35/D050000L.t1"));
    const FontFile openSymbols = systemFont(QStringLiteral("/usr/share/fonts/opentype/urw-base35/D050000L.otf"));
    const FontFile greek = systemFont(QStringLiteral("/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf"));
    const FontFile sans = systemFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    const FontFile mono = systemFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    for (const FontFile *font : { &symbols, &openSymbols, &greek, &sans, &mono })
        ASSERT_FALSE(font->bytes.isEmpty()) << font->name.toStdString() << " is not installed (make deps)";
    // The example library with a pin named with a Hebrew letter, which DejaVu Sans holds and DejaVu Sans Mono lacks.
    const orvia::test::KvEditedLibrary hebrew(libraryDevices, { { "tvk5/tvk52/wexel/pins.kvdata", "XRES", "XRאS" } });
    const QString hebrewPin = hebrew.devices() + QStringLiteral("/tvk5/tvk53");
    const QString fontLacksLetters
        = QStringLiteral(R"(the font %1 lacks characters the drawings write \(('[^']', ){4}'[^']' and \d+ more\))");
    const QString symbolFontLacks = fontLacksLetters.arg(QStringLiteral("D050000L"));
    const struct
    {
        const char *fonts;
        std::vector<FontFile> files;
        const char *preferred;
        QString devices;
        // The pattern of what the run says of the font; empty where it draws.
        QString lacks;
    } cases[] = {
        { "the symbol font alone", { symbols }, "", devicesToDraw, symbolFontLacks },
        { "the symbol font before DejaVu Sans", { symbols, sans }, "D050000L", devicesToDraw, symbolFontLacks },
        { "the symbol font's OpenType form alone", { openSymbols }, "", devicesToDraw, symbolFontLacks },
        { "the Greek symbol font's OpenType form before DejaVu Sans",
          { greek, sans },
          "Standard Symbols PS",
          devicesToDraw,
          fontLacksLetters.arg(QStringLiteral("Standard Symbols PS")) },
        { "DejaVu Sans Mono alone",
          { mono },
          "",
          hebrewPin,
          QStringLiteral(R"(the font DejaVu Sans Mono lacks characters the drawings write \('א'\))") },
        { "DejaVu Sans Mono before DejaVu Sans", { mono, sans }, "DejaVu Sans Mono", hebrewPin, QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fonts);
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        const KvParallelRun run
            = drawWithFonts(work, c.devices, fontConfiguration(work, &c.files, QString::fromUtf8(c.preferred)));
        ASSERT_TRUE(run.finished);
        if (c.lacks.isEmpty())
            expectDrawn(run, work);
        else
            expectEndedBeforeDrawing(
                run, work,
                QStringLiteral("kv_drawings: %1, so their texts would not show; nothing was drawn").arg(c.lacks));
    }
}

// A standard output that cannot be written (a full device, one open for reading only, or none at all) would lose the
// run's summary: the run ends with exit code 1 and says why on the error stream, with the summary where the drawings
// were drawn. With no standard output at all nothing is drawn: a file opened later would take its place.
TEST(KvDrawingsToolRun, AStandardOutputThatCannotBeWrittenFailsTheRun)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const struct
    {
        const char *redirection;
        // What the error stream says; %1 is the output folder.
        const char *message;
        bool draws;
    } cases[] = {
        { ">/dev/full",
          "kv_drawings: cannot write to the standard output: No space left on device; wrote 2 drawings to %1\n", true },
        { "1</dev/null",
          "kv_drawings: cannot write to the standard output: Bad file descriptor; wrote 2 drawings to %1\n", true },
        { ">&-",
          "kv_drawings: the standard output is closed, so the run could not tell what it drew; nothing was "
          "drawn\n",
          false },
    };
    std::vector<QStringList> commands;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        commands.push_back({ QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("exec \"$0\" \"$@\" %1").arg(QLatin1String(cases[i].redirection)),
                             drawingsProgram, devicesToDraw, work.filePath(QString::number(i)) });
    }
    const std::vector<KvParallelRun> runs = runAll(commands);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].redirection);
        ASSERT_TRUE(runs[i].finished);
        const QString out = work.filePath(QString::number(i));
        EXPECT_EQ(runs[i].exitCode, 1) << runs[i].err.toStdString();
        EXPECT_TRUE(runs[i].err.contains(QString::fromLatin1(cases[i].message).arg(out))) << runs[i].err.toStdString();
        EXPECT_EQ(QDir(out).entryList({ QStringLiteral("*-styles.json") }, QDir::Files).size(), cases[i].draws ? 2 : 0);
    }
}
