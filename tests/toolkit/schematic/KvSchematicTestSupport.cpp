/*
 * Builds pin packages in memory and compares rendered pictures pixel by pixel for the schematic
 * tests. A TestPackage collects pins, pads and pad functions through chained calls until package()
 * turns them into a KvPinPackage. The picture helpers build on each other: expectBandsPaintAsOne
 * renders once whole and once per band height, decodes each PNG and counts the pixels that differ.
 */
#include "KvSchematicTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace orvia::test {

TestPackage::TestPackage(const char *name, KvHwPinPackage::LayoutType layout, int x, int y)
{
    record.name = QString::fromUtf8(name);
    record.layout = layout;
    record.x = x;
    record.y = y;
}

TestPackage &TestPackage::pin(const QString &position, const QString &name, int padType, int port, int portPin)
{
    config_toolkit::korpa_arch::KvHwPackagePin pin { position, name, position, {} };
    // A negative type leaves the pin without pads, so function() must not be called straight after
    // such a pin.
    if (padType >= 0) {
        const QString padName = QStringLiteral("pad_") + position;
        KvHwPad pad;
        pad.name = padName;
        pad.type = KvHwPad::PadType(padType);
        pad.port = port;
        pad.port_pin = portPin;
        pads[padName] = pad;
        pin.pads.push_back(padName);
    }
    record.pins.push_back(pin);
    return *this;
}

TestPackage &TestPackage::function(const char *block, int inst, const char *signal, int wire, int connectionIndex)
{
    config_toolkit::devicedb::KvHwPadFunction function;
    function.connection = { QString::fromUtf8(block), inst, QString::fromUtf8(signal), wire, connectionIndex };
    // The function goes to the pin added last, through the first pad name of that pin; pin() must
    // therefore come first in the chain.
    pads[record.pins.back().pads.front()].functions.push_back(function);
    return *this;
}

const KvPinPackage *TestPackage::package()
{
    // Working on a copy keeps the collected pads, so more pins can be added and package() called
    // again. Each call destroys the package built before, and the returned pointer belongs to this
    // object.
    auto copy = pads;
    built = std::make_unique<KvPinPackage>(&record, std::move(copy));
    return built.get();
}

std::string portPinName(int port, int pin)
{
    return "ioss[0].port[" + std::to_string(port) + "].pin[" + std::to_string(pin) + "]";
}

QImage decodedPng(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes, "PNG"))
        return QImage();
    return image.convertToFormat(QImage::Format_RGB32);
}

qint64 differingPixels(const QImage &a, const QImage &b)
{
    // Widening to 64 bits before multiplying keeps the area of a very large picture from
    // overflowing int.
    if (a.size() != b.size())
        return std::max(qint64(a.width()) * a.height(), qint64(b.width()) * b.height());
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    qint64 count = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        // The mask drops the top byte, which RGB32 does not use for colour; each comparison then
        // adds 0 or 1.
        for (int x = 0; x < left.width(); ++x)
            count += (l[x] & 0xffffff) != (r[x] & 0xffffff);
    }
    return count;
}

void expectBandsPaintAsOne(config_toolkit::schematic::KvSchematicRenderer &renderer,
                           std::initializer_list<int> bandRows)
{
    // The first painting of a text in a process may differ from later ones by a shade at the letters' edges, as the
    // painter's cache of letter shapes fills.
    renderer.render();
    const QImage whole = renderer.render();
    for (const int rows : bandRows) {
        SCOPED_TRACE("bands of " + std::to_string(rows) + " rows");
        renderer.setBandRows(rows);
        const QImage decoded = decodedPng(renderer.renderPng());
        // A failed assertion returns from this function, so the remaining band heights are
        // skipped. The renderer keeps the last band height set here.
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(differingPixels(decoded, whole), 0);
    }
}

} // namespace orvia::test
