/*
 * Reads migration description files into plain structures and later evaluates the parameter
 * mappings they hold. Reading walks the XML forward once, from Migration to Source to Destination
 * to Parameter, and each helper leaves the reader at the end of the element it was given.
 * Expressions are kept as unevaluated text, since their result depends on the personality being
 * migrated, which the caller supplies through the context.
 */
#include "toolkit/personalities/KvMigrationDescription.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/devicedb/KvDeviceDbLimits.h"

#include "base/KvXmlEntityCheck.h"
#include "toolkit/devicedb/KvXmlSchema.h"
#include "toolkit/devicedb/KvXmlUtils.h"
#include "toolkit/expressions/KvExprEval.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

namespace orvia::config_toolkit::migration {

namespace {

QString trMigrationDescription(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::migration::KvMigrationDescription", text);
}

QString attribute(const QXmlStreamReader &reader, const char *name)
{
    return reader.attributes().value(QLatin1String(name)).toString();
}

KvMigrationDestination readDestination(QXmlStreamReader &reader)
{
    KvMigrationDestination destination;
    destination.id = attribute(reader, "id");
    destination.valid = attribute(reader, "valid");
    destination.message = attribute(reader, "message");
    // Attributes have to be read before the loop below, which moves the reader on to the child
    // elements. Without defaultMapping the field keeps its default, false.
    const auto attributes = reader.attributes();
    if (attributes.hasAttribute(QLatin1String("defaultMapping")))
        destination.defaultMapping = xml_utils::parseXmlBool(attributes.value(QLatin1String("defaultMapping")));
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Parameter"))
            destination.parameters.emplace(attribute(reader, "param"), attribute(reader, "value"));
        // Moves past the end of the child. Without this the next readNextStartElement would meet
        // that end tag, return false and stop the loop after one Parameter.
        reader.skipCurrentElement();
    }
    return destination;
}

} // namespace

KvResultOrError<KvMigrationDescription> readMigrationDescription(const QString &path,
                                                                 const xml_utils::KvXmlSchema *schema)
{
    if (schema) {
        const KvError valid = schema->validate(path);
        if (valid.isFailure())
            return valid;
    }
    QFile file(path);
    const KvError opened = devicedb::openRegularFileNamed(file);
    if (opened.isFailure())
        return opened;
    // Entity declarations are refused before the XML reader is given the file.
    if (declaresXmlEntities(file))
        return KvError(xmlEntitiesRefusedMessage(path));

    KvMigrationDescription description;
    QXmlStreamReader reader(&file);
    if (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Migration"))
            reader.raiseError(trMigrationDescription("Unrecognized element %1").arg(reader.name()));
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("Source")) {
                auto source = readMigrationSource(reader);
                // When two Source elements share an id, the first keeps its destinations and the
                // later one is dropped.
                description.sources.emplace(std::move(source.first), std::move(source.second));
            } else {
                if (reader.name() == QLatin1String("Middleware"))
                    description.middlewareTools.push_back(attribute(reader, "tool"));
                reader.skipCurrentElement();
            }
        }
    }
    // Covers both malformed XML and the wrong root element. The message reads like "a.xml(3,12):
    // text"; passing all four texts in one arg call keeps a "%1" inside the path from being
    // replaced.
    if (reader.hasError())
        return KvError(trMigrationDescription("%1(%2,%3): %4")
                           .arg(path, QString::number(reader.lineNumber()), QString::number(reader.columnNumber()),
                                reader.errorString()));
    return description;
}

std::pair<QString, std::vector<KvMigrationDestination>> readMigrationSource(QXmlStreamReader &reader)
{
    std::pair<QString, std::vector<KvMigrationDestination>> source;
    source.first = attribute(reader, "id");
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Destination"))
            source.second.push_back(readDestination(reader));
        else
            reader.skipCurrentElement();
    }
    return source;
}

KvResultOrError<std::unordered_map<QString, QString>>
evaluateParameterMappings(const KvMigrationDestination &destination, expressions::IKvExprContext &context)
{
    std::unordered_map<QString, QString> mapping;
    for (const auto &[param, value] : destination.parameters) {
        // The parameter id is an expression too, so the keys of the result are evaluated ids and
        // not the texts from the file.
        const auto id = expressions::KvExprEval::evaluateString(context, param);
        if (id.isFailure())
            return id.error();
        const auto text = expressions::KvExprEval::evaluateString(context, value);
        if (text.isFailure())
            return text.error();
        mapping.emplace(id.value(), text.value());
    }
    return mapping;
}

} // namespace orvia::config_toolkit::migration
