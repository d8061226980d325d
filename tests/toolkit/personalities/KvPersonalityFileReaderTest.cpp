#include "toolkit/devicedb/KvXmlSchema.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/personalities/KvPersonalityResources.h"

#include "tests/toolkit/personalities/KvContentTestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::xml_utils;

namespace {

QStringList exampleFiles(const QString &filter)
{
    QStringList files;
    QDirIterator it(orvia::test::examplePersonalitiesPath(QString()), { filter }, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QString defaultNamespaceOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&file);
    reader.readNextStartElement();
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
    ASSERT_GE(files.size(), 3);
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        const KvXmlSchema *schema = registry.schemaFor(defaultNamespaceOf(path));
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
    const KvXmlSchema schema(QStringLiteral(":/dtd/kvmigration_v1.xsd"));
    ASSERT_TRUE(schema.isValid());
    const QStringList files = exampleFiles(QStringLiteral("*.kvmigration"));
    ASSERT_FALSE(files.isEmpty());
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        const KvError result = schema.validate(path);
        EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
    }
}
