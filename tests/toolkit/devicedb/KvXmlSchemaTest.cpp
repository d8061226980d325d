/*
 * Validates small documents, and a whole example device library, against XML schemas and compares
 * the verdicts and the exact message texts. Schemas come either from files in a temporary folder,
 * which tests rewrite between validations, or from ":/dtd/" resources, which schema objects share.
 * The tests therefore compare a reused schema with a freshly compiled one, in sequence and from
 * several threads, and check that an edit to a schema or document changes the verdict. The message
 * handler, the boolean parser, the parse exception and the schema registry are checked on their
 * own.
 */
#include "toolkit/devicedb/KvXmlSchema.h"

#include "KvDeviceDbTestSupport.h"
#include "base/KvVersion.h"
#include "toolkit/devicedb/KvDeviceDataFile.h"
#include "toolkit/devicedb/KvDeviceDbResources.h"
#include "toolkit/devicedb/KvXmlMessageHandler.h"
#include "toolkit/devicedb/KvXmlParseException.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/devicedb/KvXmlUtils.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSourceLocation>
#include <QUrl>
#include <QXmlStreamReader>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::xml_utils;

namespace {

// One element Root with a required attribute code made of digits. In a raw string the backslash is
// kept, so the schema file holds the two characters "\$"; tests that replace the pattern have to
// search for both.
const char *kSchema = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="Root">
    <xs:complexType>
      <xs:attribute name="code" use="required">
        <xs:simpleType>
          <xs:restriction base="xs:string"><xs:pattern value="[0-9]+\$"/></xs:restriction>
        </xs:simpleType>
      </xs:attribute>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

} // namespace

TEST(KvXmlSchema, ValidatesAndReportsMessages)
{
    QTemporaryDir dir;
    const QString schemaPath = orvia::test::writeText(dir, QStringLiteral("s.xsd"), QString::fromUtf8(kSchema));
    const KvXmlSchema schema(schemaPath);
    ASSERT_TRUE(schema.isValid());

    // A "\$" of the schema text reads as "$".
    const QString good = orvia::test::writeText(dir, QStringLiteral("good.xml"), QStringLiteral("<Root code=\"12\"/>"));
    // "12" passes although it holds no dollar sign, so the "$" is not demanded as a character of
    // the value.
    EXPECT_TRUE(schema.validate(good).isSuccess());

    const QString bad = orvia::test::writeText(dir, QStringLiteral("bad.xml"), QStringLiteral("<Root code=\"x1\"/>"));
    const KvError failure = schema.validate(bad);
    EXPECT_EQ(failure.code, -1);
    // A rejected document gives a fixed heading, a line break and then the validator's own message
    // with its position.
    EXPECT_TRUE(failure.message().startsWith(QStringLiteral("schema validation failed: \nIn file ")))
        << failure.message().toStdString();
    EXPECT_TRUE(failure.message().contains(QStringLiteral("line 1, column")));

    // This file object is never opened: validation must report that under the name it was given,
    // not read an empty document.
    QFile closed(good);
    EXPECT_EQ(schema.validate(closed, QStringLiteral("doc")).message(), QStringLiteral("doc: file is not open"));
    EXPECT_EQ(schema.validate(dir.filePath(QStringLiteral("none.xml"))).message(),
              QStringLiteral("No such file or directory"));

    // The document is good here, so the failure can come only from the schema that does not exist.
    const QString missingSchema = dir.filePath(QStringLiteral("missing.xsd"));
    EXPECT_EQ(validateFileWithSchema(good, missingSchema).message(),
              QStringLiteral("Failed to load XML schema %1").arg(missingSchema));
    // The free function puts the path before the system's error text, while the schema's own
    // validate gives the error text alone.
    EXPECT_EQ(validateFileWithSchema(dir.filePath(QStringLiteral("none.xml")), schemaPath).message(),
              QStringLiteral("%1: No such file or directory").arg(dir.filePath(QStringLiteral("none.xml"))));
    QFile open(good);
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));
    EXPECT_TRUE(validateWithSchema(open, schemaPath).isSuccess());
}

// Every way into a validation names the document's own file in its messages (a relative name as the file it names
// from the current folder), and the messages are plain text, without the markup of the validator's descriptions.
// Compiling and using a schema loads none of the system's network bearer plugins, which need D-Bus and its threads.
TEST(KvXmlSchema, ValidationLoadsNoNetworkPlugin)
{
    QTemporaryDir dir;
    const KvXmlSchema schema(orvia::test::writeText(dir, QStringLiteral("s.xsd"), QString::fromUtf8(kSchema)));
    ASSERT_TRUE(schema.isValid());
    // One real validation has to run before the mappings are read, as a plugin could be loaded on
    // use and not only on compiling.
    EXPECT_TRUE(
        schema.validate(orvia::test::writeText(dir, QStringLiteral("a.xml"), QStringLiteral("<Root code=\"7\"/>")))
            .isSuccess());

    // On Linux this lists the files mapped into the process, shared libraries included. It covers
    // the whole process, so a plugin loaded by an earlier test in the same run would show up here
    // too.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the process's mappings cannot be read here";
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("/bearer/"));
    EXPECT_FALSE(mapped.contains("libQt5DBus"));
}

TEST(KvXmlSchema, MessagesNameTheFileInPlainText)
{
    QTemporaryDir dir;
    const QString schemaPath = orvia::test::writeText(dir, QStringLiteral("s.xsd"), QString::fromUtf8(kSchema));
    // The space in the name shows that messages keep it readable in the file's URL.
    const QString bad
        = orvia::test::writeText(dir, QStringLiteral("bad doc.xml"), QStringLiteral("<Root code=\"x1\"/>"));
    const QString absent = orvia::test::writeText(dir, QStringLiteral("absent.xml"), QStringLiteral("<Root/>"));
    // The current folder belongs to the whole process, so it is restored at the end. The checks in
    // between are EXPECTs, which do not leave the test early, so a failed comparison still reaches
    // that line.
    const QString previousCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // Column 17 is the end of the 17 characters of bad's only tag. The two full stops at the end
    // are part of the expected message.
    const char *pattern = "line 1, column 17: Content of attribute code does not match its type definition: String "
                          "content does not match pattern facet..";
    // Column 7 is likewise the end of "<Root/>".
    const char *missing = "line 1, column 7: Element Root is missing required attribute code.";
    const struct
    {
        const char *name;
        // Stored as a call, so that each validation runs in the loop under its own trace and after
        // the current folder has been set.
        std::function<KvError()> validate;
        QString file;
        const char *message;
    } cases[] = {
        { "by path", [&] { return KvXmlSchema(schemaPath).validate(bad); }, bad, pattern },
        { "by relative path", [&] { return KvXmlSchema(schemaPath).validate(QStringLiteral("bad doc.xml")); }, bad,
          pattern },
        { "open device and its name",
          [&] {
              // The device is opened here and its name passed separately; the message has to use
              // that name.
              QFile file(absent);
              file.open(QIODevice::ReadOnly);
              return KvXmlSchema(schemaPath).validate(file, absent);
          },
          absent, missing },
        { "open file",
          [&] {
              // No name is passed along, so the one in the message has to come from the file
              // object itself.
              QFile file(bad);
              file.open(QIODevice::ReadOnly);
              return validateWithSchema(file, schemaPath);
          },
          bad, pattern },
        { "file by path", [&] { return validateFileWithSchema(absent, schemaPath); }, absent, missing },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const KvError result = c.validate();
        // Both texts go into one arg call, which fills the markers in a single pass; a percent
        // sign in the first cannot catch the second.
        EXPECT_EQ(result.message(),
                  QStringLiteral("schema validation failed: \nIn file %1, %2")
                      .arg(QUrl::fromLocalFile(c.file).toString(), QString::fromUtf8(c.message)));
    }
    QDir::setCurrent(previousCurrent);
}

namespace {

// Opens handleMessage to the test, so descriptions can be fed in without running a validator.
class DescriptionHandler : public KvXmlMessageHandler
{
public:
    using KvXmlMessageHandler::handleMessage;
};

} // namespace

// The validator's XHTML descriptions become their plain text, entities read; other descriptions stay as they are.
TEST(KvXmlMessageHandler, DescriptionsArePlainText)
{
    // Tags vanish while the spaces around them stay, and named, decimal and hexadecimal entities
    // are read: "&#65;&#x42;" gives "AB". A text without markup keeps its "<" and "&". The last
    // case begins like markup but does not close its elements, so it is kept whole, with "&amp;"
    // unread.
    const struct
    {
        const char *description;
        const char *message;
    } cases[] = {
        { "<html xmlns='http://www.w3.org/1999/xhtml/'><body><p>Element <span class='XQuery-keyword'>Root</span> is "
          "missing.</p></body></html>",
          "Element Root is missing." },
        { "<html xmlns='http://www.w3.org/1999/xhtml/'><body><p>Value <span>a&lt;b &amp;&gt; &quot;c&quot;</span> "
          "&#65;&#x42;&apos;</p></body></html>",
          "Value a<b &> \"c\" AB'" },
        { "plain a < b & c", "plain a < b & c" },
        { "<html><p>not closed &amp;", "<html><p>not closed &amp;" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        DescriptionHandler handler;
        handler.handleMessage(QtWarningMsg, QString::fromUtf8(c.description), QUrl(),
                              QSourceLocation(QUrl::fromLocalFile(QStringLiteral("/d/f.xml")), 2, 9));
        // The file, line and column come from the source location; the handler gets an empty URL
        // as identifier and the message does not show it.
        EXPECT_EQ(handler.result().message(),
                  QStringLiteral("In file file:///d/f.xml, line 2, column 9: ") + QString::fromUtf8(c.message));
    }
}

TEST(KvXmlSchema, ParseXmlBoolAndParseException)
{
    // "true" is accepted in upper or mixed case, and "1" only as that single character: "01" is
    // false. Other texts, the empty one included, give false without an error.
    const struct
    {
        const char *text;
        bool value;
    } cases[] = { { "TRUE", true }, { "True", true }, { "1", true }, { "01", false },
                  { "yes", false }, { "on", false },  { "", false } };
    for (const auto &c : cases)
        EXPECT_EQ(parseXmlBool(QString::fromUtf8(c.text)), c.value) << c.text;

    EXPECT_STREQ(KvXmlParseException(QStringLiteral("f.xml"), 3, 7, QStringLiteral("bad")).what(), "f.xml(3,7): bad");
    QBuffer buffer;
    // The data is set before opening, as QBuffer refuses setData while it is open.
    buffer.setData("<a>\n<b/></a>");
    // A buffer has no file name, so the exception takes the device's object name for its message.
    buffer.setObjectName(QStringLiteral("buffer"));
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    reader.readNextStartElement();
    reader.readNextStartElement();
    EXPECT_STREQ(KvXmlParseException(reader, QStringLiteral("oops")).what(), "buffer(2,4): oops");
}

TEST(KvXmlSchemaRegistry, RegistersPersonalitySchemaForPositiveMajor)
{
    const QString personality = KvXmlSchemaRegistry::xsdNamespace(QStringLiteral("kvhwpersonality_v1"));
    // Major version 1 is what makes the registry know the personality schema; the registry with
    // major 0 below gives null for the same namespace.
    KvXmlSchemaRegistry registry(KvVersion { 1, 0, -1, -1 });
    const KvXmlSchema *first = registry.schemaFor(personality);
    ASSERT_NE(first, nullptr);
    // The second request has to return the same object, so callers can compare or keep the pointer
    // while the registry lives.
    EXPECT_EQ(first, registry.schemaFor(personality));
    EXPECT_EQ(registry.schemaFor(QStringLiteral("urn:unknown")), nullptr);
    // Asked again because a namespace that was missed once has to stay a miss and not turn into an
    // entry.
    EXPECT_EQ(registry.schemaFor(QStringLiteral("urn:unknown")), nullptr);

    KvXmlSchemaRegistry none(KvVersion { 0, 5, -1, -1 });
    EXPECT_EQ(none.schemaFor(personality), nullptr);
}

// Every file of the example library validates against the schema of its format; the protected file does so
// once decoded.
TEST(KvXmlSchema, ExampleLibraryValidates)
{
    // The ":/dtd/" schemas are read through Qt's resource system, so this call comes before the
    // first of them is opened.
    devicedb::initDeviceDbResources();
    const struct
    {
        // Looked for anywhere in the path, as "/connectivity/" needs, and the first entry that
        // matches decides. The slashes keep device folders apart: "tvk5/studio/view.xml" does not
        // match a path with "tvk52/studio/view.xml". Case counts as well.
        const char *suffix;
        const char *schema;
    } formats[] = {
        { "tvk5/studio/view.xml", "kvstudiokorpaviewarch_v1.xsd" },
        { "tvk5/studio/woundings.xml", "kvchipresourcewoundings.xsd" },
        { "tvk52/wexel/view.xml", "kvwexelviewdie_v1.xsd" },
        { "tvk52/studio/view.xml", "kvstudiokorpaviewdie_v1.xsd" },
        { "tvk53/wexel/view.xml", "kvwexelviewdie_v1.xsd" },
        { "tvk53/studio/view.xml", "kvstudiokorpaviewdie_v1.xsd" },
        { "tvk52/studio/modules/mod20.xml", "kvmodulepackage_v1.xsd" },
        { "wexel/pins.kvdata", "kvdatapins_v1.xsd" },
        { "wexel/clocks.kvdata", "kvdataclocks_v1.xsd" },
        { "wexel/interrupts.kvdata", "kvdatainterrupts_v1.xsd" },
        { "wexel/amuxbus.kvdata", "kvdataamuxbus_v1.xsd" },
        { "wexel/dsis.kvdata", "kvdatadsis_v1.xsd" },
        { "wexel/triggers.kvdata", "kvdatatriggers_v1.xsd" },
        { "wexel/ipblocks.kvdata", "kvdataipblocks_v1.xsd" },
        { "/connectivity/", "kvipconnectivity_v1.xsd" },
        { "QFN/studio/view.xml", "kvdatawoundings_v1.xsd" },
        { "MOD20/studio/view.xml", "kvdatawoundings_v1.xsd" },
        { "BGA/studio/view.xml", "kvdatawoundings_v1.xsd" },
        { "LBWA1UZ1GC/studio/view.xml", "kvdatawoundings_v1.xsd" },
        { "tvk52/studio/modules/lbwa1uz1gc.xml", "kvmodulepackage_v1.xsd" },
    };
    int checked = 0;
    QDirIterator files(orvia::test::exampleDevicesPath(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // These files have no entry in the table and would stop the test at the check for a schema
        // name, so they are passed over and not counted.
        if (path.endsWith(QStringLiteral("info.xml")) || path.endsWith(QStringLiteral("base/view.xml"))
            || path.contains(QStringLiteral("/studio/schematics/")))
            continue;
        const char *schemaName = nullptr;
        for (const auto &format : formats) {
            if (path.contains(QString::fromUtf8(format.suffix))) {
                schemaName = format.schema;
                break;
            }
        }
        SCOPED_TRACE(path.toStdString());
        // A file of a new kind ends the test here until the table names its schema.
        ASSERT_NE(schemaName, nullptr);
        const KvXmlSchema schema(QStringLiteral(":/dtd/") + QString::fromUtf8(schemaName));
        ASSERT_TRUE(schema.isValid());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The content goes through the loader and not straight from the file, since a protected
        // file is XML only after decoding. The buffer is then validated under the file's path, so
        // a failure still names the real file.
        const auto content = devicedb::loadDeviceDataFile(file);
        ASSERT_TRUE(content.isSuccess());
        QBuffer buffer;
        buffer.setData(content.value());
        buffer.open(QIODevice::ReadOnly);
        const KvError result = schema.validate(buffer, path);
        // The connectivity schema lists registers of switches only; the reader also takes a block's own
        // route-enable registers, which the example's IO block uses, so that file is the schema's one exception.
        if (path.endsWith(QStringLiteral("connectivity/ioss.xml"))) {
            EXPECT_TRUE(result.isFailure());
            // Checks the reason as well as the failure, so an unrelated error in this file does
            // not pass for the expected one.
            EXPECT_TRUE(result.message().contains(QStringLiteral("Register"))) << result.message().toStdString();
            ++checked;
            continue;
        }
        EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
        ++checked;
    }
    // Guards against a loop that found few files or none and so passed without checking. The
    // exception above counts too; adding a file to the library or removing one means changing this
    // number.
    EXPECT_EQ(checked, 30);
}

namespace {

const char *kInterruptsSchema = ":/dtd/kvdatainterrupts_v1.xsd";

// Leaves the start tag of InterruptLayout open, so the body begins with the remaining attributes
// and has to close the tag itself. A body that starts with ">" therefore makes a document without
// xml_version.
QString interruptsDocument(const char *body)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<InterruptLayout "
                          "xmlns=\"urn:orvia:config-toolkit:schemas:kvdatainterrupts_v1\" %1")
        .arg(QString::fromUtf8(body));
}

// Documents that pass and fail in different ways, each with the outcome a freshly compiled schema gives.
struct SchemaCase
{
    // Used both as the trace label and as the document name given to the validation.
    const char *name;
    QString text;
};

// The valid document has to stay first: the tests below take index 0 as the one that passes and
// expect each later one to fail. The last has no text at all, not even a root.
std::vector<SchemaCase> interruptsCases()
{
    return {
        { "good", interruptsDocument("xml_version=\"1\"><Interrupt number=\"0\" deep_sleep=\"true\" block=\"ioss\" "
                                     "inst=\"0\" signal=\"s\" wire=\"0\"/></InterruptLayout>") },
        { "missing-attribute", interruptsDocument("><Interrupt number=\"0\" deep_sleep=\"true\" block=\"ioss\" "
                                                  "inst=\"0\" signal=\"s\" wire=\"0\"/></InterruptLayout>") },
        { "bad-number", interruptsDocument("xml_version=\"1\"><Interrupt number=\"x\" deep_sleep=\"true\" "
                                           "block=\"ioss\" inst=\"0\" signal=\"s\" wire=\"0\"/></InterruptLayout>") },
        { "unknown-element", interruptsDocument("xml_version=\"1\"><Other/></InterruptLayout>") },
        { "no-lines", interruptsDocument("xml_version=\"1\"></InterruptLayout>") },
        { "not-well-formed", interruptsDocument("xml_version=\"1\"><Interrupt") },
        { "empty", QString() },
    };
}

// Validates a text from memory. Results of the same case can be compared word for word only when
// they were made with the same name, as a message may contain it.
KvError validateText(const KvXmlSchema &schema, const QString &text, const QString &name)
{
    QBuffer buffer;
    buffer.setData(text.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    return schema.validate(buffer, name);
}

// The schema resource copied to a file, which is compiled anew for every schema object.
QString schemaCopy(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("interrupts.xsd"));
    // QFile::copy does not overwrite an existing file, so an earlier copy has to go first.
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(QString::fromUtf8(kInterruptsSchema), path));
    return path;
}

} // namespace

// A resource schema is compiled once and serves every later schema object of it: each validation, in any order
// and however often, gives the outcome and messages of a schema compiled for that validation alone.
TEST(KvXmlSchema, SharedResourceSchemaValidatesAsAFreshOne)
{
    devicedb::initDeviceDbResources();
    QTemporaryDir dir;
    const QString copy = schemaCopy(dir);
    const std::vector<SchemaCase> cases = interruptsCases();
    // The reference results: a new schema object is built from the file copy for each case, so no
    // case can be affected by the one before it.
    std::vector<KvError> fresh;
    for (const SchemaCase &c : cases)
        fresh.push_back(validateText(KvXmlSchema(copy), c.text, QString::fromUtf8(c.name)));
    // Without this, two schemas that both reject everything would agree and the comparison would
    // prove nothing.
    EXPECT_TRUE(fresh.front().isSuccess()) << fresh.front().message().toStdString();

    for (int round = 0; round < 3; ++round) {
        // With seven cases, round 1 runs 2 to 6 and then 0 and 1, and round 2 starts at 4. A valid
        // document is thus also validated after failed ones.
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // Every round starts with another case, so each case follows a different one.
            const std::size_t k = (i + std::size_t(round) * 2) % cases.size();
            SCOPED_TRACE(std::string(cases[k].name) + " round " + std::to_string(round));
            // A new object for the same resource path each time, which is how later users come to
            // the shared compiled schema.
            const KvXmlSchema shared(QString::fromUtf8(kInterruptsSchema));
            ASSERT_TRUE(shared.isValid());
            const KvError result = validateText(shared, cases[k].text, QString::fromUtf8(cases[k].name));
            EXPECT_EQ(result.code, fresh[k].code);
            EXPECT_EQ(result.message(), fresh[k].message());
            // Index 0 is the valid document. For the others the heading shows that the document
            // was judged, and not that the schema failed to load.
            if (k > 0) {
                EXPECT_TRUE(result.isFailure());
                EXPECT_TRUE(result.message().startsWith(QStringLiteral("schema validation failed: \n")));
            }
        }
    }
}

// Threads that validate against the same resource schema at once each get their own documents' outcomes.
TEST(KvXmlSchema, SharedResourceSchemaServesThreadsAtOnce)
{
    devicedb::initDeviceDbResources();
    const std::vector<SchemaCase> cases = interruptsCases();
    // Worked out on this thread before the others start, and only read by them afterwards, so it
    // needs no lock.
    std::vector<KvError> expected;
    for (const SchemaCase &c : cases)
        expected.push_back(validateText(KvXmlSchema(QString::fromUtf8(kInterruptsSchema)), c.text,
                                        QString::fromUtf8(c.name)));

    // One counter for each thread, and its size sets the number of threads. Each thread writes
    // only its own element and the vector is not resized, so the counters need no lock either.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        // t is copied because the loop changes it while the thread runs. The rest is taken by
        // reference and outlives the threads, which are joined before the test ends.
        threads.emplace_back([&, t] {
            for (int n = 0; n < 12; ++n) {
                // Threads start at different cases, so different documents meet at the same time.
                // Twelve steps over seven cases take each thread through all of them: thread 3
                // reaches case 0 at n = 4.
                const std::size_t k = (t + std::size_t(n)) % cases.size();
                const KvXmlSchema schema(QString::fromUtf8(kInterruptsSchema));
                const KvError result = validateText(schema, cases[k].text, QString::fromUtf8(cases[k].name));
                if (result.code != expected[k].code || result.message() != expected[k].message())
                    ++mismatches[t];
            }
        });
    }
    // The counters may be read only after all threads have ended.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(mismatches.size(), 0));
}

// A schema file on disk may change while the program runs: each schema object reads it as it is then.
TEST(KvXmlSchema, SchemaFileIsReadAnewForEachSchema)
{
    QTemporaryDir dir;
    const QString schemaPath = orvia::test::writeText(dir, QStringLiteral("s.xsd"), QString::fromUtf8(kSchema));
    const QString document = orvia::test::writeText(dir, QStringLiteral("doc.xml"), QStringLiteral("<Root code=\"x\"/>"));
    // "x" is no digit, so the first schema rejects the document.
    EXPECT_TRUE(KvXmlSchema(schemaPath).validate(document).isFailure());

    QString relaxed = QString::fromUtf8(kSchema);
    // The doubled backslash is C++ escaping; the text searched for is the pattern with a single
    // one. If it did not match, the schema would stay strict and the last check would fail.
    relaxed.replace(QStringLiteral("[0-9]+\\$"), QStringLiteral("[0-9a-z]+\\$"));
    // Same path, new content: a schema object that reused what was compiled for this path would
    // still reject "x".
    orvia::test::writeText(dir, QStringLiteral("s.xsd"), relaxed);
    const KvError result = KvXmlSchema(schemaPath).validate(document);
    EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
}

// A document accepted once is not taken for valid after it changed, nor against a changed schema: each gets the
// verdict and messages of a validation of its own.
TEST(KvXmlSchema, AcceptedDocumentIsValidatedAgainAfterAnEdit)
{
    QTemporaryDir dir;
    // Starts with the wider pattern, so that "x" is accepted before anything is edited.
    QString relaxed = QString::fromUtf8(kSchema);
    relaxed.replace(QStringLiteral("[0-9]+\\$"), QStringLiteral("[0-9a-z]+\\$"));
    const QString schemaPath = orvia::test::writeText(dir, QStringLiteral("s.xsd"), relaxed);
    const QString document
        = orvia::test::writeText(dir, QStringLiteral("doc.xml"), QStringLiteral("<Root code=\"x\"/>"));
    ASSERT_TRUE(KvXmlSchema(schemaPath).validate(document).isSuccess());
    // The second run lets a verdict remembered from the first, if there is one, be used before the
    // schema changes.
    ASSERT_TRUE(KvXmlSchema(schemaPath).validate(document).isSuccess());

    orvia::test::writeText(dir, QStringLiteral("s.xsd"), QString::fromUtf8(kSchema));
    // Only the schema has changed. The heading checked below shows a real verdict on the document,
    // not a schema that could not be loaded.
    const KvError strict = KvXmlSchema(schemaPath).validate(document);
    EXPECT_TRUE(strict.message().startsWith(QStringLiteral("schema validation failed: \nIn file ")))
        << strict.message().toStdString();

    // The wide schema is put back first, so the next failure comes from the document alone. "X" is
    // outside [0-9a-z] and as long as "x", so the file's size does not give the change away.
    orvia::test::writeText(dir, QStringLiteral("s.xsd"), relaxed);
    orvia::test::writeText(dir, QStringLiteral("doc.xml"), QStringLiteral("<Root code=\"X\"/>"));
    const KvError edited = KvXmlSchema(schemaPath).validate(document);
    EXPECT_TRUE(edited.message().startsWith(QStringLiteral("schema validation failed: \nIn file ")))
        << edited.message().toStdString();
}

// A document that names a schema of its own is validated every time, as that schema may have changed: here the
// root's child comes from another namespace and is checked strictly against the schema the document names.
TEST(KvXmlSchema, SchemasTheDocumentNamesAreReadEveryTime)
{
    QTemporaryDir dir;
    // Root takes one element of another namespace. Strict processing requires a declaration for
    // it, which this schema does not have.
    const QString schemaPath = orvia::test::writeText(
        dir, QStringLiteral("s.xsd"),
        QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"Root\">"
                       "<xs:complexType><xs:sequence><xs:any namespace=\"##other\" processContents=\"strict\"/>"
                       "</xs:sequence></xs:complexType></xs:element></xs:schema>"));
    // The schema of the other namespace: its element Item with the attribute code of kSchema, digits only (the
    // validator reads this file as it stands, so "\$" would stay two characters).
    QString other = QString::fromUtf8(kSchema);
    other.replace(QStringLiteral("[0-9]+\\$"), QStringLiteral("[0-9]+"));
    // The target namespace puts Item into "urn:other", where the document's child element lives.
    other.replace(QStringLiteral("<xs:schema "),
                  QStringLiteral("<xs:schema targetNamespace=\"urn:other\" elementFormDefault=\"qualified\" "));
    other.replace(QStringLiteral("\"Root\""), QStringLiteral("\"Item\""));
    orvia::test::writeText(dir, QStringLiteral("other.xsd"), other);
    // The location hint is a relative name, so other.xsd has to lie in the same folder as the
    // document.
    const QString document = orvia::test::writeText(
        dir, QStringLiteral("doc.xml"),
        QStringLiteral("<Root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xsi:schemaLocation=\"urn:other other.xsd\"><Item xmlns=\"urn:other\" code=\"12\"/></Root>"));
    const KvError accepted = KvXmlSchema(schemaPath).validate(document);
    // Acceptance shows that the named schema was found and used, since strict checking fails
    // without a declaration of Item.
    ASSERT_TRUE(accepted.isSuccess()) << accepted.message().toStdString();

    // Now letters are required and "12" fails. The document and s.xsd keep their bytes, so only
    // reading other.xsd again can change the verdict.
    other.replace(QStringLiteral("[0-9]+"), QStringLiteral("[a-z]+"));
    orvia::test::writeText(dir, QStringLiteral("other.xsd"), other);
    EXPECT_TRUE(KvXmlSchema(schemaPath).validate(document).isFailure());
}
