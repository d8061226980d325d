#pragma once

#include "base/KvError.h"
#include "toolkit/schematic/KvSchematicData.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace orvia::config_toolkit::schematic {

struct KvRenderedText;

// Paints a drawing offscreen so that a person (or a test) can look at it: each shape in the normal style of the
// set its state names, texts aligned and turned as the model says, on a white background. The picture is made
// for reading: texts go above the shapes, in a colour that stands out from what lies under them, never smaller
// than a legible size, and a text without a box of its own (a title) shrinks until it runs over no other text.
class KvSchematicRenderer
{
public:
    // Free space around the drawing's extent, in drawing units.
    static constexpr double margin = 20;

    // The settings key of the most pixels a picture may hold.
    static const char *const maxPixelsSetting;

    // Reads the pixel bound from the settings.
    explicit KvSchematicRenderer(const KvSchematicData &data);

    // The most pixels a picture may hold, from the settings ("KvSchematicRenderer/maxPixels", 25,000,000 when
    // unset, not a number or not positive): far above any real drawing, and a small hostile drawing (one line to a
    // far point) can otherwise ask for gigabytes.
    static qint64 maxPixels();

    // Leaves texts out, so that the colour inside each shape can be read without letters on it.
    void setDrawTexts(bool draw) { drawTexts = draw; }
    // Pixels per drawing unit.
    void setScale(double pixelsPerUnit) { scale = pixelsPerUnit; }
    // Rows of the picture that renderPng() keeps of each band it paints; 0, the default, makes bands of about two
    // million pixels.
    void setBandRows(int rows) { bandRows = rows; }

    // The box that holds every shape's geometry (text anchors counted as points).
    static QRectF extent(const KvSchematicDrawing &drawing);
    // Where a point of the drawing lands in the rendered image.
    QPointF imagePoint(double x, double y) const;
    // A failure naming the bound's setting when the picture would hold more pixels than the bound, or naming the
    // limit when a side would be longer than the 32,767 pixels Qt paints along; success otherwise.
    KvError checkSize() const;
    // The picture, painted whole; a null image when checkSize() fails.
    QImage render() const;
    // The picture as a PNG file, exactly the pixels render() gives, on every drawing and at every scale and band
    // size: painted and encoded a band of rows at a time, so that a picture near the pixel bound takes some
    // megabytes instead of four bytes per pixel. Each band is painted with a few dozen rows around it and with
    // every text reaching into it whole, by a painter placed as for the whole picture but for whole rows; lines of
    // at most a pixel, which Qt steps along from where an image's edge cuts them, are painted in pieces of a few
    // dozen rows in the picture painted whole too. Empty when checkSize() fails.
    QByteArray renderPng() const;
    // A picture as a PNG file's bytes; empty for a null picture.
    static QByteArray png(const QImage &picture);
    // Where each text is painted, in drawing units, by shape id.
    std::map<std::string, QRectF> textBoxes() const;
    // The texts the picture shows, each as it is painted (its lines apart by line breaks); none when they are left
    // out. Needs a QGuiApplication.
    QStringList texts() const;
    // The font the texts are painted in. Needs a QGuiApplication.
    static QFont textFont();
    // Whether the font the texts are painted in has any of the digits and letters they are made of. Where no font
    // could be loaded, Qt paints every text as nothing and the pictures come out without them. Needs a QGuiApplication.
    static bool canPaintTexts();

private:
    const KvShapeStyle &normalStyle(const std::string &shapeId) const;
    // The picture's size in pixels.
    QSize pixelSize() const;
    // Where the drawing's point (0, 0) lands in the picture.
    QPointF origin() const;
    // Paints the shapes and then the texts over an image whose top row is the picture's row `top`, leaving out those
    // that cannot reach its rows.
    void paint(QImage &image, int top, const std::vector<KvRenderedText> &texts) const;
    std::vector<KvRenderedText> layOutTexts(const QFont &base) const;
    // The texts laid out in the font a painter starts with.
    std::vector<KvRenderedText> layOutTexts() const;
    // The texts to paint: none when they are left out.
    std::vector<KvRenderedText> paintedTexts() const;

    const KvSchematicData &data;
    QRectF box;
    bool drawTexts = true;
    double scale = 1;
    int bandRows = 0;
    qint64 pixelCap;
};

// The colour a colour text names; an invalid colour for the empty text.
QColor schematicColor(const std::string &text);

} // namespace orvia::config_toolkit::schematic
