// libFuzzer entry: every input replaces one file of a copy of the example device family, and two of its parts
// (a plain package and a module) are opened as a device scan opens them: parameters, pin package, woundings and an
// IP connectivity look-up. The input's own root element picks the file it replaces, so the library's files seed
// it as they are. Any crash, hang, sanitiser report or exception that leaves the database is a finding.
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"
#include "toolkit/devicedb/KvDeviceWoundings.h"
#include "toolkit/devicedb/KvFitChipLocation.h"

#include "tests/common/KvFuzzSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::devicedb;

namespace {

// The file an input replaces, by a text its content holds; the first match wins, the pins file is the default.
// Only the family view and the connectivity files change what a connectivity look-up reads: the look-up, which
// reads the whole connectivity folder, is made only for them.
struct KvReplacedFile
{
    const char *marker;
    const char *path;
    bool connectivity;
};

const KvReplacedFile kReplacedFiles[] = {
    { "<ModulePackage", "tvk52/studio/modules/mod20.xml", false },
    { "<Woundings", "studio/woundings.xml", false },
    { "kvstudiokorpaviewarch", "studio/view.xml", true },
    { "kvstudiokorpaviewdie", "tvk52/studio/view.xml", false },
    { "kvwexelviewdie", "tvk52/wexel/view.xml", false },
    { "<Parameters", "tvk52/TVK52M-MOD20/studio/view.xml", false },
    { "<ArchIP", "connectivity/ioss.xml", true },
    { "", "tvk52/wexel/pins.kvdata", false },
};

class KvDeviceFamilyCopy
{
public:
    KvDeviceFamilyCopy()
    {
        const QString source = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices/tvk5");
        m_root = orvia::test::KvFuzzProcess::instance().folder() + QStringLiteral("/tvk5");
        QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString from = files.next();
            const QString to = m_root + from.mid(source.size());
            QDir().mkpath(QFileInfo(to).path());
            QFile::copy(from, to);
        }
    }

    // Writes the input over the file it picks and returns that file's entry; its original content is kept.
    const KvReplacedFile &replace(const QByteArray &content)
    {
        const KvReplacedFile *picked = std::find_if(std::begin(kReplacedFiles), std::end(kReplacedFiles),
                                                    [&](const KvReplacedFile &file) { return content.contains(file.marker); });
        m_replaced = m_root + QLatin1Char('/') + QLatin1String(picked->path);
        m_original = readAll(m_replaced);
        writeAll(m_replaced, content);
        return *picked;
    }

    void restore() { writeAll(m_replaced, m_original); }

    QDir part(const char *name) const { return QDir(m_root + QStringLiteral("/tvk52/") + QLatin1String(name)); }

private:
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void writeAll(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
    }

    QString m_root;
    QString m_replaced;
    QByteArray m_original;
};

void openPart(const QDir &folder, KvDeviceDbCache &cache, bool withConnectivity)
{
    const auto device = KvDcDevice::open(folder, &cache);
    if (device.isFailure())
        return;
    const KvDcDevice &part = *device.value();
    part.pinPackage();
    KvDeviceWoundings collected;
    part.collectWoundings(collected);
    for (const char *location : { "ioss[0].port[0].pin[0]", "ioss[0].port[1]", "tcpwm[0].cnt[3]" })
        collected.isWounded(fitter::fitlib::KvFitChipLocation(QString::fromLatin1(location)));
    if (withConnectivity)
        part.ipConnectivity(QStringLiteral("ioss"), 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    orvia::test::KvFuzzProcess::instance();
    static KvDeviceFamilyCopy family;

    const KvReplacedFile &replaced = family.replace(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    KvDeviceDbCache cache;
    openPart(family.part("TVK52A-32QFN"), cache, replaced.connectivity);
    openPart(family.part("TVK52M-MOD20"), cache, replaced.connectivity);
    family.restore();
    return 0;
}
