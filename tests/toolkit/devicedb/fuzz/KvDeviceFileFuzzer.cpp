// libFuzzer entry: every input is one file of a device support library, read as the device database reads it
// (without the schema check, through the device data-file loader). KV_FUZZ_READ names the read below or a layout
// reader, so one source makes a program per reader. Any crash, hang, sanitiser report or exception that leaves the
// reader is a finding.
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDataFile.h"
#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvHwAmuxBus.h"
#include "toolkit/devicedb/KvHwClocks.h"
#include "toolkit/devicedb/KvHwInterrupts.h"
#include "toolkit/devicedb/KvHwIpBlocks.h"
#include "toolkit/devicedb/KvHwKorpaWexelDieView.h"
#include "toolkit/devicedb/KvHwModulePinPackage.h"
#include "toolkit/devicedb/KvHwPins.h"
#include "toolkit/devicedb/KvHwTriggers.h"
#include "toolkit/devicedb/KvHwUdbArray.h"
#include "toolkit/devicedb/KvIpConnectivity.h"
#include "toolkit/devicedb/KvKorpaStudioArchView.h"
#include "toolkit/devicedb/KvKorpaStudioDieView.h"
#include "toolkit/devicedb/KvKorpaWoundingResourceMap.h"

#include "tests/common/KvFuzzSupport.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::devicedb;

namespace {

[[maybe_unused]] void readDataFile(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        loadDeviceDataFile(file);
}

// A connectivity file takes its elements from the budget of its folder, as the connectivity table reads it.
[[maybe_unused]] void readConnectivity(const QString &path)
{
    qint64 elementBudget = KvDeviceDbLimits::current().maxConnectivityElements;
    korpa_orvia::readIpConnectivity(path, false, &elementBudget);
}

// A part's parameter and vendor views, read when the device list is built.
[[maybe_unused]] void readDeviceViews(const QString &path)
{
    const auto params = KvDcDevice::readDeviceParams(path);
    const auto vendor = KvDcDevice::readDeviceVendor(path);
    if (params.hasValue() && vendor.hasValue())
        KvDcDevice::partAvailability(params.value(), vendor.value());
}

template<typename Read>
void readInput(Read read, const QString &path)
{
    read(path);
}

// A layout reader as the database's cache calls it: the database never checks layout files against their schemas.
template<typename Record>
void readInput(KvResultOrError<std::shared_ptr<Record>> (*read)(const QString &, bool), const QString &path)
{
    read(path, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    orvia::test::KvFuzzProcess &process = orvia::test::KvFuzzProcess::instance();
    const QString path = process.writeInput(QStringLiteral("view.xml"), data, size);
    if (path.isEmpty())
        return 0;
    readInput(KV_FUZZ_READ, path);
    return 0;
}
