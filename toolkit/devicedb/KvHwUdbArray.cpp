/*
 * Reads a DSI layout file into a KvHwUdbArray. readHwUdbArray passes readDsiLayout to
 * readLayoutFile as the reader for the DSILayout root; from there readDsi builds one KvHwDsi per
 * DSI element and readConnection fills its connections. A forEachChild callback returns true once
 * it has read the element's children itself, and false when it took attributes at most.
 */
#include "toolkit/devicedb/KvHwUdbArray.h"

#include "toolkit/devicedb/KvLayoutReader.h"

namespace orvia::config_toolkit::korpa_arch {

namespace {

using namespace devicedb::layout;

void readConnection(QXmlStreamReader &reader, KvHwDsi &dsi)
{
    static const QMetaEnum types = QMetaEnum::fromType<KvHwDsi::ConnectionType>();
    const auto type = KvHwDsi::ConnectionType(enumAttribute(reader, types, "type", "Unrecognized connection_type %1"));
    const int bit = intAttribute(reader, "bit");
    // Connections that share a type and bit collect under one key, in document order.
    dsi.connections[{ type, bit }].push_back(readHwSignalConnection(reader, reader.attributes()));
}

KvHwDsi readDsi(QXmlStreamReader &reader)
{
    KvHwDsi dsi;
    dsi.number = intAttribute(reader, "number");
    forEachChild(reader, [&](const QStringRef &name) {
        if (name != QLatin1String("Connections"))
            return false;
        // A further Connections element replaces the connections of the one before it.
        dsi.connections.clear();
        forEachChild(reader, [&](const QStringRef &child) {
            if (child == QLatin1String("Connection"))
                readConnection(reader, dsi);
            return false;
        });
        return true;
    });
    return dsi;
}

void readDsiLayout(QXmlStreamReader &reader, KvHwUdbArray &record)
{
    if (!checkXmlVersion(reader))
        return;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name != QLatin1String("DSI"))
            return false;
        KvHwDsi dsi = readDsi(reader);
        // emplace keeps the first DSI of a number: a second DSI 3 is read through but dropped.
        record.dsis.emplace(dsi.number, std::move(dsi));
        return true;
    });
}

} // namespace

KvResultOrError<std::shared_ptr<KvHwUdbArray>> readHwUdbArray(const QString &path, bool validate)
{
    static const QString schema = QStringLiteral(":/dtd/kvdatadsis_v1.xsd");
    ReadOptions options;
    options.rootName = "DSILayout";
    return readLayoutFile<KvHwUdbArray>(path, validate, schema, options, readDsiLayout);
}

} // namespace orvia::config_toolkit::korpa_arch
