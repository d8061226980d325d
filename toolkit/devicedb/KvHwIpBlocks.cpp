/*
 * Reads the IP block file into parameter sets kept by block type and instance number. Versions are
 * declared per type in IpBlock elements and gathered in a table that lives for one read; each
 * IpParameter then takes its version from that table. The record is filled from IpParameter
 * elements alone, so a type that is declared but has no parameter element does not appear in it.
 */
#include "toolkit/devicedb/KvHwIpBlocks.h"

#include "toolkit/devicedb/KvLayoutReader.h"

namespace orvia::config_toolkit::korpa_arch {

namespace {

using namespace devicedb::layout;

void readIpBlock(QXmlStreamReader &reader, QHash<QString, int> &versions)
{
    const QString type = textAttribute(reader, "type");
    if (versions.contains(type)) {
        reader.raiseError(tr("Duplicate IpBlock type %1").arg(type));
        return;
    }
    versions.insert(type, intAttribute(reader, "version"));
}

void readIpParameter(QXmlStreamReader &reader, KvHwIpBlocks &record, const QHash<QString, int> &versions)
{
    KvHwIpParameter parameter;
    parameter.type = textAttribute(reader, "type");
    // The type may also be given as block, which is looked at only when type is empty.
    if (parameter.type.isEmpty())
        parameter.type = textAttribute(reader, "block");
    const int instance = intAttribute(reader, "inst");
    // Only IpBlock elements already read count here: a type that is undeclared, or declared
    // further down the file, gets version 0.
    parameter.version = versions.value(parameter.type, 0);
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Parameter")) {
            const QString key = textAttribute(reader, "name");
            if (parameter.parameters.contains(key))
                reader.raiseError(tr("Duplicate parameter %1").arg(key));
            else
                parameter.parameters.insert(key, intAttribute(reader, "value"));
        }
        return false;
    });
    // Leaves before blocks is touched, so an instance with a duplicate parameter or another
    // reading error is not stored.
    if (reader.hasError())
        return;
    auto &instances = record.blocks[parameter.type];
    if (instances.count(instance)) {
        reader.raiseError(tr("Duplicate IpParameter instance %1").arg(instance));
        return;
    }
    instances.emplace(instance, std::move(parameter));
}

void readIpBlocks(QXmlStreamReader &reader, KvHwIpBlocks &record)
{
    if (!checkXmlVersion(reader))
        return;
    QHash<QString, int> versions;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("IpBlock")) {
            readIpBlock(reader, versions);
        } else if (name == QLatin1String("IpParameters")) {
            forEachChild(reader, [&](const QStringRef &child) {
                if (child != QLatin1String("IpParameter"))
                    return false;
                readIpParameter(reader, record, versions);
                return true;
            });
            return true;
        }
        return false;
    });
}

} // namespace

KvResultOrError<std::shared_ptr<KvHwIpBlocks>> readHwIpBlocks(const QString &path, bool validate)
{
    static const QString schema = QStringLiteral(":/dtd/kvdataipblocks_v1.xsd");
    ReadOptions options;
    options.rootName = "IpBlocks";
    return readLayoutFile<KvHwIpBlocks>(path, validate, schema, options, readIpBlocks);
}

} // namespace orvia::config_toolkit::korpa_arch
