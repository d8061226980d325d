#pragma once

#include "base/KvVersion.h"
#include "toolkit/devicedb/KvXmlSchema.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

namespace orvia::config_toolkit::xml_utils {

// Maps an XML namespace to its schema; schemas are loaded on first use and owned by the registry.
class KvXmlSchemaRegistry
{
public:
    explicit KvXmlSchemaRegistry(const KvVersion &version);

    // The namespace base of every schema of the toolkit; a file format's namespace is this base and its name.
    static QString schemaNamespaceBase();
    // The namespace of a toolkit document format with a schema of its own (personality templates, design files):
    // the base, "/xsd/" and the schema's name.
    static QString xsdNamespace(const QString &schemaName);

    // The schema registered for the namespace, or null; a schema that failed to load is kept and not reloaded.
    // Safe to call from several threads at once.
    const KvXmlSchema *schemaFor(const QString &xmlNamespace);

private:
    std::mutex m_schemasMutex;
    QHash<QString, QString> m_registrations;
    QHash<QString, std::shared_ptr<KvXmlSchema>> m_schemas;
};

} // namespace orvia::config_toolkit::xml_utils
