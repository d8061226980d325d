/*
 * Drives the device database readers past their configured limits and checks how they refuse: file
 * kind and size, elements and inflated bytes per file, connectivity folder totals, declared XML
 * entities. The limits are shared state, so a ScopedDeviceDbLimits object must stay alive until
 * the last read of its test. Bad files go into a temporary folder and are passed through the table
 * of readers or straight to one of them, and the message and code are compared. The last test
 * calls readRegularFile directly and hands it the limit as an argument.
 */
#include "KvDeviceDbTestSupport.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvDeviceDataFile.h"
#include "toolkit/devicedb/KvHwPins.h"
#include "toolkit/devicedb/KvIpConnectivity.h"
#include "toolkit/devicedb/KvIpConnectivityTable.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/devicedb/KvXmlUtils.h"

#include <QFile>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::devicedb;
using orvia::test::ScopedDeviceDbLimits;

namespace {

using Read = std::function<KvError(const QString &path)>;

// The readers that take a path from a library file: layout files plain and throwing, the schema check and the
// device folder's own views.
const struct
{
    const char *name;
    // Brings readers of different kinds to one signature by converting their results to KvError.
    // The value read is lost on the way, so the shared loops can compare just message and code.
    Read read;
} kReaders[] = {
    { "pins", [](const QString &path) -> KvError { return korpa_arch::readHwPins(path, false); } },
    { "connectivity", [](const QString &path) -> KvError { return korpa_orvia::readIpConnectivity(path, false); } },
    { "schema check",
      [](const QString &path) {
          // A path beginning with ":/" names a Qt resource, so the schema comes from the program
          // itself and not from a file on disk.
          return xml_utils::validateFileWithSchema(path, QStringLiteral(":/dtd/kvdatapins_v1.xsd"));
      } },
    { "device parameters", [](const QString &path) -> KvError { return KvDcDevice::readDeviceParams(path); } },
    { "device vendor", [](const QString &path) -> KvError { return KvDcDevice::readDeviceVendor(path); } },
};

// Gives pads + 2 elements, since Pins and Pads count too: 8 pads make 10. The tests use this sum
// to land exactly on a limit or one past it, so another element here would shift their results.
QString pinsWithPads(int pads)
{
    QString text = QStringLiteral("<Pins xml_version=\"1\"><Pads>");
    for (int i = 0; i < pads; ++i)
        text += QStringLiteral("<Pad name=\"P%1\" type=\"PWR\"/>").arg(i);
    return text + QStringLiteral("</Pads></Pins>");
}

// Gives wires + 1 elements, the root being the extra one. Callers pass the same name that they
// give the file.
QString connectivityWithWires(const QString &name, int wires)
{
    QString text = QStringLiteral("<ArchIP xml_version=\"1\" sas_name=\"%1\" sas_version=\"1\">").arg(name);
    for (int i = 0; i < wires; ++i)
        text += QStringLiteral("<Wire name=\"w%1\" width=\"1\"/>").arg(i);
    return text + QStringLiteral("</ArchIP>");
}

} // namespace

// A FIFO would hang the program and /dev/zero would fill its memory: only regular files are read, and only up to
// the size limit. Each refusal names the path.
TEST(KvDeviceDbLimits, OnlyRegularFilesWithinTheSizeLimitAreRead)
{
    KvDeviceDbLimits limits;
    // Lies between the two generated files: 2 pads take about 100 bytes, 200 pads more than 5700.
    limits.maxFileSize = 4000;
    // The destructor puts the earlier limits back even when a failed ASSERT leaves the test early;
    // otherwise the small limit would carry over into later tests of the process.
    const ScopedDeviceDbLimits scoped(limits);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.kvdata"));
    // Mode 0600 lets the test's own user open the FIFO, so the refusal cannot come from missing
    // permission.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.kvdata"));
    // QFile::link takes the target first and the new link second. The readers see an ordinary name
    // in the temporary folder, so they have to judge what the link leads to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = dir.filePath(QStringLiteral("folder.kvdata"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString large = orvia::test::writeText(dir, QStringLiteral("large.kvdata"), pinsWithPads(200));
    const QString fitting = orvia::test::writeText(dir, QStringLiteral("fits.kvdata"), pinsWithPads(2));
    const QString linked = dir.filePath(QStringLiteral("linked.kvdata"));
    ASSERT_TRUE(QFile::link(fitting, linked));
    // A system file reports no size and holds far more than the limit: it is read only to the limit.
    const QString unsized = dir.filePath(QStringLiteral("unsized.kvdata"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/smaps"), unsized));

    const struct
    {
        QString path;
        QString error;
    } cases[] = {
        { fifo, fifo + QStringLiteral(": The file is not a regular file.") },
        { zero, zero + QStringLiteral(": The file is not a regular file.") },
        { folder, folder + QStringLiteral(": The file is not a regular file.") },
        { large,
          large
              + QStringLiteral(": The file is larger than 4000 bytes, the limit set by the setting "
                               "\"KvDeviceDatabase/maxFileSize\".") },
        { unsized,
          unsized
              + QStringLiteral(": The file is larger than 4000 bytes, the limit set by the setting "
                               "\"KvDeviceDatabase/maxFileSize\".") },
    };
    for (const auto &reader : kReaders) {
        SCOPED_TRACE(reader.name);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.path.toStdString());
            // Whole messages are compared, so the readers must agree on the wording. The inputs
            // need not suit the reader, because the refusal comes before the content is parsed.
            EXPECT_EQ(reader.read(c.path).message(), c.error);
        }
    }
    EXPECT_TRUE(korpa_arch::readHwPins(fitting, false).isSuccess());
    // Together with the refused link to /dev/zero, this shows that the kind of the target decides
    // and not the link.
    EXPECT_TRUE(korpa_arch::readHwPins(linked, false).isSuccess());
    EXPECT_EQ(korpa_arch::readHwPins(large, false).code, kLimitExceededCode);
}

// Elements and inflated bytes are bounded per file, whatever few bytes the file takes on disk.
TEST(KvDeviceDbLimits, ElementsAndInflatedBytesPerFileAreBounded)
{
    KvDeviceDbLimits limits;
    limits.maxElementsPerFile = 10;
    // The two limits are tripped one at a time: the element cases stay below 300 bytes of plain
    // text, and the blanks case has 3 elements.
    limits.maxInflatedSize = 3000;
    const ScopedDeviceDbLimits scoped(limits);
    QTemporaryDir dir;
    const auto protectedPins = [&](const QString &name, const QByteArray &plain) {
        const QString path = dir.filePath(name);
        // The protected form makes the size on disk differ from the inflated size, which is the
        // one bounded here.
        orvia::test::writeFile(path, protectDeviceData(plain, deviceDataFileKey()).value());
        return path;
    };
    // Root, pads and eight pads: ten elements.
    const QString ten = orvia::test::writeText(dir, QStringLiteral("ten.kvdata"), pinsWithPads(8));
    // One past the limit, the smallest count that has to fail.
    const QString eleven = orvia::test::writeText(dir, QStringLiteral("eleven.kvdata"), pinsWithPads(9));
    // A '<' that closes the text opens nothing; markup in a comment counts.
    const QString lastByte
        = orvia::test::writeText(dir, QStringLiteral("last.kvdata"), pinsWithPads(8) + QStringLiteral("\n<"));
    // Ten real elements would pass; the markup in the leading comment takes the count past 10. The
    // count therefore works on the text, without telling comments from elements.
    const QString inComment = orvia::test::writeText(dir, QStringLiteral("comment.kvdata"),
                                                     QStringLiteral("<!-- <a> -->") + pinsWithPads(8));
    // 69 bytes of pins and 5000 spaces inflate to 5069 bytes, past the 3000 allowed. Blanks after
    // the root are legal XML, so nothing but the size can make this file fail.
    const QString blanks
        = protectedPins(QStringLiteral("blanks.kvdata"), pinsWithPads(1).toUtf8() + QByteArray(5000, ' '));
    const QString small = protectedPins(QStringLiteral("small.kvdata"), pinsWithPads(1).toUtf8());

    const struct
    {
        QString path;
        QString error;
    } cases[] = {
        { ten, QString() },
        { small, QString() },
        { eleven,
          eleven
              + QStringLiteral(": The file holds more than 10 elements, the limit set by the setting "
                               "\"KvDeviceDatabase/maxElementsPerFile\".") },
        { lastByte, QString() },
        { inComment,
          inComment
              + QStringLiteral(": The file holds more than 10 elements, the limit set by the setting "
                               "\"KvDeviceDatabase/maxElementsPerFile\".") },
        { blanks,
          blanks
              + QStringLiteral(": File is larger than 3000 bytes when decompressed, the limit set by the setting "
                               "\"KvDeviceDatabase/maxInflatedSize\".") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto pins = korpa_arch::readHwPins(c.path, false);
        // A null error stands for an expected success with code 0. Both limits share one code, so
        // the text has to tell them apart.
        EXPECT_EQ(pins.code, c.error.isNull() ? 0 : kLimitExceededCode);
        if (!c.error.isNull()) {
            EXPECT_EQ(pins.message(), c.error);
        }
    }
}

// A connectivity folder is read whole: the number of its files and the elements of all of them together are
// bounded, and a folder beyond a limit fails with the path at fault rather than being read in part.
TEST(KvDeviceDbLimits, ConnectivityFolderIsBoundedAsAWhole)
{
    KvDeviceDbLimits limits;
    limits.maxConnectivityFiles = 3;
    limits.maxConnectivityElements = 30;
    const ScopedDeviceDbLimits scoped(limits);

    const struct
    {
        const char *what;
        // One entry per file. {9, 9, 9} gives 3 x 10 = 30 elements, exactly the limit; {9, 9, 12}
        // gives 10 + 10 + 13 = 33. Two files of the last case hold 23 at the most, so the limit is
        // passed at the third file in whatever order they are read.
        std::vector<int> wires;
        // The failure after the folder's path; the file named depends on the order the folder is listed in.
        const char *error;
    } cases[] = {
        { "within the limits", { 9, 9, 9 }, nullptr },
        { "too many files",
          { 1, 1, 1, 1 },
          ": The folder holds more than 3 files, the limit set by the setting "
          "\"KvDeviceDatabase/maxConnectivityFiles\"." },
        { "too many elements together",
          { 9, 9, 12 },
          ".xml: The files read with this one hold too many elements together, the limit set by the setting "
          "\"KvDeviceDatabase/maxConnectivityElements\"." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case keeps the files of an earlier case out of the totals.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("conn"));
        for (std::size_t i = 0; i < c.wires.size(); ++i) {
            // Letters from 'a' on serve as file name and as sas_name, so no two files of a folder
            // collide and the table size equals the number of files.
            const QString name = QString(QChar(u'a' + int(i)));
            orvia::test::writeText(dir, QStringLiteral("conn/%1.xml").arg(name),
                                   connectivityWithWires(name, c.wires[i]));
        }
        const auto table = readIpConnectivityTable(folder, false);
        if (!c.error) {
            ASSERT_TRUE(table.isSuccess()) << table.message().toStdString();
            EXPECT_EQ(table.value()->size(), int(c.wires.size()));
            continue;
        }
        EXPECT_EQ(table.code, kLimitExceededCode);
        // Start and end are checked apart because the middle varies: nothing stands between them
        // when the folder itself is at fault, and a file name such as "/a" when one of its files
        // is.
        EXPECT_TRUE(table.message().startsWith(folder)) << table.message().toStdString();
        EXPECT_TRUE(table.message().endsWith(QLatin1String(c.error))) << table.message().toStdString();
    }
}

// Opening the device succeeds although a connectivity file of its family is beyond the limit; the
// failure appears when that connectivity is asked for.
TEST(KvDeviceDbLimits, DeviceNamesTheFileBeyondALimit)
{
    QTemporaryDir dir;
    // The location is relative to the folder of this view, fam/studio, so "../conn" leads to
    // fam/conn.
    orvia::test::writeText(dir, QStringLiteral("fam/studio/view.xml"),
                           QStringLiteral("<View xml_version=\"1\"><Connectivity location=\"../conn\"/></View>"));
    // 21 elements against a limit of 10, while the three view files stay well below it.
    orvia::test::writeText(dir, QStringLiteral("fam/conn/a.xml"), connectivityWithWires(QStringLiteral("a"), 20));
    orvia::test::writeText(dir, QStringLiteral("fam/die/dev/studio/view.xml"), QStringLiteral("<Parameters/>"));
    orvia::test::writeText(dir, QStringLiteral("fam/die/dev/base/view.xml"), QStringLiteral("<baseview/>"));
    KvDeviceDbLimits limits;
    limits.maxElementsPerFile = 10;
    const ScopedDeviceDbLimits scoped(limits);
    // Declared before the device and so destroyed after it, which keeps the pointer given to
    // open() valid for the device's whole life.
    KvDeviceDbCache cache;
    auto device = KvDcDevice::open(QDir(dir.filePath(QStringLiteral("fam/die/dev"))), &cache);
    ASSERT_TRUE(device.isSuccess()) << device.message().toStdString();
    // The path as the arch view names the folder.
    EXPECT_EQ(device.value()->ipConnectivity(QStringLiteral("a"), 1).message(),
              dir.filePath(QStringLiteral("fam/studio/../conn/a.xml: The file holds more than 10 elements, the limit "
                                          "set by the setting \"KvDeviceDatabase/maxElementsPerFile\".")));
}

// Declared entities expand without bound: a 600 KB file of references to one 4000-character entity makes gigabytes
// of attribute or element text. Library files declare none, so every reader refuses a declaration, naming the
// file, before it expands anything; a document type declaration without entities is left to the reader.
TEST(KvDeviceDbLimits, EntityDeclarationsAreRefused)
{
    QTemporaryDir dir;
    // 2000 references to 4000 characters would expand to 8 million characters from a file of about
    // 10 KB.
    const QString references = QStringLiteral("&e;").repeated(2000);
    const QString expanding = QStringLiteral("<!DOCTYPE Pins [<!ENTITY e \"%1\">]>").arg(QString(4000, QLatin1Char('A')));
    // arg() applies to this literal alone, as a member call binds tighter than +, so the
    // declaration in front is not searched for place markers.
    const QString inAttribute = expanding + QStringLiteral("<Pins xml_version=\"1\"><Pads><Pad name=\"%1\" type=\"PWR\"/>"
                                                           "</Pads></Pins>")
                                                .arg(references);
    const QString inText = expanding + QStringLiteral("<baseview><vendor>%1</vendor></baseview>").arg(references);
    // The entity is declared but never referenced: the declaration by itself has to be enough for
    // a refusal.
    const QString small = QStringLiteral("<!DOCTYPE Pins [<!ENTITY e \"P1\">]>") + pinsWithPads(1);
    const QString parameter = QStringLiteral("<!DOCTYPE Pins [<!ENTITY % p \"x\">]>") + pinsWithPads(1);
    const QString attribute = orvia::test::writeText(dir, QStringLiteral("attribute.xml"), inAttribute);
    const QString text = orvia::test::writeText(dir, QStringLiteral("text.xml"), inText);
    const QString smallEntity = orvia::test::writeText(dir, QStringLiteral("small.xml"), small);
    const QString parameterEntity = orvia::test::writeText(dir, QStringLiteral("parameter.xml"), parameter);
    // The same declaration in bytes that do not spell it in ASCII.
    const QString utf16Entity = dir.filePath(QStringLiteral("utf16.xml"));
    // size() counts 16-bit units, hence the factor of two for bytes. The two bytes in front are
    // the UTF-16 byte order mark.
    orvia::test::writeFile(utf16Entity, QByteArray("\xFF\xFE")
                                            + QByteArray(reinterpret_cast<const char *>(small.utf16()), small.size() * 2));
    const QString hidden = dir.filePath(QStringLiteral("hidden.kvdata"));
    // The declaration becomes readable once the protection is undone, so the check has to cover
    // the unwrapped content and not just the bytes on disk.
    orvia::test::writeFile(hidden, protectDeviceData(inAttribute.toUtf8(), deviceDataFileKey()).value());
    const QString plainDoctype
        = orvia::test::writeText(dir, QStringLiteral("doctype.xml"), QStringLiteral("<!DOCTYPE Pins>") + pinsWithPads(1));

    const QString refusal = QStringLiteral(": The file declares XML entities, which library files do not use.");
    for (const auto &reader : kReaders) {
        SCOPED_TRACE(reader.name);
        for (const QString &path : { attribute, text, smallEntity, parameterEntity, utf16Entity }) {
            SCOPED_TRACE(path.toStdString());
            const KvError error = reader.read(path);
            EXPECT_EQ(error.message(), path + refusal);
            EXPECT_EQ(error.code, kLimitExceededCode);
        }
        // Other readers may reject a Pins document for reasons of their own, so this asks just
        // that the entity refusal is not the cause. The pins reader has to read the file in full.
        EXPECT_FALSE(reader.read(plainDoctype).message().endsWith(refusal));
    }
    EXPECT_EQ(korpa_arch::readHwPins(hidden, false).message(), hidden + refusal);
    EXPECT_TRUE(korpa_arch::readHwPins(plainDoctype, false).isSuccess());
}

// A regular file is read whole in chunks, up to the limit and not a byte past it.
TEST(KvDeviceDbLimits, RegularFileIsReadWholeUpToTheLimit)
{
    QTemporaryDir dir;
    const qint64 limit = 200000;
    const struct
    {
        // 65536 and 65537 lie on either side of a 64 KiB boundary, where a loop over chunks could
        // lose or repeat a byte. 200000 equals the limit and passes; 200001 is the first size
        // refused.
        int size;
        bool fits;
    } cases[] = {
        { 0, true }, { 1, true }, { 65536, true }, { 65537, true }, { 200000, true }, { 200001, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        QByteArray bytes(c.size, '\0');
        // 251 divides no power of two, so data repeated or shifted by such a chunk size no longer
        // matches: at index 65536 the remainder is 25, which gives 'z' and not the 'a' of index 0.
        for (int i = 0; i < c.size; ++i)
            bytes[i] = char('a' + i % 251);
        const QString path = dir.filePath(QStringLiteral("file%1").arg(c.size));
        orvia::test::writeFile(path, bytes);
        const auto read = readRegularFile(path, limit);
        if (c.fits) {
            EXPECT_EQ(read.value(), bytes);
        } else {
            // The limit is an argument here, so the message names no setting.
            EXPECT_EQ(read.message(), path + QStringLiteral(": The file is larger than 200000 bytes."));
            EXPECT_EQ(read.code, kLimitExceededCode);
        }
    }
}
