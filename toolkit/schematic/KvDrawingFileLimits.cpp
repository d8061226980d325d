/*
 * Keeps count of what one drawing file makes its reader do and ends the read with an exception
 * once a count passes its limit. The reader opens the file through open() and then reports each
 * element, line or instance as it meets it. The counters only start at zero on construction, so
 * every file read needs an object of its own.
 */
#include "toolkit/schematic/KvDrawingFileLimits.h"

#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/devicedb/KvXmlParseException.h"

#include <QCoreApplication>
#include <QFile>

namespace orvia::config_toolkit::schematic {

namespace {

QString trDrawingFileLimits(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::schematic::KvDrawingFileLimits", text);
}

} // namespace

// The limits are taken once here, so a later change of the settings does not affect a read under
// way.
KvDrawingFileLimits::KvDrawingFileLimits(QString path)
    : path(std::move(path))
    , maxElements(devicedb::KvDeviceDbLimits::current().maxElementsPerFile)
    , maxDepth(devicedb::KvDeviceDbLimits::current().maxElementDepth)
    , maxInstances(devicedb::KvDeviceDbLimits::current().maxDrawingShapes)
{
}

// Returns false instead of throwing, so that each reader can put the reason into its own message.
bool KvDrawingFileLimits::open(QFile &file, QString *reason) const
{
    const KvError opened = devicedb::openWithinLimits(file);
    if (opened.isSuccess())
        return true;
    // A file refused for its size says so; any other failure keeps the plain path the messages have always named.
    if (reason)
        *reason = opened.code == devicedb::kLimitExceededCode ? opened.message() : path;
    return false;
}

void KvDrawingFileLimits::enterElement()
{
    // Counts first and compares afterwards: with a limit of 3 the third element passes and the
    // fourth throws.
    if (++elements > maxElements)
        exceeded(trDrawingFileLimits("The file holds more than %1 elements").arg(maxElements), "maxElementsPerFile");
    if (++depth > maxDepth)
        exceeded(trDrawingFileLimits("The file nests elements more than %1 deep").arg(maxDepth), "maxElementDepth");
}

// Lowers only the depth; the element total keeps growing. The guard stops an unmatched end from
// taking the depth below zero.
void KvDrawingFileLimits::leaveElement()
{
    if (depth > 0)
        --depth;
}

// Lines share the counter and the setting of the elements; only the wording of the refusal
// differs.
void KvDrawingFileLimits::countLine()
{
    if (++elements > maxElements)
        exceeded(trDrawingFileLimits("The file holds more than %1 lines").arg(maxElements), "maxElementsPerFile");
}

void KvDrawingFileLimits::countInstance()
{
    if (++instances > maxInstances)
        exceeded(trDrawingFileLimits("The file describes more than %1 instances").arg(maxInstances),
                 "maxDrawingShapes");
}

void KvDrawingFileLimits::exceeded(const QString &what, const char *settingKey) const
{
    using devicedb::KvDeviceDbLimits;
    throw xml_utils::KvXmlParseException(
        devicedb::limitExceeded(path, KvDeviceDbLimits::refusal(what, KvDeviceDbLimits::settingName(settingKey)))
            .message());
}

} // namespace orvia::config_toolkit::schematic
