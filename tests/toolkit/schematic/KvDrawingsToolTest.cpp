// The drawings program writes each of its files whole or not at all, says which file it could not write, refuses a
// picture over its pixel bound, counts only the drawings it wrote, and names every device and drawing it could not
// read.
#include "tests/common/KvFullDisk.h"
#include "tests/common/KvSilentDisplay.h"
#include "tests/common/KvSystemCallTrace.h"
#include "tests/toolkit/schematic/KvEditedLibrary.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <vector>

using orvia::test::KvEditedLibrary;

namespace {

const QString exampleDevices = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices");
// One device of the example library, with texts on its drawings: drawn in a fraction of a second.
const QString oneDevice = exampleDevices + QStringLiteral("/tvk5/tvk53");

// The number the program's last line gives: "wrote N drawings to ...".
int drawingsWritten(const QString &output)
{
    const QStringList words = output.trimmed().split(QLatin1Char(' '));
    return words.size() > 2 && words[0] == QLatin1String("wrote") ? words[1].toInt() : -1;
}

// Drawings of which every file was written: each has its styles file, written last.
int completeDrawings(const QString &folder)
{
    return QDir(folder).entryList({ QStringLiteral("*-styles.json") }, QDir::Files).size();
}

struct DrawingsRun
{
    bool finished = false;
    int exitCode = -1;
    QString output;
    QString errors;
};

DrawingsRun runDrawings(const QString &devices, const QString &out, int timeoutMs)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KV_BINARY_DIR "/bin/kv_drawings"), { devices, out });
    DrawingsRun run;
    run.finished = program.waitForFinished(timeoutMs);
    run.exitCode = program.exitCode();
    run.output = QString::fromUtf8(program.readAllStandardOutput());
    run.errors = QString::fromUtf8(program.readAllStandardError());
    return run;
}

} // namespace

// The program shows no window: a display that refuses, or accepts and never answers, neither stops nor hangs it; the
// drawings are drawn off screen.
TEST(KvDrawingsTool, DisplayThatDoesNotAnswerIsNotWaitedFor)
{
    const orvia::test::KvSilentDisplay silent;
    ASSERT_FALSE(silent.name().isEmpty());
    for (const QString &display : { silent.name(), orvia::test::KvSilentDisplay::refusingDisplay() }) {
        SCOPED_TRACE(display.toStdString());
        QTemporaryDir out;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KV_BINARY_DIR "/bin/kv_drawings"), { exampleDevices, out.path() });
        const bool finished = program.waitForFinished(30000);
        if (!finished)
            program.kill();
        ASSERT_TRUE(finished);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_GT(drawingsWritten(QString::fromUtf8(program.readAllStandardOutput())), 0);
    }
}

TEST(KvDrawingsTool, FilesThatCannotBeWrittenWholeAreNamedAndNoneIsLeftShort)
{
    QTemporaryDir out;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    {
        // The program inherits the limit, and the signal past it at its default: a file of more than 50000 bytes (a
        // package picture) cannot be written whole, and the program must not end on the signal.
        orvia::test::KvFileSizeLimit limit(50000, orvia::test::FileSizeSignal::AtDefault);
        program.start(QStringLiteral(KV_BINARY_DIR "/bin/kv_drawings"),
                      { QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices"),
                        out.path() });
    }
    ASSERT_TRUE(program.waitForFinished(60000)) << program.errorString().toStdString();
    EXPECT_EQ(program.exitCode(), 1);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("Unable to write %1: File too large")
                                    .arg(QDir(out.path()).filePath(QStringLiteral("TVK52A-32QFN-package.png")))))
        << errors.toStdString();

    // The drawings some file of which could not be written are not counted.
    EXPECT_EQ(drawingsWritten(QString::fromUtf8(program.readAllStandardOutput())), completeDrawings(out.path()));

    const QStringList written = QDir(out.path()).entryList(QDir::Files);
    EXPECT_FALSE(written.filter(QStringLiteral(".json")).isEmpty());
    for (const QString &name : written) {
        SCOPED_TRACE(name.toStdString());
        const QString path = QDir(out.path()).filePath(name);
        if (name.endsWith(QStringLiteral(".png"))) {
            EXPECT_FALSE(QImage(path).isNull());
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QJsonParseError error;
            QJsonDocument::fromJson(file.readAll(), &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        }
    }
}

// Small drawings that ask for huge pictures are refused, each with a message naming the bound's setting, and the
// run goes on with the other drawings; the run ends quickly instead of painting gigabytes.
TEST(KvDrawingsTool, APictureOverThePixelBoundIsRefusedNamingTheSetting)
{
    const KvEditedLibrary library(
        exampleDevices,
        {
            // A 25-ball package declared 10000 columns by 1 row.
            { "tvk5/tvk52/wexel/pins.kvdata", "<Package name=\"25-BGA\" layout=\"GRID\" x=\"5\" y=\"5\">",
              "<Package name=\"25-BGA\" layout=\"GRID\" x=\"10000\" y=\"1\">" },
            // A drawing of one line to (12000,12000), and one of a line to (1000000,10).
            { "tvk5/tvk52/studio/schematics/clocks.vis", "",
              "<Drawing name=\"clocks\"><Line><Point1 x=\"0\" y=\"0\"/><Point2 x=\"12000\" y=\"12000\"/></Line>"
              "</Drawing>" },
            { "tvk5/tvk52/studio/schematics/analog.vis", "",
              "<Drawing name=\"analog\"><Line><Point1 x=\"0\" y=\"0\"/><Point2 x=\"1000000\" y=\"10\"/></Line>"
              "</Drawing>" },
        });
    QTemporaryDir out;
    const DrawingsRun run = runDrawings(library.devices(), out.path(), 30000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    QStringList refused;
    for (const QString &line : run.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        SCOPED_TRACE(line.toStdString());
        // Other lines (the platform's notes) are not the program's.
        const int end = line.indexOf(QStringLiteral(": The picture of the drawing would be "));
        if (end < 0)
            continue;
        EXPECT_TRUE(line.endsWith(QStringLiteral(" pixels, more than the 25000000 allowed (the setting "
                                                 "\"KvSchematicRenderer/maxPixels\").")));
        const QFileInfo base(line.left(end));
        refused << base.fileName();
        EXPECT_FALSE(QFileInfo::exists(base.filePath() + QStringLiteral(".png")));
        EXPECT_FALSE(QFileInfo::exists(base.filePath() + QStringLiteral(".json")));
    }
    // The package, and the block drawings of every device of the family.
    for (const char *name : { "TVK52G-25BGA-package", "TVK52G-25BGA-package-used", "TVK52A-32QFN-clocks",
                              "TVK52A-32QFN-clocks-used", "TVK52A-32QFN-analog", "TVK52A-32QFN-analog-used" })
        EXPECT_TRUE(refused.contains(QLatin1String(name))) << name << "\n" << run.errors.toStdString();
    // No other drawing.
    for (const QString &name : refused)
        EXPECT_TRUE(name.startsWith(QLatin1String("TVK52G-25BGA-package")) || name.contains(QLatin1String("-clocks"))
                    || name.contains(QLatin1String("-analog")))
            << name.toStdString();
    EXPECT_GT(completeDrawings(out.path()), 0);
    EXPECT_EQ(drawingsWritten(run.output), completeDrawings(out.path()));
}

// The program draws into files only: without a display and without a platform named it draws all the same, instead
// of stopping on the missing display.
TEST(KvDrawingsTool, DrawsWithoutADisplay)
{
    QTemporaryDir out;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name :
         { QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY") })
        environment.remove(name);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KV_BINARY_DIR "/bin/kv_drawings"), { exampleDevices, out.path() });
    ASSERT_TRUE(program.waitForFinished(60000)) << program.errorString().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_GT(drawingsWritten(QString::fromUtf8(program.readAllStandardOutput())), 0);
}

namespace {

orvia::test::KvTracedRun traceDrawings(const QString &out, const QString &calls, const QString &inject = QString(),
                                       const QString &devices = exampleDevices)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return orvia::test::KvSystemCallTrace::run({ QStringLiteral(KV_BINARY_DIR "/bin/kv_drawings"), devices, out },
                                               calls, inject, environment, out, 120000);
}

} // namespace

// A flush of a file to the disk that fails (an I/O error) fails that file: the program names it with the reason,
// leaves no file under its name, does not count its drawing, and ends with exit code 1.
TEST(KvDrawingsTool, AFailedFlushToTheDiskFailsTheFile)
{
    if (!orvia::test::KvSystemCallTrace::available())
        GTEST_SKIP() << "strace cannot trace here";
    for (const int k : { 1, 7 }) {
        SCOPED_TRACE(testing::Message() << "flush " << k);
        QTemporaryDir out;
        const auto run = traceDrawings(out.path(), QStringLiteral("fdatasync"),
                                       QStringLiteral("fdatasync:error=EIO:when=%1").arg(k));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        static const QRegularExpression failure(QStringLiteral("Unable to write (.*): Input/output error"));
        const auto named = failure.match(run.err);
        ASSERT_TRUE(named.hasMatch()) << run.err.toStdString();
        EXPECT_TRUE(named.captured(1).startsWith(out.path())) << named.captured(1).toStdString();
        EXPECT_FALSE(QFileInfo::exists(named.captured(1)));
        EXPECT_EQ(drawingsWritten(run.out), completeDrawings(out.path()));
    }
}

// Every file the program puts in place, new or over an old one, is followed by a flush of its folder.
TEST(KvDrawingsTool, FlushesTheFolderOfEveryFileItReplaces)
{
    if (!orvia::test::KvSystemCallTrace::available())
        GTEST_SKIP() << "strace cannot trace here";
    QTemporaryDir out;
    const QString folder = QFileInfo(out.path()).canonicalFilePath();
    for (const char *round : { "new files", "files that exist" }) {
        SCOPED_TRACE(round);
        const auto run = traceDrawings(folder, QStringLiteral("rename,renameat,renameat2,link,linkat,fsync,fdatasync"));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const auto count = orvia::test::KvSystemCallTrace::countReplacements(run.calls, folder, folder);
        std::cout << round << ": " << count.replacements << " replacements, " << count.followedByFolderSync
                  << " folder syncs after them\n";
        EXPECT_EQ(count.replacements, QDir(folder).entryList(QDir::Files).size());
        EXPECT_EQ(count.followedByFolderSync, count.replacements);
        EXPECT_TRUE(count.unsynced.isEmpty()) << count.unsynced.join(QLatin1Char('\n')).toStdString();
    }
}

// An output folder that cannot be made is named with the reason the system gave: a file stands in its way, making it
// fails, or the folder above cannot be flushed to the disk once it holds it. Nothing is drawn then.
TEST(KvDrawingsTool, AnOutputFolderThatCannotBeMadeIsNamedWithTheReason)
{
    if (!orvia::test::KvSystemCallTrace::available())
        GTEST_SKIP() << "strace cannot trace here";
    const struct
    {
        const char *out;
        const char *inject;
        const char *reason;
    } cases[] = {
        { "blocker/out", "", "Not a directory" },
        { "new/out", "mkdir:error=EIO", "Input/output error" },
        { "new/out", "fsync:error=EIO", "Input/output error" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.out << " " << c.inject);
        QTemporaryDir work;
        QFile blocker(work.filePath(QStringLiteral("blocker")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const auto run = orvia::test::KvSystemCallTrace::run(
            { QStringLiteral(KV_BINARY_DIR "/bin/kv_drawings"), exampleDevices, QString::fromUtf8(c.out) },
            QStringLiteral("mkdir,mkdirat,fsync"), QString::fromUtf8(c.inject), environment, work.path(), 120000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("cannot create %1: %2\n").arg(c.out, c.reason)))
            << run.err.toStdString();
        EXPECT_EQ(drawingsWritten(run.out), -1);
    }
}

// A file whose replacement keeps failing (its first link refused because the old file is there, every link under a
// temporary name failing after it) is named with the system's reason, not an unknown error.
TEST(KvDrawingsTool, AReplacementWhoseLinkKeepsFailingIsNamedWithTheReason)
{
    if (!orvia::test::KvSystemCallTrace::available())
        GTEST_SKIP() << "strace cannot trace here";
    const struct
    {
        const char *error;
        const char *reason;
    } cases[] = { { "EIO", "Input/output error" }, { "ENOSPC", "No space left on device" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        const DrawingsRun first = runDrawings(oneDevice, out.path(), 60000);
        ASSERT_TRUE(first.finished);
        ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
        // The first link of the run is the system's own (the old file is there); every one after it fails.
        const orvia::test::KvTracedRun again
            = traceDrawings(out.path(), QStringLiteral("linkat"),
                            QStringLiteral("linkat:error=%1:when=2+").arg(QLatin1String(c.error)), oneDevice);
        ASSERT_TRUE(again.finished);
        EXPECT_EQ(again.exitCode, 1) << again.err.toStdString();
        EXPECT_TRUE(again.err.contains(QStringLiteral("Unable to write %1: %2\n")
                                           .arg(QDir(out.path()).filePath(QStringLiteral("TVK53C-24QFN-package.png")),
                                                QLatin1String(c.reason))))
            << again.err.toStdString();
        EXPECT_FALSE(again.err.contains(QStringLiteral("Unknown error"))) << again.err.toStdString();
    }
}

namespace {

// How a file of a copy of the library is made unreadable: a folder or a FIFO in its place (which no one can read,
// not even root), or its first half alone.
enum class Breakage { Folder, Fifo, Truncated };

void breakFile(const QString &path, Breakage breakage)
{
    if (breakage == Breakage::Truncated) {
        QFile file(path);
        ASSERT_TRUE(file.resize(file.size() / 2)) << path.toStdString();
        return;
    }
    ASSERT_TRUE(QFile::remove(path)) << path.toStdString();
    if (breakage == Breakage::Folder)
        ASSERT_TRUE(QDir().mkdir(path)) << path.toStdString();
    else
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0644), 0) << path.toStdString();
}

// A line the program must say once: `before`, the path of the file it could not read, then text ending in `reason`.
struct ExpectedLine
{
    QString before;
    QString reason;
};

// The lines saying that each of the devices lacks each of the drawings.
std::vector<ExpectedLine> drawingsNotMade(const QStringList &devices, const QStringList &types, const QString &reason)
{
    std::vector<ExpectedLine> lines;
    for (const QString &device : devices) {
        for (const QString &type : types)
            lines.push_back({ QStringLiteral("The device %1 has no %2 drawing: ").arg(device, type), reason });
    }
    return lines;
}

std::vector<ExpectedLine> operator+(std::vector<ExpectedLine> lines, const std::vector<ExpectedLine> &more)
{
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

const QStringList tvk52Devices
    = { QStringLiteral("TVK52A-32QFN"), QStringLiteral("TVK52B-24QFN"), QStringLiteral("TVK52G-25BGA"),
        QStringLiteral("TVK52M-LBWA1UZ1GC"), QStringLiteral("TVK52M-MOD20") };

} // namespace

// A device whose files cannot be read, or a drawing whose files cannot, is named once with the file and the reason;
// the program draws everything else and ends with exit code 1, quickly, also where a FIFO stands for a file.
TEST(KvDrawingsTool, WhatCannotBeReadIsNamedOnceAndTheRestIsDrawn)
{
    const QString unreadable = QStringLiteral("The file is not a regular file.");
    const QString truncated = QStringLiteral("Premature end of document.");
    const QString parameters = QStringLiteral("/tvk5/tvk52/TVK52A-32QFN/studio/view.xml");
    const QString notOpened = QStringLiteral("cannot open the device TVK52A-32QFN: ");
    std::vector<ExpectedLine> withoutResources;
    std::vector<ExpectedLine> withoutWoundings;
    for (const QString &device : tvk52Devices + QStringList { QStringLiteral("TVK53C-24QFN") }) {
        withoutResources.push_back(
            { QStringLiteral("the drawings of the device %1 show no resource in use: ").arg(device), unreadable });
        withoutWoundings.push_back(
            { QStringLiteral("the drawings of the device %1 may show resources the device lacks: ").arg(device),
              unreadable });
    }
    const struct
    {
        // Below the library's devices folder.
        QString file;
        Breakage breakage;
        std::vector<ExpectedLine> lines;
        int drawings;
    } cases[] = {
        // One device's own files: its six drawings are lost, the others' 26 drawn.
        { parameters, Breakage::Folder, { { notOpened, unreadable } }, 26 },
        { parameters, Breakage::Fifo, { { notOpened, unreadable } }, 26 },
        { parameters, Breakage::Truncated, { { notOpened, truncated } }, 26 },
        { QStringLiteral("/tvk5/tvk52/TVK52A-32QFN/base/view.xml"),
          Breakage::Folder,
          { { notOpened, unreadable } },
          26 },
        // The family's die view names the files of the block diagrams, and the module packages.
        { QStringLiteral("/tvk5/tvk52/studio/view.xml"), Breakage::Folder,
          drawingsNotMade(tvk52Devices, { QStringLiteral("analog"), QStringLiteral("clocks") }, unreadable)
              + drawingsNotMade(tvk52Devices.mid(3), { QStringLiteral("package") }, unreadable),
          8 },
        // The die's pins make the family's packages.
        { QStringLiteral("/tvk5/tvk52/wexel/view.xml"), Breakage::Truncated,
          drawingsNotMade(tvk52Devices, { QStringLiteral("package") }, truncated), 22 },
        // The resource names of every device: each drawing is drawn, none can show a resource in use.
        { QStringLiteral("/tvk5/studio/view.xml"), Breakage::Folder, withoutResources, 32 },
        // The woundings of every device: each drawing is drawn, with the resources of the whole family.
        { QStringLiteral("/tvk5/studio/woundings.xml"), Breakage::Folder, withoutWoundings, 32 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.file.toStdString() << ", breakage " << int(c.breakage));
        const KvEditedLibrary library(exampleDevices, {});
        const QString broken = library.devices() + c.file;
        breakFile(broken, c.breakage);
        QTemporaryDir out;
        const DrawingsRun run = runDrawings(library.devices(), out.path(), 60000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
        const QStringList said = run.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const ExpectedLine &line : c.lines) {
            const QString start = line.before + broken;
            SCOPED_TRACE(start.toStdString());
            const QStringList matching = said.filter(start);
            EXPECT_EQ(matching.size(), 1) << run.errors.toStdString();
            if (matching.isEmpty())
                continue;
            EXPECT_TRUE(matching.front().startsWith(start) && matching.front().endsWith(line.reason))
                << matching.front().toStdString();
        }
        // Nothing else of the program's own (other lines are the platform's notes).
        static const QRegularExpression programLine(QStringLiteral("^(cannot |The device |the drawings )"));
        EXPECT_EQ(said.filter(programLine).size(), int(c.lines.size())) << run.errors.toStdString();
        EXPECT_EQ(drawingsWritten(run.output), c.drawings);
        EXPECT_EQ(completeDrawings(out.path()), c.drawings);
    }
}

// A library folder that is missing, is a file or holds no device ends the run with a message naming it and exit code
// 1, before any output folder is made.
TEST(KvDrawingsTool, ALibraryWithoutDevicesEndsTheRunNamingIt)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("empty/tvk5/studio")));
    QFile file(work.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const struct
    {
        const char *library;
        const char *message;
    } cases[] = {
        { "missing", "cannot read %1: No such file or directory\n" },
        { "file", "cannot read %1: Not a directory\n" },
        { "empty", "no device found under %1\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.library);
        const QString library = work.filePath(QLatin1String(c.library));
        const QString out = work.filePath(QStringLiteral("out-%1").arg(QLatin1String(c.library)));
        const DrawingsRun run = runDrawings(library, out, 30000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message).arg(library))) << run.errors.toStdString();
        EXPECT_EQ(drawingsWritten(run.output), -1) << run.output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// A folder of the library that cannot be listed (here: no file could be opened any more) is named with the system's
// reason, instead of its devices being passed over in silence; the devices elsewhere are drawn.
TEST(KvDrawingsTool, AFolderThatCannotBeListedIsNamedWithTheReason)
{
    if (!orvia::test::KvSystemCallTrace::available())
        GTEST_SKIP() << "strace cannot trace here";
    QTemporaryDir out;
    const QString family = exampleDevices + QStringLiteral("/tvk5/tvk52");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const auto run = orvia::test::KvSystemCallTrace::run(
        { QStringLiteral(KV_BINARY_DIR "/bin/kv_drawings"), exampleDevices, out.path() }, QStringLiteral("openat"),
        QStringLiteral("openat:error=EMFILE"), environment, out.path(), 120000, family);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("cannot read %1: Too many open files\n").arg(family)))
        << run.err.toStdString();
    // The one device of the other family.
    EXPECT_EQ(drawingsWritten(run.out), 2);
    EXPECT_EQ(completeDrawings(out.path()), 2);
}
