/*
 * Gives tests small helpers for files and processes, and for editing the text of example designs
 * and configurations. The edits work on text without an XML parser: they look for exact markers,
 * indentation and quotes included, so a change in how the examples are laid out makes them miss.
 * The two design edits change the given bytes in place and return whether they found their
 * markers. The configuration edits return a changed copy, and widgetOf() finds the block that
 * withoutWidgets() and proximityMovedFirst() cut or move.
 */
#include "tests/common/KvTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cctype>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace orvia::test {

QProcessEnvironment withoutLeakCheck(QProcessEnvironment environment)
{
    if constexpr (underAddressSanitizer) {
        const QString name = QStringLiteral("ASAN_OPTIONS");
        const QString options
            = environment.contains(name) ? environment.value(name) : qEnvironmentVariable("ASAN_OPTIONS");
        // The setting goes last because the sanitiser lets a later value of an option override an
        // earlier one: "detect_leaks=1" becomes "detect_leaks=1:detect_leaks=0".
        environment.insert(
            name, options.isEmpty() ? QStringLiteral("detect_leaks=0") : options + QStringLiteral(":detect_leaks=0"));
    }
    return environment;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening a file for writing does not create its folder, so the folder has to be there first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT leaves this function but not its caller, which runs on with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void keepInheritedDescriptorsFromChildren()
{
    // QDir::System is needed because pipes and sockets are not regular files and would otherwise
    // be missing from the list.
    const QStringList descriptors = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString &name : descriptors) {
        const int descriptor = name.toInt();
        // The three standard streams stay inheritable. A descriptor closed since the listing, such
        // as the listing's own, makes fcntl fail without effect.
        if (descriptor > STDERR_FILENO)
            fcntl(descriptor, F_SETFD, fcntl(descriptor, F_GETFD) | FD_CLOEXEC);
    }
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool processStillRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The program name stands in brackets and may itself hold brackets or spaces, so the last
    // bracket ends it. In "42 (a) b) S 1" the state S is two characters after that bracket; Z is a
    // zombie and X a dead process.
    const int end = text.lastIndexOf(')');
    return end > 0 && end + 2 < text.size() && text.at(end + 2) != 'Z' && text.at(end + 2) != 'X';
}

bool processEndsSoon(qint64 pid)
{
    QElapsedTimer clock;
    clock.start();
    while (processStillRuns(pid) && clock.elapsed() < 5000)
        QThread::msleep(20);
    // Asks once more, so that a process which ended just as the time ran out still counts as
    // ended.
    return !processStillRuns(pid);
}

std::string testCaseName(const char *name)
{
    std::string result;
    for (const char *at = name; *at; ++at) {
        // isalnum is undefined for negative values, which a plain char may have, hence the cast.
        // "old PDF, 2" gives "oldPDF2"; names that differ in punctuation alone become equal.
        if (std::isalnum(static_cast<unsigned char>(*at)))
            result += *at;
    }
    return result;
}

bool lockTheButtonOntoBusB(QByteArray &design)
{
    const QByteArray padOnA = "ioss0_pad_amuxa_10";
    const int lock = design.indexOf(padOnA);
    // Searched from the pad onwards, so that it is the sense line following this lock. Both places
    // are found before anything changes, so false leaves the design as it was.
    const int sense = lock < 0 ? -1 : design.indexOf("zedo_sense_a0", lock);
    if (sense < 0)
        return false;
    // Old and new names are equally long, which keeps the position in sense valid for the second
    // replacement.
    design.replace(lock, padOnA.size(), "ioss0_pad_amuxb_10");
    design.replace(sense, int(qstrlen("zedo_sense_a0")), "zedo_sense_b0");
    return true;
}

bool insertStoredSensorRow(QByteArray &design, int index, const QByteArray &name)
{
    // The value of the parameter: where it starts and how long it is; a negative start when it is not there.
    const auto valueOf = [&design](const QByteArray &id) -> std::pair<int, int> {
        // The closing quote after the id keeps SensorName1 from matching SensorName10.
        const QByteArray key = "<Param id=\"" + id + "\" value=\"";
        const int at = design.indexOf(key);
        if (at < 0)
            return { -1, 0 };
        const int start = at + key.size();
        return { start, design.indexOf('"', start) - start };
    };
    const auto [countStart, countLength] = valueOf("SensorCount");
    if (countStart < 0)
        return false;
    const int count = design.mid(countStart, countLength).toInt();
    design.replace(countStart, countLength, QByteArray::number(count + 1));
    QByteArray carried = name;
    // With the names A, B, C and X stored at 1, the count becomes 4 and rows 1 to 3 become X, B,
    // C. The loop runs to the old count, so the design must already hold a parameter for that row.
    for (int row = index; row <= count; ++row) {
        // Looked up afresh for each row, because replacing a name of another length moves the text
        // behind it. On false here the count and earlier rows are already rewritten.
        const auto [start, length] = valueOf("SensorName" + QByteArray::number(row));
        if (start < 0)
            return false;
        const QByteArray stored = design.mid(start, length);
        design.replace(start, length, carried);
        carried = stored;
    }
    return true;
}

QString widgetOf(const QString &configuration, const QString &name)
{
    // The match takes in the indentation, and the end takes in the line break, so removing the
    // block leaves no blank line behind.
    const int start = configuration.indexOf(QStringLiteral("        <Widget id=\"%1\"").arg(name));
    const QString end = QStringLiteral("</Widget>\n");
    const int stop = start < 0 ? -1 : configuration.indexOf(end, start);
    return stop < 0 ? QString() : configuration.mid(start, stop + end.size() - start);
}

QString withoutWidgets(const QString &configuration, const QStringList &names)
{
    QString edited = configuration;
    for (const QString &name : names)
        edited.remove(widgetOf(configuration, name));
    return edited;
}

QString exampleLibraryCopy(const QString &source, const QString &target,
                           const std::vector<std::array<QString, 3>> &edits)
{
    const QDir from(source);
    const QDir to(target);
    QDirIterator files(from.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString relative = from.relativeFilePath(file);
        QByteArray bytes = readFile(file);
        // Edits of one file apply in the order given, each to the result of those before it.
        for (const auto &[name, edited, replacement] : edits) {
            if (name == relative) {
                EXPECT_TRUE(bytes.contains(edited.toUtf8())) << relative.toStdString();
                bytes.replace(edited.toUtf8(), replacement.toUtf8());
            }
        }
        writeFile(to.filePath(relative), bytes);
        // Set after the writing, since a copy that is read-only could not be written, and needed
        // for the copied tools to stay executable.
        QFile(to.filePath(relative)).setPermissions(QFile(file).permissions());
    }
    return to.filePath(QStringLiteral("libraries/devicesupport.xml"));
}

QString proximityMovedFirst(const QString &configuration)
{
    const QString proximity = widgetOf(configuration, QStringLiteral("Proximity0"));
    QString moved = withoutWidgets(configuration, { QStringLiteral("Proximity0") });
    // The button is looked up in the text without the sensor, because the removal may have moved
    // it.
    return moved.insert(moved.indexOf(widgetOf(moved, QStringLiteral("Button0"))), proximity);
}

QString withTheShield(const QString &configuration)
{
    return QString(configuration)
        .replace(QStringLiteral("<Property id=\"ZEDO_SHIELD_EN\" value=\"false\"/>"),
                 QStringLiteral("<Property id=\"ZEDO_SHIELD_EN\" value=\"true\"/>"));
}

QString sliderCutToThreeSegments(const QString &configuration)
{
    QString edited = configuration;
    // The electrodes are searched from here on, so those of the same id in an earlier widget stay.
    const int slider = edited.indexOf(QStringLiteral("<Widget id=\"LinearSlider0\""));
    for (const char *electrode : { "Sns3", "Sns4" }) {
        const int start = edited.indexOf(
            QStringLiteral("                <Electrode id=\"%1\"").arg(QLatin1String(electrode)), slider);
        const QString end = QStringLiteral("</Electrode>\n");
        if (slider >= 0 && start >= 0)
            edited.remove(start, edited.indexOf(end, start) + end.size() - start);
    }
    return edited;
}

} // namespace orvia::test
