/*
 * Runs the drawing, block info and symbol table readers against deliberately small limits, with
 * files at a limit and files just past it. The helpers generate the repeated or nested text, and a
 * table pairs each text with a reader and the message expected of it. One loop writes each text to
 * the same path, reads it and compares the outcome. The limits are set before the first read, and
 * both the counts in the table and the numbers in its messages depend on them.
 */
#include "toolkit/schematic/KvBlockInfo.h"
#include "toolkit/schematic/KvShapeFileReader.h"
#include "toolkit/schematic/KvSymbolTable.h"

#include "tests/toolkit/devicedb/KvDeviceDbTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::schematic;

namespace {

// A count of zero gives empty text.
QByteArray repeated(const QByteArray &text, int times)
{
    QByteArray all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// A depth of 2 with closed set gives two start tags followed by two end tags. Without it the end
// tags are left out, so the file stops while every element is still open.
QByteArray nested(const char *name, int depth, bool closed)
{
    const QByteArray open = QByteArray("<") + name + ">";
    return repeated(open, depth) + (closed ? repeated(QByteArray("</") + name + ">", depth) : QByteArray());
}

// Each line has a name of its own, t0, t1 and so on, so no line replaces another's entry.
QByteArray symbolLines(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "t" + QByteArray::number(i) + " 1 r\n";
    return lines;
}

} // namespace

// Each drawing reader ends a hostile file with one error that names the file and the limit it exceeds, and
// reads a file just within every limit as before.
TEST(KvDrawingFileLimits, EachReaderStopsAtEachLimit)
{
    // Change a limit only together with the table. The root counts as an element and as a level:
    // 19 children make 20 elements and 20 make 21, while 7 nested shapes under the root reach
    // depth 8 and 8 reach depth 9. The block info nesting case has no separate root, so it needs 9
    // levels itself.
    devicedb::KvDeviceDbLimits limits;
    limits.maxFileSize = 4000;
    limits.maxElementsPerFile = 20;
    limits.maxElementDepth = 8;
    limits.maxDrawingShapes = 10;
    const orvia::test::ScopedDeviceDbLimits scoped(limits);

    using Reader = std::function<KvError(const QString &)>;
    // Each reader is reduced to the error of its result, whose code is 0 on success, so that the
    // three fit one table.
    const Reader shapeFile = [](const QString &path) { return readShapeFile(path, {}, {}, {}).error(); };
    const Reader blockInfo = [](const QString &path) { return readBlockInfoFile(path).error(); };
    const Reader symbolTable = [](const QString &path) { return readSymbolTableFile(path).error(); };
    // Eight of these and one instance take 8 + 2 = 10 ids, nine take 11. With their points, nine
    // lines, the instance and the root make exactly 20 elements, so the shape limit is what trips
    // and not the element budget.
    const QByteArray line = "<Line><Point x=\"1\" y=\"1\"/></Line>";
    // Ten dots alone would just fit the limit of 10; the wire that holds them takes the count past
    // it. The file has only 12 elements, within the budget.
    const QByteArray dot = "<Point x=\"1\" y=\"1\" solderDot=\"true\"/>";
    // The 4000 characters exceed the file size once the comment marks and the root are added,
    // while the file still holds a single element, so no other limit is involved.
    const QByteArray comment = "<!--" + QByteArray(4000, 'x') + "-->";
    // %1 is the file's path.
    const struct
    {
        const char *name;
        // Refers to one of the readers declared above, which must outlive the table.
        const Reader &reader;
        QByteArray bytes;
        // Null where the file must be read without error; otherwise the whole message, prefix
        // included, as it is compared in full.
        const char *error;
    } cases[] = {
        { "shapes: elements at the budget", shapeFile, "<D>" + repeated("<Size/>", 19) + "</D>", nullptr },
        { "shapes: elements over the budget", shapeFile, "<D>" + repeated("<Size/>", 20) + "</D>",
          "%1: The file holds more than 20 elements, the limit set by the setting "
          "\"KvDeviceDatabase/maxElementsPerFile\"." },
        { "shapes: nested at the bound", shapeFile, "<D>" + nested("GroupedShape", 7, true) + "</D>", nullptr },
        { "shapes: nested past the bound", shapeFile, "<D>" + nested("Instance", 8, true) + "</D>",
          "%1: The file nests elements more than 8 deep, the limit set by the setting "
          "\"KvDeviceDatabase/maxElementDepth\"." },
        { "shapes: unclosed past the bound", shapeFile, "<D>" + nested("Instance", 8, false),
          "%1: The file nests elements more than 8 deep, the limit set by the setting "
          "\"KvDeviceDatabase/maxElementDepth\"." },
        // An instance takes two ids: its own and its component's.
        { "shapes: ids at the limit", shapeFile, "<D>" + repeated(line, 8) + "<Instance/></D>", nullptr },
        { "shapes: ids over the limit", shapeFile, "<D>" + repeated(line, 9) + "<Instance/></D>",
          "%1: The drawing has more than 10 shapes, components and wires, the limit set by the setting "
          "\"KvDeviceDatabase/maxDrawingShapes\"." },
        { "shapes: solder dots over the limit", shapeFile,
          "<D><Wire effectiveName=\"n\">" + repeated(dot, 10) + "</Wire></D>",
          "%1: The drawing has more than 10 shapes, components and wires, the limit set by the setting "
          "\"KvDeviceDatabase/maxDrawingShapes\"." },
        { "shapes: larger than the file limit", shapeFile, "<D>" + comment + "</D>",
          "Could not open file: %1: The file is larger than 4000 bytes, the limit set by the setting "
          "\"KvDeviceDatabase/maxFileSize\"." },
        { "blocks: elements at the budget", blockInfo, "<R>" + repeated("<Parameter/>", 19) + "</R>", nullptr },
        { "blocks: elements over the budget", blockInfo, "<R>" + repeated("<Parameter/>", 20) + "</R>",
          "%1: The file holds more than 20 elements, the limit set by the setting "
          "\"KvDeviceDatabase/maxElementsPerFile\"." },
        { "blocks: instances at the limit", blockInfo, "<R>" + repeated("<Instance/>", 10) + "</R>", nullptr },
        { "blocks: instances over the limit", blockInfo, "<R>" + repeated("<Instance/>", 11) + "</R>",
          "%1: The file describes more than 10 instances, the limit set by the setting "
          "\"KvDeviceDatabase/maxDrawingShapes\"." },
        { "blocks: nested past the bound", blockInfo, nested("Parameter", 9, true),
          "%1: The file nests elements more than 8 deep, the limit set by the setting "
          "\"KvDeviceDatabase/maxElementDepth\"." },
        { "blocks: larger than the file limit", blockInfo, "<R>" + comment + "</R>",
          "Could not open file: %1: The file is larger than 4000 bytes, the limit set by the setting "
          "\"KvDeviceDatabase/maxFileSize\"." },
        { "symbols: lines at the budget", symbolTable, symbolLines(20), nullptr },
        { "symbols: lines over the budget", symbolTable, symbolLines(21),
          "%1: The file holds more than 20 lines, the limit set by the setting "
          "\"KvDeviceDatabase/maxElementsPerFile\"." },
        { "symbols: larger than the file limit", symbolTable, QByteArray(4001, 'x'),
          "Cannot open file. %1: The file is larger than 4000 bytes, the limit set by the setting "
          "\"KvDeviceDatabase/maxFileSize\"." },
    };
    QTemporaryDir dir;
    // One path serves all cases: each write replaces the previous text, and the read follows at
    // once.
    const QString path = dir.filePath(QStringLiteral("drawing"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        orvia::test::writeFile(path, c.bytes);
        const KvError result = c.reader(path);
        if (c.error) {
            EXPECT_NE(result.code, 0);
            // Filling in the path here also proves that the message names the file that was read.
            EXPECT_EQ(result.message(), QString::fromUtf8(c.error).arg(path));
        } else {
            EXPECT_EQ(result.code, 0) << result.message().toStdString();
        }
    }
}
