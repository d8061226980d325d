// Writes every drawing of the devices under a device-library folder as JSON and PNG, once with no resource in use
// and once with a few, so that a person can look at them.
#include "base/KvDisplayProbe.h"
#include "base/KvOutOfMemory.h"
#include "base/KvPlatformStartGuard.h"
#include "base/KvQtArguments.h"
#include "base/KvRunLimits.h"
#include "base/KvSafeFileWriter.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/schematic/KvDeviceSchematics.h"
#include "toolkit/schematic/KvSchematicJson.h"
#include "toolkit/schematic/KvSchematicRenderer.h"
#include "toolkit/schematic/fontcheck/KvFontCoverage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::schematic;

namespace {

const char programName[] = "kv_drawings";

// The address space the program takes at least, beyond its own libraries, to set up the platform and the font
// database and to paint a band of a picture with its texts: the libraries crash, rather than fail, where memory runs
// out there (the font configuration as it loads, the painter's cache of glyphs as it grows).
constexpr std::size_t paintingRoom = std::size_t(20) << 20;

// Why the X11 display of a platform named on the command line cannot serve the run where it fails to answer (a
// stopped server, a listener left behind): the platform's own connection would wait on it without end. Empty where
// the platform is not X11 or the display answers; a display that refuses is left to the platform, which fails at
// once.
QString silentDisplayFailure(const QStringList &arguments)
{
    if (!picksX11(arguments))
        return QString();
    const QString display = x11Display(arguments);
    const KvDisplayProbe::Answer answer = KvDisplayProbe::ask(display);
    if (answer != KvDisplayProbe::Answer::Silent && answer != KvDisplayProbe::Answer::Unasked)
        return QString();
    return KvDisplayProbe::failure(display, answer);
}

// Whether the standard output is open. Where it is closed, the first file the run opens would take its number: the
// summary would go into that file, or nowhere.
bool standardOutputIsOpen()
{
    return ::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF;
}

// Resources a small design might use: pins, a touch channel and its routing, clocks and a counter.
const std::unordered_set<std::string> &sampleInUse()
{
    static const std::unordered_set<std::string> names {
        "ioss[0].port[0].pin[0]", "ioss[0].port[0].pin[1]", "ioss[0].port[1].pin[2]", "ioss[0].port[2].pin[0]",
        "zedo[0]", "zedo[0].zedo[0]", "sw_sense0", "sense_bus[3:0]", "zedo_in0", "p0_0_pad", "p0_0_sense",
        "srss[0]", "peri[0]", "tcpwm[0].cnt[0]", "clk_hf", "clk_peri[1:0]", "clk_cnt0",
    };
    return names;
}

// Tells the file's name and the system's reason when the file was not written whole.
bool save(const QString &path, const QByteArray &bytes)
{
    const auto written = KvSafeFileWriter::write(path, bytes);
    if (!written.isSuccess())
        QTextStream(stderr) << written.error(path).message() << "\n";
    return written.isSuccess();
}

// Says on the error stream what the run could not do, and marks the run as failed.
class FailureReport
{
public:
    void operator()(const QString &message)
    {
        QTextStream(stderr) << message << "\n";
        failed = true;
    }
    bool any() const { return failed; }

private:
    bool failed = false;
};

// Says on the standard output what the run drew. Where that cannot be written (a full device, a stream open for
// reading only), the summary would be lost: it is said on the error stream with the reason, and the run has failed.
void tellSummary(const QString &summary, FailureReport &failure)
{
    const QByteArray line = summary.toLocal8Bit() + '\n';
    if (std::fputs(line.constData(), stdout) >= 0 && std::fflush(stdout) == 0)
        return;
    const int reason = errno;
    failure(QStringLiteral("%1: cannot write to the standard output: %2; %3")
                .arg(QLatin1String(programName), qt_error_string(reason), summary));
}

// The names in the folder, hidden ones (".", ".." and those of tools such as version control) left out; false, with
// the system's reason, when it cannot be listed (it is not there, is no folder, may not be read, or no file can be
// opened any more).
bool listFolder(const QString &path, QStringList *names, QString *reason)
{
    const std::unique_ptr<DIR, int (*)(DIR *)> folder(::opendir(QFile::encodeName(path).constData()), ::closedir);
    if (!folder) {
        *reason = qt_error_string(errno);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(folder.get());
        if (!entry)
            break;
        if (entry->d_name[0] != '.')
            *names << QFile::decodeName(entry->d_name);
    }
    if (errno != 0) {
        *reason = qt_error_string(errno);
        return false;
    }
    return true;
}

// A device's folder holds its parameters ("studio/view.xml") and its vendor ("base/view.xml"); whether they can be
// read is for opening the device to tell.
bool isDeviceFolder(const QDir &folder)
{
    return QFileInfo::exists(folder.filePath(QStringLiteral("studio/view.xml")))
        && QFileInfo::exists(folder.filePath(QStringLiteral("base/view.xml")));
}

// Adds the device folders at and under the folder, links to folders not followed. A folder that cannot be listed is
// reported with the system's reason: the devices it holds would otherwise be missed without a word.
void findDeviceFolders(const QString &folder, QStringList &found, FailureReport &failure)
{
    QStringList names;
    QString reason;
    if (!listFolder(folder, &names, &reason)) {
        failure(QStringLiteral("cannot read %1: %2").arg(folder, reason));
        return;
    }
    if (isDeviceFolder(QDir(folder)))
        found << folder;
    for (const QString &name : names) {
        const QFileInfo entry(folder + QLatin1Char('/') + name);
        if (entry.isDir() && !entry.isSymLink())
            findDeviceFolders(entry.filePath(), found, failure);
    }
}

// Why the device in the folder could not be opened, naming the file. Its message leaves out the system's reason where
// a view file cannot be opened, so the files are asked again for it; a parameter file that does not read as XML is
// named with the reader's text.
QString deviceFailure(const QDir &folder, const KvError &failure)
{
    for (const char *view : { "studio/view.xml", "base/view.xml" }) {
        QFile file(folder.filePath(QLatin1String(view)));
        const KvError opened = devicedb::openRegularFileNamed(file);
        if (opened.isFailure())
            return opened.message();
    }
    if (failure.message().contains(folder.path()))
        return failure.message();
    return QStringLiteral("%1: %2").arg(folder.filePath(QStringLiteral("studio/view.xml")), failure.message());
}

// A drawing to write: the files' path without their endings, and the drawing with its renderer.
struct Drawing
{
    QString base;
    std::shared_ptr<KvSchematicData> data;
    std::unique_ptr<KvSchematicRenderer> renderer;
};

// Every drawing of the devices, once with no resource in use and once with a few, that fits within the renderer's
// bounds; what cannot be read or is too large to draw is said, and left out. Made whole before any is drawn, so that
// the font can be checked against all of their texts first.
std::vector<Drawing> drawingsOf(const QStringList &devices, const QDir &out, FailureReport &failure)
{
    const std::pair<int, const char *> types[] = { { KvDeviceSchematics::PACKAGE, "package" },
                                                   { KvDeviceSchematics::ANALOG, "analog" },
                                                   { KvDeviceSchematics::CLOCKS, "clocks" } };
    devicedb::KvDeviceDbCache cache;
    std::vector<Drawing> drawings;
    for (const QString &folder : devices) {
        auto opened = devicedb::KvDcDevice::open(QDir(folder), &cache);
        if (opened.isFailure()) {
            failure(QStringLiteral("cannot open the device %1: %2")
                        .arg(QDir(folder).dirName(), deviceFailure(QDir(folder), opened.error())));
            continue;
        }
        const auto &device = *opened.value();
        // The family's resource names tell which pins and blocks are in use; the drawings are drawn without them.
        const auto resources = device.archView();
        if (resources.isFailure())
            failure(QStringLiteral("the drawings of the device %1 show no resource in use: %2")
                        .arg(device.name, resources.message()));
        // The family's woundings tell which of its resources the device lacks; without them its drawings show the
        // whole family's.
        else if (const auto woundings = device.woundingResourceMap(); woundings.isFailure())
            failure(QStringLiteral("the drawings of the device %1 may show resources the device lacks: %2")
                        .arg(device.name, woundings.message()));
        KvDeviceSchematics schematics(device, std::ref(failure));
        for (const auto &type : types) {
            for (const bool used : { false, true }) {
                auto data
                    = schematics.schematicData(type.first, used ? sampleInUse() : std::unordered_set<std::string>());
                if (!data)
                    continue;
                const QString base = out.filePath(QStringLiteral("%1-%2%3").arg(
                    device.name, QLatin1String(type.second), used ? QStringLiteral("-used") : QString()));
                auto renderer = std::make_unique<KvSchematicRenderer>(*data);
                renderer->setScale(type.first == KvDeviceSchematics::PACKAGE ? 1 : 2);
                const KvError size = renderer->checkSize();
                if (size.isFailure()) {
                    failure(QStringLiteral("%1: %2").arg(base, size.message()));
                    continue;
                }
                drawings.push_back({ base, std::move(data), std::move(renderer) });
            }
        }
    }
    return drawings;
}

// A character as a message names it: in quotes, or by its code where it shows nothing.
QString characterName(char32_t character)
{
    if (QChar::isPrint(character) && !QChar::isSpace(character))
        return QStringLiteral("'%1'").arg(QString::fromUcs4(&character, 1));
    return QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
}

// Whether the font the texts are painted in shows every character the drawings write. Where it lacks some (a symbol
// font paints letters as its own symbols), the run says which and ends before it draws: their texts would not show.
bool fontShowsTexts(const std::vector<Drawing> &drawings)
{
    QStringList texts;
    for (const Drawing &drawing : drawings)
        texts << drawing.renderer->texts();
    const QFont font = KvSchematicRenderer::textFont();
    const std::vector<char32_t> lacked = KvFontCoverage::lackedCharacters(font, texts);
    if (lacked.empty())
        return true;
    // A few of them are enough to tell the font apart from one that would do.
    constexpr std::size_t named = 5;
    QStringList names;
    for (std::size_t i = 0; i < std::min(named, lacked.size()); ++i)
        names << characterName(lacked[i]);
    QString some = names.join(QStringLiteral(", "));
    if (lacked.size() > named)
        some += QStringLiteral(" and %1 more").arg(lacked.size() - named);
    std::fprintf(stderr,
                 "%s: the font %s lacks characters the drawings write (%s), so their texts would not show; nothing "
                 "was drawn\n",
                 programName, qUtf8Printable(QFontInfo(font).family()), qUtf8Printable(some));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    KvRunLimits::prepare(programName);
    if (!standardOutputIsOpen()) {
        std::fprintf(stderr,
                     "%s: the standard output is closed, so the run could not tell what it drew; nothing was "
                     "drawn\n",
                     programName);
        return 1;
    }
    if (!KvRunLimits::fitOpenFiles(programName))
        return 1;
    if (!KvRunLimits::hasAddressSpaceRoom(paintingRoom))
        KvOutOfMemory::exit();
    // The drawings go to files only and are always drawn off screen: a display, which nothing here shows, could
    // only stop the program (one that refuses, or accepts and never answers) or change the drawings with its
    // resolution. A platform named on the command line that cannot start ends the run, naming it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QStringList givenArguments = argumentsOf(argc, argv);
    const QString silent = silentDisplayFailure(givenArguments);
    if (!silent.isEmpty()) {
        std::fprintf(stderr, "%s: the platform '%s' cannot start: %s\n", programName,
                     qUtf8Printable(pickedPlatform(givenArguments)), qUtf8Printable(silent));
        return 1;
    }
    std::optional<KvPlatformStartGuard> platformStart(std::in_place, QLatin1String(programName),
                                                      pickedPlatform(givenArguments));
    QGuiApplication app(argc, argv);
    platformStart.reset();
    // The settings store of the configurator, where its drawing limit ("KvSchematicRenderer/maxPixels") is kept.
    QCoreApplication::setOrganizationName(QStringLiteral("Varnel Semiconductor Corporation"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Plexa Configurator"));
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: kv_drawings <device library folder> <output folder>\n";
        return 2;
    }
    // Checked once for every drawing: they are all painted in the same font.
    if (!KvSchematicRenderer::canPaintTexts()) {
        std::fprintf(stderr, "%s: no font could be loaded, so the drawings would have no text; nothing was drawn\n",
                     programName);
        return 1;
    }
    FailureReport failure;
    const QString library = QDir(args[1]).absolutePath();
    QStringList devices;
    findDeviceFolders(library, devices, failure);
    if (devices.isEmpty()) {
        if (!failure.any())
            QTextStream(stderr) << "no device found under " << library << "\n";
        return 1;
    }
    devices.sort();
    const QDir out(args[2]);
    const std::vector<Drawing> drawings = drawingsOf(devices, out, failure);
    if (!fontShowsTexts(drawings))
        return 1;
    const auto made = KvSafeFileWriter::makeFolder(out.absolutePath());
    if (!made.isSuccess()) {
        QTextStream(stderr) << "cannot create " << args[2] << ": " << made.reason << "\n";
        return 1;
    }
    int written = 0;
    for (const Drawing &drawing : drawings) {
        const QByteArray png = drawing.renderer->renderPng();
        // A picture within the bound comes out empty only where its memory could not be had.
        if (png.isEmpty())
            KvOutOfMemory::exit();
        const QString &base = drawing.base;
        const bool ok = save(base + QStringLiteral(".png"), png)
            && save(base + QStringLiteral(".json"), QByteArray::fromStdString(schematicToJson(*drawing.data)))
            && save(base + QStringLiteral("-styles.json"),
                    QByteArray::fromStdString(schematicStylesToJson(*drawing.data)));
        if (!ok) {
            failure(QStringLiteral("cannot write %1").arg(base));
            continue;
        }
        ++written;
    }
    tellSummary(QStringLiteral("wrote %1 drawings to %2").arg(written).arg(out.absolutePath()), failure);
    // A run that drew nothing has failed too, though nothing it tried went wrong (devices without drawings).
    return failure.any() || written == 0 ? 1 : 0;
}
