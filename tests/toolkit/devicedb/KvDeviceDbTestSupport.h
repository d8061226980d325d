#pragma once

#include "tests/common/KvTestSupport.h"
#include "toolkit/devicedb/KvDeviceDbLimits.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

// Readable failure output for texts.
inline void PrintTo(const QString &text, std::ostream *stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace orvia::test {

// The example device support library and its TVK5 family.
inline QString exampleDevicesPath()
{
    return QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices");
}

inline QString exampleDiePath(const QString &relative = QString())
{
    const QString die = exampleDevicesPath() + QStringLiteral("/tvk5/tvk52");
    return relative.isEmpty() ? die : die + QLatin1Char('/') + relative;
}

// Writes a text file of the test under a temporary folder and gives its path.
inline QString writeText(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    writeFile(path, text.toUtf8());
    return path;
}

// Puts other limits of the device database in force for the life of the object.
class ScopedDeviceDbLimits
{
public:
    explicit ScopedDeviceDbLimits(const orvia::config_toolkit::devicedb::KvDeviceDbLimits &limits)
        : m_saved(orvia::config_toolkit::devicedb::KvDeviceDbLimits::current())
    {
        orvia::config_toolkit::devicedb::KvDeviceDbLimits::setCurrent(limits);
    }
    ~ScopedDeviceDbLimits() { orvia::config_toolkit::devicedb::KvDeviceDbLimits::setCurrent(m_saved); }

    ScopedDeviceDbLimits(const ScopedDeviceDbLimits &) = delete;
    ScopedDeviceDbLimits &operator=(const ScopedDeviceDbLimits &) = delete;

private:
    orvia::config_toolkit::devicedb::KvDeviceDbLimits m_saved;
};

} // namespace orvia::test
