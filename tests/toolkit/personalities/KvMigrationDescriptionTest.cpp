/*
 * Checks how migration descriptions are read and evaluated. Each text case is written to a
 * temporary folder and read back from disk, so the expected messages carry a real file path.
 * Reading keeps conditions and mappings as raw text; they only get a result when an evaluation
 * context holding the old parameter values is applied to them. The later tests therefore build
 * such a context by hand, and the last one joins both steps on a description from the example
 * library.
 */
#include "toolkit/personalities/KvMigrationDescription.h"

#include "tests/toolkit/personalities/KvContentTestSupport.h"
#include "toolkit/devicedb/KvXmlSchema.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/personalities/KvMigrationEvalContext.h"
#include "toolkit/personalities/KvPersonalityResources.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::migration;
using orvia::test::writeText;

namespace {

using Values = std::unordered_map<QString, QString>;

// The file lives only as long as the caller's folder object, so a test that builds the expected
// path from the folder keeps that object in scope. With the default null schema, only the reader's
// own checks can refuse the text.
KvResultOrError<KvMigrationDescription> readText(const QTemporaryDir &dir, const QString &text,
                                                 const xml_utils::KvXmlSchema *schema = nullptr,
                                                 const QString &name = QStringLiteral("m.kvmigration"))
{
    return readMigrationDescription(writeText(dir, name, text), schema);
}

} // namespace

TEST(KvMigrationDescription, ReadsSourcesDestinationsAndTools)
{
    QTemporaryDir dir;
    // The sample mixes usable elements with ones the reader must pass over: a repeated parameter,
    // a repeated source, and a destination and a source wrapped in unknown elements. Unknown
    // elements are skipped together with their content and are not an error, so neither
    // ignored-1.0 nor b-1.0 may turn up in the result.
    const auto read = readText(dir, QStringLiteral(R"(<Migration>
  <Source id="a-1.0">
    <Destination id="a-2.0" valid="true" message="m" defaultMapping="1">
      <Parameter param="x" value="first"/><Other/><Parameter param="x" value="second"/>
      <Parameter param="y" value="`${value(&quot;y&quot;)}`"/>
    </Destination>
    <Skipped><Destination id="ignored-1.0" valid="true"/></Skipped>
    <Destination id="a-3.0" valid="false"/>
  </Source>
  <Source id="a-1.0"><Destination id="a-9.0" valid="true"/></Source>
  <Unknown><Source id="b-1.0"><Destination id="b-2.0" valid="true"/></Source></Unknown>
  <Middleware tool="wizard"/><Middleware/>
</Migration>)"));
    ASSERT_TRUE(read.isSuccess()) << read.message().toStdString();
    const KvMigrationDescription &description = read.value();
    ASSERT_EQ(description.sources.size(), 1u);
    const auto &destinations = description.sources.at(QStringLiteral("a-1.0"));
    // The second a-1.0 element does not extend the first, so a-9.0 is dropped and only a-2.0 and
    // a-3.0 remain, in document order.
    ASSERT_EQ(destinations.size(), 2u);
    EXPECT_EQ(destinations[0].id, QStringLiteral("a-2.0"));
    // The attribute is written as "1" here, which counts as true just as "true" does; leaving it
    // out gives false, as a-3.0 shows.
    EXPECT_TRUE(destinations[0].defaultMapping);
    EXPECT_EQ(destinations[0].message, QStringLiteral("m"));
    // When a parameter name is repeated the first value stays, so x and y make two entries out of
    // three elements.
    EXPECT_EQ(destinations[0].parameters.at(QStringLiteral("x")), QStringLiteral("first"));
    EXPECT_EQ(destinations[0].parameters.size(), 2u);
    EXPECT_EQ(destinations[1].id, QStringLiteral("a-3.0"));
    EXPECT_FALSE(destinations[1].defaultMapping);
    EXPECT_TRUE(destinations[1].message.isEmpty());
    // An element without a tool attribute still adds an entry, as an empty string.
    EXPECT_EQ(description.middlewareTools, std::vector<QString>({ QStringLiteral("wizard"), QString() }));
}

TEST(KvMigrationDescription, Failures)
{
    // A null message marks text that must be accepted. The column in a position counts the
    // characters read so far: 12 for the whole of "<migration/>", 30 for the unclosed source and 0
    // for an empty file. A document type alone is accepted, but declaring an entity is refused
    // whether it is used in an attribute or in element text.
    const struct
    {
        const char *text;
        const char *message; // %1 is the file's path
    } cases[] = {
        { "<migration/>", "%1(1,12): Unrecognized element migration" },
        { "<Migration><Source id=\"a-1.0\">", "%1(1,30): Premature end of document." },
        { "", "%1(1,0): Premature end of document." },
        { "<Migration/>", nullptr },
        { "<!DOCTYPE Migration [<!ENTITY x \"xxxxxxxx\">]><Migration><Source id=\"&x;&x;\"/></Migration>",
          "%1: The file declares XML entities, which this file type does not use." },
        { "<!DOCTYPE Migration [<!ENTITY x \"xxxxxxxx\">]><Migration>&x;&x;</Migration>",
          "%1: The file declares XML entities, which this file type does not use." },
        { "<!DOCTYPE Migration><Migration/>", nullptr },
    };
    // A file name with place markers of its own is named as it is.
    for (const QString &name : { QStringLiteral("m.kvmigration"), QStringLiteral("p%2q%1.kvmigration") }) {
        for (const auto &c : cases) {
            SCOPED_TRACE(name.toStdString() + " " + c.text);
            QTemporaryDir dir;
            const auto read = readText(dir, QString::fromUtf8(c.text), nullptr, name);
            if (!c.message) {
                ASSERT_TRUE(read.isSuccess()) << read.message().toStdString();
                EXPECT_TRUE(read.value().sources.empty());
                EXPECT_TRUE(read.value().middlewareTools.empty());
                continue;
            }
            EXPECT_EQ(read.code, -1);
            // The path goes in by plain replacement, which does not scan the inserted text again.
            // A name such as p%2q%1.kvmigration therefore stays intact, so the comparison fails if
            // the reader fills the markers inside the name.
            EXPECT_EQ(read.message(), QString::fromUtf8(c.message).replace(QLatin1String("%1"), dir.filePath(name)));
        }
    }
    const QString missing = QStringLiteral("/nonexistent/m.kvmigration");
    // Only the path prefix is compared, which leaves the wording of the open error free.
    EXPECT_TRUE(readMigrationDescription(missing, nullptr).message().startsWith(missing + QStringLiteral(": ")));
}

TEST(KvMigrationDescription, SchemaRejectsBeforeReading)
{
    // The schema is loaded from a Qt resource path, so the resources have to be initialised before
    // it is constructed.
    personalities::initPersonalityResources();
    const xml_utils::KvXmlSchema schema(QStringLiteral(":/dtd/kvmigration_v1.xsd"));
    QTemporaryDir dir;
    const auto read = readText(dir, QStringLiteral("<Migration><Source id=\"bad\"/></Migration>"), &schema);
    // The schema error names the file as a URL, not as a plain path. The comparison stops before
    // the column number.
    EXPECT_TRUE(read.message().startsWith(QStringLiteral("schema validation failed: \nIn file %1, line 1, column ")
                                              .arg(QUrl::fromLocalFile(dir.filePath("m.kvmigration")).toString())))
        << read.message().toStdString();
    // The message must be plain text, with no markup left in it.
    EXPECT_FALSE(read.message().contains(QLatin1Char('<'))) << read.message().toStdString();
    EXPECT_TRUE(readText(dir, QStringLiteral("<Migration/>"), &schema).isSuccess());
}

TEST(KvMigrationEvalContext, ValueOfOldParameters)
{
    // Old values are reachable only through value(): a bare identifier a is undefined even though
    // a parameter of that name exists. Text outside the backticks is kept and joined to the
    // result, and the stored "5" takes part in arithmetic as a number, so n followed by value("a")
    // + 1 gives n6.
    const struct
    {
        const char *text;
        const char *result;
        const char *error;
    } cases[] = {
        { "`${value(\"a\")}`", "5", nullptr },
        { "n`${value(\"a\") + 1}`", "n6", nullptr },
        { "`${value(\"b\")}`", nullptr, "Parameter 'b' not found." },
        { "`${value()}`", nullptr, "value: Expected 1 argument but got 0" },
        { "`${value(\"a\", \"a\")}`", nullptr, "value: Expected 1 argument but got 2" },
        { "`${a}`", nullptr, "Undefined identifier \"a\"" },
    };
    KvMigrationEvalContext context(Values { { QStringLiteral("a"), QStringLiteral("5") } });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = expressions::KvExprEval::evaluateString(context, QString::fromUtf8(c.text));
        if (c.error) {
            EXPECT_EQ(result.message(), QString::fromUtf8(c.error));
        } else {
            ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
            EXPECT_EQ(result.value(), QString::fromUtf8(c.result));
        }
    }
}

TEST(KvMigrationDescription, EvaluatesParameterMappings)
{
    KvMigrationEvalContext context(Values { { QStringLiteral("old"), QStringLiteral("7") } });
    KvMigrationDestination destination;
    // Both the name and the value of a mapping are evaluated. With old set to 7, the name becomes
    // new7 and the value becomes 70, by joining the text "7" and "0".
    destination.parameters = { { QStringLiteral("new`${value(\"old\")}`"), QStringLiteral("`${value(\"old\")}`0") },
                               { QStringLiteral("plain"), QStringLiteral("text") } };
    const auto mapped = evaluateParameterMappings(destination, context);
    ASSERT_TRUE(mapped.isSuccess()) << mapped.message().toStdString();
    EXPECT_EQ(mapped.value().at(QStringLiteral("new7")), QStringLiteral("70"));
    EXPECT_EQ(mapped.value().at(QStringLiteral("plain")), QStringLiteral("text"));

    // Both sides refer to unknown parameters, so the message shows which is evaluated first: it
    // names p, from the parameter name, and not v.
    destination.parameters = { { QStringLiteral("`${value(\"p\")}`"), QStringLiteral("`${value(\"v\")}`") } };
    EXPECT_EQ(evaluateParameterMappings(destination, context).message(), QStringLiteral("Parameter 'p' not found."));
}

TEST(KvMigrationDescription, ExampleLibraryMigration)
{
    const auto read = readMigrationDescription(
        orvia::test::examplePersonalitiesPath(QStringLiteral("timer/tvk5counter.kvmigration")), nullptr);
    ASSERT_TRUE(read.isSuccess()) << read.message().toStdString();
    const auto &destination = read.value().sources.at(QStringLiteral("tvk5counter-1.0")).front();
    EXPECT_EQ(destination.id, QStringLiteral("tvk5counter-2.0"));
    KvMigrationEvalContext context(Values { { QStringLiteral("Period"), QStringLiteral("1000") },
                                            { QStringLiteral("RunMode"), QStringLiteral("continuous") } });
    // The condition is stored as text and has to be evaluated as a boolean against the old values
    // before the destination can be judged usable.
    EXPECT_TRUE(expressions::KvExprEval::evaluateBool(context, destination.valid).value());
    EXPECT_EQ(evaluateParameterMappings(destination, context).value().at(QStringLiteral("PeriodCount")),
              QStringLiteral("1000"));
}
