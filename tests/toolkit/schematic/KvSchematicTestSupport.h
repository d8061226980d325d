#pragma once

#include "toolkit/devicedb/KvPinPackage.h"
#include "toolkit/schematic/KvSchematicDrawing.h"
#include "toolkit/schematic/KvSchematicRenderer.h"
#include "toolkit/schematic/KvShapeKinds.h"

#include <QImage>
#include <QString>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvia::test {

using config_toolkit::devicedb::KvHwPad;
using config_toolkit::devicedb::KvHwPinPackage;
using config_toolkit::devicedb::KvPinPackage;

// A package built in memory: pins with one pad each, named after the pin, of the given pad type and port.
class TestPackage
{
public:
    TestPackage(const char *name, KvHwPinPackage::LayoutType layout, int x, int y);

    // padType -1 gives a pin without pads; port -1 a pad without a port.
    TestPackage &pin(const QString &position, const QString &name, int padType = 5, int port = -1, int portPin = 0);
    TestPackage &function(const char *block, int inst, const char *signal, int wire, int connectionIndex = -1);
    const KvPinPackage *package();

private:
    KvHwPinPackage record;
    std::map<QString, KvHwPad> pads;
    std::unique_ptr<KvPinPackage> built;
};

std::string portPinName(int port, int pin);

// The pixels of a PNG file as 0xffRRGGBB; a null image when the bytes are no PNG file.
QImage decodedPng(const QByteArray &bytes);
// How many pixels of two pictures differ; all of the larger one's when their sizes differ.
qint64 differingPixels(const QImage &a, const QImage &b);
// Expects the renderer's PNG file, painted in bands of each number of rows given, to hold exactly the pixels of
// the picture painted whole.
void expectBandsPaintAsOne(config_toolkit::schematic::KvSchematicRenderer &renderer,
                           std::initializer_list<int> bandRows);

template<typename Shape> const Shape &shapeAs(const config_toolkit::schematic::KvSchematicDrawing &drawing,
                                              const std::string &id)
{
    const auto *shape = drawing.shape(id);
    if (!shape)
        throw std::runtime_error("no shape " + id);
    return dynamic_cast<const Shape &>(*shape);
}

} // namespace orvia::test
