/*
 * Maps XML namespaces to schema resources and creates each schema object on the first request for
 * its namespace, keeping it for later ones.
 */
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"

namespace orvia::config_toolkit::xml_utils {

KvXmlSchemaRegistry::KvXmlSchemaRegistry(const KvVersion &version)
{
    // For major version 0 nothing is registered, so every lookup gives null.
    if (version.major > 0)
        m_registrations.insert(xsdNamespace(QStringLiteral("kvhwpersonality_v1")),
                               QStringLiteral(":/dtd/kvhwpersonality_v1.xsd"));
}

QString KvXmlSchemaRegistry::schemaNamespaceBase()
{
    return QStringLiteral("urn:orvia:config-toolkit:schemas:");
}

QString KvXmlSchemaRegistry::xsdNamespace(const QString &schemaName)
{
    return schemaNamespaceBase() + QStringLiteral("/xsd/") + schemaName;
}

const KvXmlSchema *KvXmlSchemaRegistry::schemaFor(const QString &xmlNamespace)
{
    // Held while the schema is created too, so two threads asking at once get the same object.
    const std::lock_guard<std::mutex> lock(m_schemasMutex);
    const auto stored = m_schemas.constFind(xmlNamespace);
    if (stored != m_schemas.constEnd())
        return stored->get();
    const auto registered = m_registrations.constFind(xmlNamespace);
    if (registered == m_registrations.constEnd())
        return nullptr;
    // Null means an unregistered namespace only: a schema that fails to load is still stored and
    // returned, and its isValid() tells.
    auto schema = std::make_shared<KvXmlSchema>(*registered);
    m_schemas.insert(xmlNamespace, schema);
    return schema.get();
}

} // namespace orvia::config_toolkit::xml_utils
