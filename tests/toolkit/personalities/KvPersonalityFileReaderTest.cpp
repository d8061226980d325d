/*
 * Exercises the reading of personality templates from disk, from schema validation through the
 * expansion of repeated elements to the finished record. Small helpers build a template as text,
 * the test writes it into a temporary directory, and readPersonalityFile returns an error paired
 * with a record that is null on failure. One group of tests pins exact error messages, another the
 * limits on repeat counts, elements and text bytes, and the last the contents of records read from
 * data and example files. The limits come from the application's settings store, which outlives a
 * single test, so tests that write a key there also remove it.
 */
#include "toolkit/personalities/KvPersonalityFileReader.h"

#include "base/KvSettingsStore.h"
#include "tests/common/KvWarningCapture.h"
#include "tests/toolkit/personalities/KvContentTestSupport.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/devicedb/KvXmlSchema.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamConstraintTemplateChoice.h"
#include "toolkit/personalities/KvParamConstraintTemplateRange.h"
#include "toolkit/personalities/KvParamTemplateBlock.h"
#include "toolkit/personalities/KvParamTemplateChoice.h"
#include "toolkit/personalities/KvParamTemplateCustom.h"
#include "toolkit/personalities/KvParamTemplateDoc.h"
#include "toolkit/personalities/KvParamTemplateMux.h"
#include "toolkit/personalities/KvParamTemplateRange.h"
#include "toolkit/personalities/KvParamTemplateSignal.h"
#include "toolkit/personalities/KvPersonalityResources.h"

#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::xml_utils;

namespace {

// Collects the example files matching one wildcard, subfolders included. A wrong folder or an
// unmatched filter gives an empty list rather than an error, so callers check the size before they
// loop over the result.
QStringList exampleFiles(const QString &filter)
{
    QStringList files;
    QDirIterator it(orvia::test::examplePersonalitiesPath(QString()), { filter }, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // QDirIterator promises no particular order. Sorting keeps the runs comparable and gives
    // files.front() the same meaning each time.
    files.sort();
    return files;
}

// Returns the namespace declared without a prefix on the root element. A root with just a prefixed
// declaration, or a file that cannot be read, gives a null string, for which a schema lookup
// should find nothing.
QString defaultNamespaceOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&file);
    reader.readNextStartElement();
    // Parsing has stopped at the root's start tag, so these are the declarations made on the root
    // itself. The text is copied with toString() because the reader that owns it ends with this
    // function.
    for (const auto &declaration : reader.namespaceDeclarations()) {
        if (declaration.prefix().isEmpty())
            return declaration.namespaceUri().toString();
    }
    return QString();
}

} // namespace

TEST(KvPersonalitySchemas, ExampleTemplatesValidateAgainstTheRegisteredSchema)
{
    personalities::initPersonalityResources();
    KvXmlSchemaRegistry registry(KvVersion(1, 0));
    const QStringList files = exampleFiles(QStringLiteral("*.kvpersonality"));
    // Without a minimum size an empty list would skip the loop and pass without validating
    // anything. The front() call after the loop also needs at least one file.
    ASSERT_GE(files.size(), 3);
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        const KvXmlSchema *schema = registry.schemaFor(defaultNamespaceOf(path));
        // This and the next check are assertions, not expectations, because validate() is then
        // called through the pointer. A failure ends the test at the file named by the trace.
        ASSERT_NE(schema, nullptr);
        ASSERT_TRUE(schema->isValid());
        const KvError result = schema->validate(path);
        EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
    }
    EXPECT_TRUE(defaultNamespaceOf(files.front()).endsWith(QStringLiteral("/xsd/kvhwpersonality_v1")));
}

TEST(KvPersonalitySchemas, ExampleMigrationsValidate)
{
    personalities::initPersonalityResources();
    // The schema is opened from a Qt resource path, so the resources have to be initialised before
    // this object is built.
    const KvXmlSchema schema(QStringLiteral(":/dtd/kvmigration_v1.xsd"));
    ASSERT_TRUE(schema.isValid());
    const QStringList files = exampleFiles(QStringLiteral("*.kvmigration"));
    // Guards against a pass with no migration file found, in which case the loop below would check
    // nothing.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        const KvError result = schema.validate(path);
        EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
    }
}

namespace {

using namespace orvia::config_toolkit::personalities;
using orvia::config_toolkit::validation::KvConstraintTemplate;
using orvia::config_toolkit::validation::KvParamConstraintTemplateChoice;
using orvia::config_toolkit::validation::KvParamConstraintTemplateRange;

// An environment whose only service is the schema registry, as the reader needs.
struct ReaderEnvironment
{
    // The environment points at the registry held in the same object, so the pair has to stay
    // together: a copy of this struct would still point at the registry of its source. The
    // registry is declared first and is therefore destroyed last, after the environment that
    // refers to it.
    ReaderEnvironment() { environment.schemaRegistry = &registry; }
    KvXmlSchemaRegistry registry { KvVersion(1, 0) };
    KvBackendEnvironment environment;
};

QString personalityNamespace()
{
    return KvXmlSchemaRegistry::xsdNamespace(QStringLiteral("kvhwpersonality_v1"));
}

// A minimal valid template around the given children of Parameters, with extra root attributes and elements.
QString templateText(const QString &parameters, const QString &rootAttributes = QString(),
                     const QString &beforeDependencies = QString(),
                     const QString &ipBlock = QStringLiteral("<IpBlock name=\"a\"/>"))
{
    // The five values go in through one arg() call, which substitutes them in a single pass, so a
    // percent sign inside an inserted text is not taken for a placeholder. Tests alter the result
    // by replacing exact fragments such as name="T", version="1.0", <ExposedMembers/> and
    // <ConfigFirmware/>. Rewording one of these here would make such a replace() do nothing, and
    // the test would then read an unaltered template.
    return QStringLiteral("<Personality xmlns=\"%1\" id=\"t\" name=\"T\" path=\"p\" version=\"1.0\" %2>%3"
                          "<Dependencies>%4<Resource name=\"r\"/></Dependencies><ExposedMembers/>"
                          "<Parameters>%5</Parameters><ConfigFirmware/></Personality>")
        .arg(personalityNamespace(), rootAttributes, beforeDependencies, ipBlock, parameters);
}

// Counts as one element in the expansion totals expected below. Its id "b" is also what the
// fix-its and exposed members in those templates refer to, and it holds no index, so copies of it
// have equal ids.
const QString boolParam = QStringLiteral(
    "<ParamBool id=\"b\" name=\"B\" group=\"g\" desc=\"d\" default=\"false\" visible=\"true\" editable=\"true\"/>");

// Casts a parameter template to the class a test expects. A mismatch throws, which GoogleTest
// reports as a failure of that test, instead of going on with a null pointer. The item must not be
// null, since the error text reads its id, and the reference is valid as long as the record that
// owns the item.
template<typename T> const T &as(const std::unique_ptr<KvParamTemplate> &item)
{
    const auto *typed = dynamic_cast<const T *>(item.get());
    if (!typed)
        throw std::runtime_error("unexpected template class for " + item->id().toStdString());
    return *typed;
}

// Keeps the record's order and its duplicates, so a comparison checks the sequence of expanded
// copies and not just which ids exist.
QStringList idsOf(const KvPersonalityTemplateInfo &info)
{
    QStringList ids;
    for (const auto &param : info.paramTemplates())
        ids << param->id();
    return ids;
}

} // namespace

// Each row breaks one thing and pins the full text of the resulting message. The rows for
// out-of-range numbers get past the schema and fail in the reader's own conversion. The two count
// rows exceed the default repeat cap of 4096, with 5000 and 100000, and the entity rows are
// refused whether the reference stands in an attribute or in element text.
TEST(KvPersonalityFileReader, FailsWithEachMessage)
{
    // Made of digits alone, so it looks like a valid number, but it is above 2147483647, the
    // largest 32-bit signed integer. That makes it suitable for testing range failures apart from
    // syntax failures such as "1.x".
    const QString oversized = QStringLiteral("99999999999");
    const struct
    {
        const char *label;
        QString text;
        QString message; // %1 is the file's absolute path
    } cases[] = {
        { "root in another letter case", QStringLiteral("<personality xmlns=\"%1\"/>").arg(personalityNamespace()),
          QStringLiteral("Expected 'Personality' element") },
        { "empty file", QString(), QStringLiteral("Expected 'Personality' element") },
        { "namespace only with a prefix", QStringLiteral("<k:Personality xmlns:k=\"%1\"/>").arg(personalityNamespace()),
          QStringLiteral("Could not find schema to validate %1 against. Check the xmlns version against the "
                         "../personalities/version.xml file contents.") },
        { "unknown namespace", QStringLiteral("<Personality xmlns=\"urn:other\"/>"),
          QStringLiteral("Could not find schema to validate %1 against. Check the xmlns version against the "
                         "../personalities/version.xml file contents.") },
        { "version not parsable", templateText(boolParam).replace("version=\"1.0\"", "version=\"1.x\""),
          QStringLiteral("Invalid version number: 1.x") },
        { "library requirement out of range",
          templateText(boolParam, QString(),
                       QStringLiteral("<LibraryRequirement id=\"lib\" min=\"%1\"/>").arg(oversized)),
          QStringLiteral("Invalid version format for LibraryRequirement 'lib': 'Invalid version number: %1'.")
              .arg(oversized) },
        { "IP block parameter out of range",
          templateText(
              boolParam, QString(), QString(),
              QStringLiteral("<IpBlock name=\"a,b\"><Param name=\"N\" value=\"%1\"/></IpBlock>").arg(oversized)),
          QStringLiteral("IP block 'a,b' parameter 'N' is not an integer") },
        { "repeat count above the cap",
          templateText(QStringLiteral("<Repeat count=\"5000\">%1</Repeat>").arg(boolParam)),
          QStringLiteral("The Repeat element repeats 5000 times, more than the 4096 allowed (the setting "
                         "\"Personalities/maxRepeatCount\").") },
        { "arm count above the cap",
          templateText(QStringLiteral("<ParamMux id=\"m\" name=\"M\" group=\"g\"><Common port=\"c\"/>"
                                      "<Arm name=\"a\" desc=\"\" visible=\"true\" canBeEmpty=\"true\" "
                                      "repeatCount=\"100000\"/></ParamMux>")),
          QStringLiteral("The Arm element repeats 100000 times, more than the 4096 allowed (the setting "
                         "\"Personalities/maxRepeatCount\").") },
        { "entity referenced in an attribute",
          QStringLiteral("<!DOCTYPE Personality [<!ENTITY x \"xxxxxxxx\">]>")
              + templateText(boolParam).replace("name=\"T\"", "name=\"&x;&x;\""),
          QStringLiteral("%1: The file declares XML entities, which this file type does not use.") },
        { "entity referenced in element text",
          QStringLiteral("<!DOCTYPE Personality [<!ENTITY x \"xxxxxxxx\">]>")
              + templateText(boolParam).replace("<ConfigFirmware/>", "<ConfigFirmware>&x;</ConfigFirmware>"),
          QStringLiteral("%1: The file declares XML entities, which this file type does not use.") },
    };
    ReaderEnvironment env;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh directory for each row lets them all use the same file name. It is deleted at
        // the end of the iteration, so the read and the checks have to happen inside the loop
        // body.
        QTemporaryDir dir;
        const QString path = orvia::test::writeText(dir, QStringLiteral("t.kvpersonality"), c.text);
        const auto [error, record] = readPersonalityFile(QFileInfo(path), env.environment);
        EXPECT_EQ(record, nullptr);
        EXPECT_EQ(error.code, -1);
        // Uses replace() rather than arg() because several messages hold no placeholder: replace()
        // leaves those as they are, while arg() would print a warning. The copy is needed because
        // the table is const.
        EXPECT_EQ(error.message(),
                  QString(c.message).replace(QStringLiteral("%1"), QFileInfo(path).absoluteFilePath()));
    }
}

// These templates fail in schema validation, so the reader's own messages must not appear. In the
// last row the cut at 200 characters leaves the root's start tag whole, which lets the namespace
// still select a schema, but drops the closing tags.
TEST(KvPersonalityFileReader, SchemaRejectsBeforeReading)
{
    const struct
    {
        const char *label;
        QString text;
    } cases[] = {
        { "missing required attribute", templateText(boolParam).replace(" name=\"T\"", "") },
        { "unknown severity",
          templateText(boolParam).replace(
              "<ConfigFirmware/>",
              "<DRCs><DRC type=\"FATAL\" text=\"t\" condition=\"true\"/></DRCs><ConfigFirmware/>") },
        { "parameter id pattern", templateText(QString(boolParam).replace("id=\"b\"", "id=\"9b\"")) },
        { "repeat inside repeat",
          templateText(QStringLiteral("<Repeat count=\"2\"><Repeat count=\"2\">%1</Repeat></Repeat>").arg(boolParam)) },
        { "not well formed", templateText(boolParam).left(200) },
    };
    ReaderEnvironment env;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = orvia::test::writeText(dir, QStringLiteral("t.kvpersonality"), c.text);
        const auto [error, record] = readPersonalityFile(QFileInfo(path), env.environment);
        EXPECT_EQ(record, nullptr);
        // Just the start is compared, because the rest carries the validator's wording and a line
        // number. The check after it looks for the file as a file URL, unlike the plain absolute
        // path used in the reader's other messages.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("schema validation failed")))
            << error.message().toStdString();
        // The messages name the template's file, in plain text.
        EXPECT_TRUE(
            error.message().contains(QStringLiteral("\nIn file %1, line ").arg(QUrl::fromLocalFile(path).toString())))
            << error.message().toStdString();
        EXPECT_FALSE(error.message().contains(QLatin1Char('<'))) << error.message().toStdString();
    }
    // A path that cannot be opened has its own message. It must not be reported as a missing
    // 'Personality' element, which is the answer for a file that exists but is empty.
    const auto [error, record]
        = readPersonalityFile(QFileInfo(QStringLiteral("/nonexistent/t.kvpersonality")), env.environment);
    EXPECT_EQ(error.message(), QStringLiteral("Could not open file: /nonexistent/t.kvpersonality"));
}

// Shows that the cap is read from the settings and that it is inclusive: with a cap of 2, three
// copies are refused and two are read.
TEST(KvPersonalityFileReader, RepeatCapComesFromTheSettings)
{
    orvia::config_toolkit::openSettingsStore()->setValue(QStringLiteral("Personalities/maxRepeatCount"), 2);
    ReaderEnvironment env;
    QTemporaryDir dir;
    const QString three
        = orvia::test::writeText(dir, QStringLiteral("three.kvpersonality"),
                                 templateText(QStringLiteral("<Repeat count=\"3\">%1</Repeat>").arg(boolParam)));
    const QString two
        = orvia::test::writeText(dir, QStringLiteral("two.kvpersonality"),
                                 templateText(QStringLiteral("<Repeat count=\"2\">%1</Repeat>").arg(boolParam)));
    const auto tooMany = readPersonalityFile(QFileInfo(three), env.environment);
    const auto enough = readPersonalityFile(QFileInfo(two), env.environment);
    // Removed before the checks, since a failing ASSERT_NE returns from the test at once and would
    // leave the cap of 2 in force for later tests. Both reads are already done by then.
    orvia::config_toolkit::openSettingsStore()->remove(QStringLiteral("Personalities/maxRepeatCount"));
    EXPECT_EQ(tooMany.first.message(),
              QStringLiteral("The Repeat element repeats 3 times, more than the 2 allowed (the setting "
                             "\"Personalities/maxRepeatCount\")."));
    ASSERT_NE(enough.second, nullptr);
    // The repeated parameter has no index in its id, so both copies are called "b". The reader
    // keeps them both instead of refusing or merging duplicates.
    EXPECT_EQ(idsOf(*enough.second), QStringList({ "b", "b" }));
}

namespace {

// A template with the given parameters, DRCs and firmware children.
QString templateWith(const QString &parameters, const QString &drcs, const QString &firmware)
{
    // Relies on templateText() writing the empty firmware element exactly as <ConfigFirmware/>.
    // The DRCs element is put in even when the drcs text is empty, so both parts can be left
    // blank.
    return templateText(parameters)
        .replace(QStringLiteral("<ConfigFirmware/>"),
                 QStringLiteral("<DRCs>%1</DRCs><ConfigFirmware>%2</ConfigFirmware>").arg(drcs, firmware));
}

// Joins the copies without a separator, which suits sibling XML elements. A count of zero or less
// gives an empty string.
QString repeated(const QString &text, int times)
{
    QString result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

} // namespace

// The templates are short as text but would expand to between about 100,000 and 16.8 million
// elements. No single count exceeds the repeat cap of 4096, so it is the total over nested and
// neighbouring elements that has to stop them.
TEST(KvPersonalityFileReader, BoundsTheWholeExpansionBeforeBuildingIt)
{
    // Each choice counts as 1 plus its 4096 entries. Inside a Repeat of 4096 that makes 4096 ×
    // 4097 = 16781312.
    const QString choiceWithCountedEntry = QStringLiteral(
        "<ParamChoice id=\"c$idx\" name=\"C\" group=\"g\" desc=\"d\" default=\"a\" visible=\"true\" editable=\"true\">"
        "<Entry name=\"e$idx\" value=\"v$idx\" visible=\"true\" repeatCount=\"4096\"/></ParamChoice>");
    // The expected total shows that the Common port counts too: 1 mux, 1 port and 4096 arms make
    // 4098, and 4096 × 4098 = 16785408.
    const QString muxWithCountedArm = QStringLiteral(
        "<ParamMux id=\"m$idx\" name=\"M\" group=\"g\"><Common port=\"c\"/>"
        "<Arm name=\"a$idx\" desc=\"\" visible=\"true\" canBeEmpty=\"true\" repeatCount=\"4096\"/></ParamMux>");
    const QString signalWithConstraints
        = QStringLiteral("<ParamSignal port=\"p$idx\" name=\"S\" group=\"g\" desc=\"d\" visible=\"true\" "
                         "canBeEmpty=\"true\">%1</ParamSignal>")
              .arg(repeated(QStringLiteral("<Constraint type=\"ACCEPT\" targetLocation=\".*\" valid=\"true\"/>"), 30));
    // The two counts multiply: 4096 structs, each with 4096 members, make 4096 + 16777216
    // elements. With the one parameter read before them, the total is 16781313.
    const QString countedStruct
        = QStringLiteral("<ConfigStruct name=\"s$idx\" type=\"t\" const=\"false\" public=\"false\" include=\"true\" "
                         "repeatCount=\"4096\"><Member name=\"m##\" value=\"0\" count=\"4096\"/></ConfigStruct>");
    // Each DRC brings its 30 fix-its, so the counted DRC makes 4096 × 31 = 126976 elements, and
    // the parameter before it brings the total to 126977.
    const QString drcWithFixIts
        = QStringLiteral("<DRC type=\"ERROR\" text=\"t\" condition=\"true\" repeatCount=\"4096\">%1</DRC>")
              .arg(repeated(QStringLiteral("<FixIt action=\"SET_PARAM\" target=\"b\" value=\"1\" valid=\"true\"/>"),
                            30));
    const struct
    {
        const char *label;
        QString text;
        // The running total once the element that crosses the cap has been added in full. With 25
        // Repeat groups, 24 make 98304 and still fit, and the last brings it to 102400. With eight
        // counted structs the first one already crosses, so the total is that of a single struct.
        // The exposed members reach 102400 without the parameter, which shows that they are
        // counted before it.
        const char *total;
        // The element whose expansion crossed the cap. For counted entries, arms or constraints
        // inside a group this is the surrounding Repeat, not the nested element that has the large
        // count.
        const char *element;
    } cases[] = {
        // 1 parameter + 4096 structs of 1 + 4096 members.
        { "counted members in a counted struct", templateWith(boolParam, QString(), countedStruct), "16781313",
          "ConfigStruct" },
        { "eight such structs: the first one stops the read",
          templateWith(boolParam, QString(), repeated(countedStruct, 8)), "16781313", "ConfigStruct" },
        { "counted entries in a Repeat group",
          templateText(QStringLiteral("<Repeat count=\"4096\">%1</Repeat>").arg(choiceWithCountedEntry)), "16781312",
          "Repeat" },
        { "counted arms in a Repeat group",
          templateText(QStringLiteral("<Repeat count=\"4096\">%1</Repeat>").arg(muxWithCountedArm)), "16785408",
          "Repeat" },
        { "constraints in a Repeat group",
          templateText(QStringLiteral("<Repeat count=\"4096\">%1</Repeat>").arg(signalWithConstraints)), "126976",
          "Repeat" },
        { "many Repeat groups add up",
          templateText(repeated(QStringLiteral("<Repeat count=\"4096\">%1</Repeat>").arg(boolParam), 25)), "102400",
          "Repeat" },
        { "fix-its of a counted DRC", templateWith(boolParam, drcWithFixIts, QString()), "126977", "DRC" },
        { "many counted exposed members add up",
          templateText(boolParam).replace(QStringLiteral("<ExposedMembers/>"),
                                          QStringLiteral("<ExposedMembers>%1</ExposedMembers>")
                                              .arg(repeated(QStringLiteral("<ExposedMember key=\"k$idx\" paramId=\"b\" "
                                                                           "repeatCount=\"4096\"/>"),
                                                            25))),
          "102400", "ExposedMember" },
    };
    ReaderEnvironment env;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = orvia::test::writeText(dir, QStringLiteral("hostile.kvpersonality"), c.text);
        const auto [error, record] = readPersonalityFile(QFileInfo(path), env.environment);
        EXPECT_EQ(record, nullptr);
        EXPECT_EQ(error.message(),
                  QStringLiteral("%1: The template expands to %2 elements at its %3 element, more than the 100000 "
                                 "allowed (the setting \"Personalities/maxTemplateElements\").")
                      .arg(QFileInfo(path).absoluteFilePath(), QLatin1String(c.total), QLatin1String(c.element)));
    }
}

// Covers both sides of the limit, with 10 elements allowed and 11 refused, and the fallback to the
// default for a setting that is missing, zero or not a number. The fallback rows use 4096 copies,
// the most the default repeat cap lets through. The fixed dependencies of the template are not
// counted, or ten copies would not fit in a cap of 10.
TEST(KvPersonalityFileReader, ElementCapComesFromTheSettings)
{
    const struct
    {
        const char *setting; // null: unset
        int count;
        const char *error; // null: the template reads
    } cases[] = {
        { "10", 10, nullptr },
        { "10", 11,
          "The template expands to 11 elements at its Repeat element, more than the 10 allowed (the setting "
          "\"Personalities/maxTemplateElements\")." },
        { "lots", 4096, nullptr },
        { "0", 4096, nullptr },
        { nullptr, 4096, nullptr },
    };
    const QString key = QStringLiteral("Personalities/maxTemplateElements");
    ReaderEnvironment env;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "unset") + " " + std::to_string(c.count));
        // Each row either sets the key or removes it, so a value from the row before cannot leak
        // into one that expects the default.
        if (c.setting)
            orvia::config_toolkit::openSettingsStore()->setValue(key, QString::fromLatin1(c.setting));
        else
            orvia::config_toolkit::openSettingsStore()->remove(key);
        QTemporaryDir dir;
        const QString path = orvia::test::writeText(
            dir, QStringLiteral("t.kvpersonality"),
            templateText(QStringLiteral("<Repeat count=\"%1\">%2</Repeat>").arg(c.count).arg(boolParam)));
        const auto [error, record] = readPersonalityFile(QFileInfo(path), env.environment);
        if (c.error) {
            EXPECT_EQ(record, nullptr);
            EXPECT_EQ(error.message(), QFileInfo(path).absoluteFilePath() + QStringLiteral(": ") + c.error);
        } else {
            ASSERT_NE(record, nullptr) << error.message().toStdString();
            // The group holds one parameter, so each copy gives exactly one template in the
            // record.
            EXPECT_EQ(record->paramTemplates().size(), std::size_t(c.count));
        }
    }
    orvia::config_toolkit::openSettingsStore()->remove(key);
}

namespace {

// A Bool parameter whose description is `length` characters holding the repeat index, `copies` times.
QString repeatedLongText(int copies, int length, bool withIndex = true)
{
    // Both variants end in four characters after the padding, so the unexpanded description is
    // exactly `length` long, provided that `length` is at least 4. Expansion shortens it a little:
    // a one-digit index replaces the four characters of $idx, so 20000 becomes 19997.
    const QString description = QString(length - 4, QLatin1Char('x')) + (withIndex ? "$idx" : "xxxx");
    // The id holds the index even when the description does not. Copies without an index in the
    // description therefore still make some new text, but just a few characters each.
    return templateText(
        QStringLiteral("<Repeat count=\"%1\"><ParamBool id=\"b$idx\" name=\"B\" group=\"g\" desc=\"%2\" "
                       "default=\"false\" visible=\"true\" editable=\"true\"/></Repeat>")
            .arg(copies)
            .arg(description));
}

QString bytesMessage(const QString &path, const char *element, qint64 bound)
{
    // The first arg() call fills the path and the element name together, and the second fills the
    // number, which needs the integer overload.
    return QStringLiteral("%1: The copies of its %2 element make more than the %3 bytes of text allowed to the "
                          "templates read together (the setting \"Personalities/maxTemplateBytes\").")
        .arg(QFileInfo(path).absoluteFilePath(), QLatin1String(element))
        .arg(bound);
}

} // namespace

// Every copy of a text holding the index is a new text as long as the original: the copies' bytes are bounded,
// not only their number.
TEST(KvPersonalityFileReader, BoundsTheBytesTheCopiesMake)
{
    // Gives about 4096 × 10000 characters at two bytes each, some 80 MB, against a default bound
    // of 67108864 bytes. The element count stays near 4097, far below its own cap, so the byte
    // bound is what has to refuse it.
    const QString longDefine = QStringLiteral("<ConfigDefine name=\"D$idx\" value=\"%1$idx\" public=\"false\" "
                                              "include=\"true\" repeatCount=\"4096\"/>")
                                   .arg(QString(10000, QLatin1Char('v')));
    // The rows with a bound of 100000 bytes lie on either side of it: two copies make about
    // 160,000 bytes and one about 80,000. The row without an index has the same nominal size as
    // the first, yet must read, which shows that shared text is not charged once per copy.
    const struct
    {
        const char *label;
        QString text;
        const char *setting; // null: unset
        const char *element; // null: the template reads
    } cases[] = {
        { "1,000 copies of a 40,000-character text (80 MB)", repeatedLongText(1000, 40000), nullptr, "Repeat" },
        { "4,096 copies of a 10,000-character define (80 MB)", templateWith(boolParam, QString(), longDefine),
          nullptr, "ConfigDefine" },
        { "a text without the index is shared by its copies", repeatedLongText(1000, 40000, false), nullptr,
          nullptr },
        { "two copies over a bound of 100000 bytes", repeatedLongText(2, 40000), "100000", "Repeat" },
        { "one copy within it", repeatedLongText(1, 40000), "100000", nullptr },
        { "a setting that is not a number keeps the default", repeatedLongText(2, 40000), "lots", nullptr },
    };
    const QString key = QStringLiteral("Personalities/maxTemplateBytes");
    ReaderEnvironment env;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        if (c.setting)
            orvia::config_toolkit::openSettingsStore()->setValue(key, QString::fromLatin1(c.setting));
        else
            orvia::config_toolkit::openSettingsStore()->remove(key);
        QTemporaryDir dir;
        const QString path = orvia::test::writeText(dir, QStringLiteral("long.kvpersonality"), c.text);
        const auto [error, record] = readPersonalityFile(QFileInfo(path), env.environment);
        if (c.element) {
            EXPECT_EQ(record, nullptr);
            // maxTemplateBytes() is called while the row's setting is still in the store, so the
            // expected message names the bound that was in force for the read, either the default
            // or 100000.
            EXPECT_EQ(error.message(), bytesMessage(path, c.element, personalities::maxTemplateBytes()));
        } else {
            EXPECT_NE(record, nullptr) << error.message().toStdString();
        }
    }
    orvia::config_toolkit::openSettingsStore()->remove(key);
}

// Reads given the same limits share the byte bound; a read that fails gives its bytes back.
TEST(KvPersonalityFileReader, ReadsWithTheSameLimitsShareTheByteBound)
{
    ReaderEnvironment env;
    QTemporaryDir dir;
    // Five copies of a description of 19,997 characters and of an id of 2, two bytes a character: 199,990 bytes.
    const QString large
        = orvia::test::writeText(dir, QStringLiteral("large.kvpersonality"), repeatedLongText(5, 20000));
    const QString small
        = orvia::test::writeText(dir, QStringLiteral("small.kvpersonality"), repeatedLongText(1, 20000));
    // The running count is reached through a pointer inside the limits, so reads that are handed
    // this object add to the same number. The bound is set here directly, without touching the
    // settings store.
    personalities::KvTemplateLimits limits = personalities::KvTemplateLimits::fromSettings();
    limits.maxBytes = 300000;
    const auto first = readPersonalityFile(QFileInfo(large), env.environment, limits);
    ASSERT_NE(first.second, nullptr) << first.first.message().toStdString();
    EXPECT_EQ(limits.bytesMade->load(), 199990);
    // Reading the same file again would bring the count to 399980 bytes, above the bound of
    // 300000, although the file fits when read on its own.
    const auto second = readPersonalityFile(QFileInfo(large), env.environment, limits);
    EXPECT_EQ(second.second, nullptr);
    EXPECT_EQ(second.first.message(), bytesMessage(large, "Repeat", 300000));
    // The count is back at the value left by the first read. Had the failed read kept its share,
    // the small template read next might no longer fit.
    EXPECT_EQ(limits.bytesMade->load(), 199990);
    // Needs 2 × 19999 = 39998 bytes, which brings the shared count to 239988, still within 300000.
    const auto third = readPersonalityFile(QFileInfo(small), env.environment, limits);
    EXPECT_NE(third.second, nullptr) << third.first.message().toStdString();
    // Other limits have their own count.
    EXPECT_NE(readPersonalityFile(QFileInfo(large), env.environment, personalities::KvTemplateLimits::fromSettings())
                  .second,
              nullptr);
}

// The default bounds leave the example templates as they are, far within them.
TEST(KvPersonalityFileReader, ExampleTemplatesReadFarWithinTheDefaultBounds)
{
    // The checks on the defaults need a settings store in which none of the three limit keys is
    // set. The tests that change those keys take them out again for this reason.
    ReaderEnvironment env;
    const auto limits = personalities::KvTemplateLimits::fromSettings();
    EXPECT_EQ(limits.maxRepeatCount, 4096);
    EXPECT_EQ(limits.maxElements, 100000);
    EXPECT_EQ(limits.maxBytes, qint64(64) << 20);
    const QStringList files = exampleFiles(QStringLiteral("*.kvpersonality"));
    // An exact count, so adding or removing an example template means changing this number.
    EXPECT_EQ(files.size(), 11);
    for (const QString &path : files) {
        const auto [error, record] = readPersonalityFile(QFileInfo(path), env.environment, limits);
        EXPECT_NE(record, nullptr) << path.toStdString() << ": " << error.message().toStdString();
    }
    // The files are read with the same limits, so this is the sum over them all. It has to stay
    // under one hundredth of the bound, 671088 bytes.
    EXPECT_LT(limits.bytesMade->load(), limits.maxBytes / 100);
}

// A repeat cap that is not a number or not positive keeps the default, so that every example template still reads;
// the setting is named once.
TEST(KvPersonalityFileReader, ARepeatCapThatCannotBeUsedKeepsTheDefault)
{
    const QString key = QStringLiteral("Personalities/maxRepeatCount");
    ReaderEnvironment env;
    const QStringList files = exampleFiles(QStringLiteral("*.kvpersonality"));
    // One value that is no number, two that are not positive, and one that is above 2147483647 and
    // so does not fit the integer type.
    for (const char *setting : { "abc", "0", "-3", "99999999999" }) {
        SCOPED_TRACE(setting);
        orvia::config_toolkit::openSettingsStore()->setValue(key, QString::fromLatin1(setting));
        int read = 0;
        // Created anew for each value, after the setting is written, so the lines compared below
        // belong to this value alone.
        const orvia::test::KvWarningCapture warnings;
        for (const QString &path : files)
            read += readPersonalityFile(QFileInfo(path), env.environment).second != nullptr;
        EXPECT_EQ(read, files.size());
        // This further lookup comes before the captured lines are compared, so the single expected
        // line also proves that it adds no second warning. As each bad value in the loop gets its
        // own line, the once-only rule applies to a value, not to the whole run.
        EXPECT_EQ(personalities::maxTemplateRepeatCount(), 4096);
        EXPECT_EQ(orvia::test::KvWarningCapture::lines(),
                  QStringList { QStringLiteral("The setting \"Personalities/maxRepeatCount\" is \"%1\", not a whole "
                                               "number from 1 to 2147483647; 4096 is used instead.")
                                    .arg(QLatin1String(setting)) });
    }
    orvia::config_toolkit::openSettingsStore()->remove(key);
}

// The address-space limit below would starve the address sanitiser's shadow memory.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_TEST_ADDRESS_SANITIZER
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(KV_TEST_ADDRESS_SANITIZER)
// GoogleTest runs suites whose name ends in DeathTest before the others. The guard above asks for
// the address sanitiser in two ways, since GCC defines a macro and Clang answers through
// __has_feature. Its nested form is needed because a compiler without __has_feature could not
// parse both tests in one condition.
TEST(KvPersonalityFileReaderDeathTest, RunningOutOfMemoryIsAFailureNamingTheFile)
{
    ReaderEnvironment env;
    QTemporaryDir dir;
    const QString path = orvia::test::writeText(
        dir, QStringLiteral("huge.kvpersonality"),
        templateWith(boolParam, QString(),
                     QStringLiteral("<ConfigStruct name=\"s$idx\" type=\"t\" const=\"false\" public=\"false\" "
                                    "include=\"true\" repeatCount=\"4096\"><Member name=\"m##\" value=\"0\" "
                                    "count=\"4096\"/></ConfigStruct>")));
    const QString key = QStringLiteral("Personalities/maxTemplateElements");
    // In a child process: the element cap lifted and the address space a little above what is in use, so that
    // the expansion runs out of memory part way.
    const auto readStarved = [&] {
        // Lifts the element cap far above the 16781313 elements this template expands to.
        // Otherwise the read would be refused by counting, before it allocated much.
        orvia::config_toolkit::openSettingsStore()->setValue(key, Q_INT64_C(1000000000000));
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        // The first field of /proc/self/statm is the size of the address space in pages.
        // Multiplied by the page size and raised by 256 MiB, it leaves enough room to start the
        // read but not to finish it.
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
        const rlimit limited { limit, limit };
        // Soft and hard limit are equal, so an ordinary process cannot raise the limit again. That
        // is acceptable only because the child ends right after the read.
        setrlimit(RLIMIT_AS, &limited);
        const auto [error, record] = readPersonalityFile(QFileInfo(path), env.environment);
        orvia::config_toolkit::openSettingsStore()->remove(key);
        return record == nullptr
            && error.message()
            == QFileInfo(path).absoluteFilePath() + QStringLiteral(": Not enough memory to read the template.");
    };
    // The lambda is evaluated inside the child that EXPECT_EXIT starts, so the memory limit never
    // reaches the test process. The result comes back as the exit code, 0 for the expected message
    // and 1 for anything else. _Exit ends the child at once, without running exit handlers or
    // static destructors while memory is short.
    EXPECT_EXIT(std::_Exit(readStarved() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
#endif

// Reads one data file and checks the whole record against it, so the numeric positions used below
// depend on the order of elements in that file. It pins the values given to attributes left out,
// and where the index is substituted and where it stays as literal text.
TEST(KvPersonalityFileReader, ReadsEveryElementWithItsDefaults)
{
    ReaderEnvironment env;
    const auto [error, info]
        = readPersonalityFile(QFileInfo(orvia::test::dataPath("defaults.kvpersonality")), env.environment);
    ASSERT_TRUE(error.isSuccess()) << error.message().toStdString();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->key(), QStringLiteral("probe-2.0"));
    EXPECT_TRUE(info->fileInfo().isAbsolute());
    EXPECT_EQ(info->libraryRequirements().at("lib").toString(true), QStringLiteral("1.10"));
    EXPECT_EQ(info->libraryRequirements().at("other").toString(true), QStringLiteral("1.10"));

    const auto &deps = info->dependencies();
    ASSERT_EQ(deps.ipBlocks.size(), 2u);
    // The empty name in the middle is kept as an entry of its own, not dropped when the list of
    // names is split.
    EXPECT_EQ(deps.ipBlocks[0].names, QStringList({ "a", "", "b" }));
    EXPECT_EQ(deps.ipBlocks[0].params.at("P"), 1);
    EXPECT_EQ(deps.ipBlocks[1].names, QStringList({ "c" }));
    EXPECT_EQ(deps.resourcePattern.pattern(), QStringLiteral("^blk\\.sub.*$"));
    EXPECT_EQ(deps.dependentResources, QStringList({ "x.y", "z" }));

    // The whole map is compared, so an extra entry fails as well as a missing one. The key
    // literal$idx shows that the index text can also pass through unchanged, while k0 and k1 are
    // expanded copies.
    const std::unordered_map<QString, QString> exposed
        = { { "same", "p0" }, { "k0", "v0" }, { "k1", "v1" }, { "literal$idx", "plain" } };
    EXPECT_EQ(info->exposedMembers(), exposed);

    // A repeated group is written out copy by copy: b0, r0, b1, r1, not both b first. The list
    // also serves as the key to the positions below, for example 9 for r1, 13 for blk1 and 15 for
    // mux1. Two parameters may share an id, as the two called "sig" do.
    EXPECT_EQ(idsOf(*info),
              QStringList({ "sig", "sig", "c1", "c2", "doc", "m", "b0", "r0", "b1", "r1", "blk0", "s0", "mux0", "blk1",
                            "s1", "mux1", "cu", "s" }));
    const auto &params = info->paramTemplates();
    const auto &signal = as<KvParamTemplateSignal>(params[0]);
    EXPECT_TRUE(signal.multiSelect());
    EXPECT_FALSE(signal.isDependency());
    EXPECT_EQ(signal.inSummary(), QStringLiteral("false"));
    EXPECT_EQ(signal.requirePreferred(), QStringLiteral("false"));
    EXPECT_TRUE(signal.allowedIp().isEmpty());
    ASSERT_EQ(signal.constraints().size(), 1u);
    const KvConstraintTemplate &constraint = *signal.constraints()[0];
    EXPECT_EQ(constraint.action(), 1);
    ASSERT_EQ(constraint.paramTemplates().size(), 2u);
    // An unset severity is an empty optional and must stay distinct from a given one, such as the
    // 1 on the second entry.
    EXPECT_FALSE(constraint.paramTemplates()[0]->severity().has_value());
    EXPECT_EQ(constraint.paramTemplates()[0]->valid(), QStringLiteral("true"));
    EXPECT_EQ(constraint.paramTemplates()[1]->severity(), std::optional<int>(1));
    EXPECT_EQ(constraint.paramTemplates()[1]->valid(), QStringLiteral("true"));
    // The helper `as` takes parameter templates only, so constraint entries are cast directly. A
    // cast to a reference throws std::bad_cast if the class is wrong, which also fails the test.
    EXPECT_TRUE(
        dynamic_cast<const KvParamConstraintTemplateRange &>(*constraint.paramTemplates()[1]).preferred().isEmpty());

    const auto &second = as<KvParamTemplateSignal>(params[1]);
    EXPECT_TRUE(second.multiSelect());
    EXPECT_TRUE(second.isDependency());
    EXPECT_EQ(second.allowedIp(), QStringLiteral("ioss"));

    const auto &choice = as<KvParamTemplateChoice>(params[2]);
    EXPECT_FALSE(choice.multiSelect());
    // The size is asserted before the entries are indexed. E1 comes from an expanded copy, while
    // Keep$idx retains its text.
    ASSERT_EQ(choice.entries().size(), 3u);
    EXPECT_EQ(choice.entries()[1].name, QStringLiteral("E1"));
    EXPECT_EQ(choice.entries()[2].name, QStringLiteral("Keep$idx"));
    EXPECT_TRUE(as<KvParamTemplateChoice>(params[3]).multiSelect());
    EXPECT_EQ(as<KvParamTemplateDoc>(params[4]).editable(), QStringLiteral("false"));

    const auto &mux = as<KvParamTemplateMux>(params[5]);
    EXPECT_EQ(mux.commonPorts(), QStringList({ "p0", "p1" }));
    ASSERT_EQ(mux.arms().size(), 11u);
    // The eleventh arm carries index 10: the index starts at 0 and may have more than one digit.
    EXPECT_EQ(mux.arms()[10].name, QStringLiteral("A10"));
    EXPECT_EQ(mux.arms()[0].inSummary, QStringLiteral("false"));
    EXPECT_EQ(mux.requirePreferred(), QStringLiteral("false"));
    EXPECT_EQ(mux.visible(), QStringLiteral("true"));

    EXPECT_EQ(as<KvParamTemplateRange>(params[9]).minimum(), QStringLiteral("1"));
    EXPECT_EQ(as<KvParamTemplateRange>(params[9]).defaultValue(), QStringLiteral("1"));

    const auto &block = as<KvParamTemplateBlock>(params[13]);
    EXPECT_EQ(block.blockType(), QStringLiteral("t1"));
    // In this second copy of the block the index goes into the parameter id, the reason and the
    // options, giving P1, r1 and o1. The constraint's own target location and valid expression
    // keep $idx as written. A change to the substitution has to preserve this difference between
    // attributes.
    const KvConstraintTemplate &blockConstraint = *block.constraints()[0];
    EXPECT_EQ(blockConstraint.targetLocation(), QStringLiteral("t$idx"));
    EXPECT_EQ(blockConstraint.valid(), QStringLiteral("`${x$idx}`"));
    EXPECT_EQ(blockConstraint.paramTemplates()[0]->paramId(), QStringLiteral("P1"));
    EXPECT_EQ(blockConstraint.paramTemplates()[0]->reason(), QStringLiteral("r1"));
    EXPECT_EQ(dynamic_cast<const KvParamConstraintTemplateChoice &>(*blockConstraint.paramTemplates()[0]).options(),
              QStringList({ "o1", "x" }));
    EXPECT_EQ(blockConstraint.paramTemplates()[0]->severity(), std::optional<int>(0));
    // The returned reference is dropped on purpose: the call is here for its class check, which
    // throws if this item is not a signal.
    as<KvParamTemplateSignal>(params[14]);

    const auto &repeatedMux = as<KvParamTemplateMux>(params[15]);
    EXPECT_EQ(repeatedMux.name(), QStringLiteral("M1"));
    EXPECT_EQ(repeatedMux.allowedIp(), QStringLiteral("ip1"));
    EXPECT_EQ(repeatedMux.commonPorts(), QStringList({ "c1" }));
    ASSERT_EQ(repeatedMux.arms().size(), 2u);
    EXPECT_EQ(repeatedMux.arms()[1].name, QStringLiteral("A1"));

    EXPECT_EQ(as<KvParamTemplateCustom>(params[16]).arguments(), QStringList({ "a", "b" }));
    // The last parameter is a single one and keeps $idx as its default, so the text is not blanked
    // or treated as index 0.
    EXPECT_EQ(params[17]->defaultValue(), QStringLiteral("$idx"));

    ASSERT_EQ(info->drcs().size(), 3u);
    // The index is substituted at each place it occurs, here twice in one text. Unlike a
    // constraint's valid expression, a DRC's condition is expanded too, as `${c1}` shows.
    EXPECT_EQ(info->drcs()[1].text, QStringLiteral("t1 1"));
    EXPECT_EQ(info->drcs()[1].condition, QStringLiteral("`${c1}`"));
    EXPECT_EQ(info->drcs()[1].severity, 1);
    EXPECT_EQ(info->drcs()[1].fixIts.at(0).target, QStringLiteral("p1"));
    EXPECT_EQ(info->drcs()[1].fixIts.at(0).action, 1);
    EXPECT_EQ(info->drcs()[2].severity, 2);

    const auto &fw = info->firmware();
    ASSERT_EQ(fw.tools.size(), 1u);
    EXPECT_EQ(fw.tools[0].item.args, std::vector<QString>({ "x" }));
    EXPECT_EQ(fw.includes[0].item.replicateForAliases, QStringLiteral("true"));
    EXPECT_EQ(fw.defines[0].item.replicateForAliases, QStringLiteral("true"));
    EXPECT_TRUE(fw.defines[0].item.preventOverride.isEmpty());
    EXPECT_EQ(fw.defines[1].item.replicateForAliases, QStringLiteral("false"));
    ASSERT_EQ(fw.variables.size(), 4u);
    EXPECT_EQ(fw.variables[0].item.replicateForAliases, QStringLiteral("`${pub}`"));
    EXPECT_EQ(fw.variables[0].item.isArray, QStringLiteral("false"));
    // The second copy of a counted struct. Its name and type receive the index, while the guard
    // and the replicateForAliases expression keep $idx as literal text.
    const auto &repeatedStruct = fw.variables[2].item;
    EXPECT_EQ(repeatedStruct.name, QStringLiteral("s1"));
    EXPECT_EQ(repeatedStruct.type, QStringLiteral("t1"));
    EXPECT_EQ(repeatedStruct.guard, QStringLiteral("G$idx"));
    EXPECT_EQ(repeatedStruct.replicateForAliases, QStringLiteral("`${r$idx}`"));
    EXPECT_EQ(repeatedStruct.isArray, QStringLiteral("false"));
    ASSERT_EQ(repeatedStruct.members.size(), 4u);
    // Member copies have an index of their own, separate from the struct's: the value v2_1
    // combines member index 2 with struct index 1. The next member starts again from 0, hence
    // one0.
    EXPECT_EQ(repeatedStruct.members[2].name, QStringLiteral("m2"));
    EXPECT_EQ(repeatedStruct.members[2].value, QStringLiteral("v2_1"));
    EXPECT_EQ(repeatedStruct.members[2].include, QStringLiteral("true"));
    EXPECT_EQ(repeatedStruct.members[3].name, QStringLiteral("one0"));
    EXPECT_EQ(repeatedStruct.members[3].include, QStringLiteral("true"));
    EXPECT_EQ(fw.variables[3].item.isArray, QStringLiteral("false"));
    EXPECT_EQ(fw.functions[0].item.replicateForAliases, QStringLiteral("true"));
    EXPECT_EQ(fw.instructions[0].item.replicateForAliases, QStringLiteral("false"));
}

// Reads a full-size example as a check that the rules tested above on small templates also hold
// together in a real one.
TEST(KvPersonalityFileReader, ExampleTouchTemplate)
{
    ReaderEnvironment env;
    const auto [error, info] = readPersonalityFile(
        QFileInfo(orvia::test::examplePersonalitiesPath(QStringLiteral("touch/tvk52zedo-1.0.kvpersonality"))),
        env.environment);
    ASSERT_TRUE(error.isSuccess()) << error.message().toStdString();
    EXPECT_EQ(info->key(), QStringLiteral("tvk52zedo-1.0"));
    const QStringList ids = idsOf(*info);
    // SensorName0 and SensorName31 are the two ends of a run of 32 copies. The 32 arms of the mux
    // checked below match that number.
    for (const char *id :
         { "SensorCount", "numChannels", "periClkFreq", "CapacitorCount", "SensorName0", "SensorName31", "sense" })
        EXPECT_TRUE(ids.contains(QString::fromUtf8(id))) << id;
    const auto sense = std::find_if(info->paramTemplates().begin(), info->paramTemplates().end(),
                                    [](const auto &p) { return p->id() == QLatin1String("sense"); });
    const auto &mux = as<KvParamTemplateMux>(*sense);
    EXPECT_EQ(mux.commonPorts(), QStringList({ "sense[1]" }));
    EXPECT_EQ(mux.arms().size(), 32u);
    EXPECT_EQ(info->firmware().tools.size(), 1u);
}
