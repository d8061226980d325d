#include "KvFitterTestSupport.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDbCache.h"
#include "toolkit/fitter/fitlib/KvFitChipBuild.h"
#include "toolkit/fitter/fitlib/KvFitChipBuilderException.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace orvia::test;
using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::fitter::fitlib;

namespace {

QString examplePart(const char *part)
{
    return QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/korpa-1.0/devices/tvk5/tvk52/")
        + QString::fromUtf8(part);
}

} // namespace

TEST(KvFitChipBuild, BuildsTheExamplePart)
{
    devicedb::KvDeviceDbCache cache;
    auto device = devicedb::KvDcDevice::open(QDir(examplePart("TVK52A-32QFN")), &cache);
    ASSERT_TRUE(device.isSuccess()) << device.message().toStdString();
    try {
        const KvFitChip chip = buildFitChip(*device.value());
        EXPECT_EQ(chip.root->name, QStringLiteral("TVK52A-32QFN"));
    } catch (const std::exception &error) {
        FAIL() << error.what();
    }
}
