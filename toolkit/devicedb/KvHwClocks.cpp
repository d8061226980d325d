/*
 * Reads a clock layout from XML: root clocks with the signals each connects to, and a peripheral
 * part with divider types and numbered outputs. The shared layout reader calls readClockLayout,
 * which passes each section to its own helper. Duplicate keys are raised as errors on the stream
 * reader, and the entry read first is kept.
 */
#include "toolkit/devicedb/KvHwClocks.h"

#include "toolkit/devicedb/KvLayoutReader.h"

namespace orvia::config_toolkit::korpa_arch {

namespace {

using namespace devicedb::layout;

void readRoot(QXmlStreamReader &reader, std::map<KvHwSignalConnection, std::vector<KvHwSignalConnection>> &roots)
{
    KvHwSignalConnection key;
    // The Root element supplies only signal and wire, so the block part of the key is the same for
    // all roots.
    key.block = QStringLiteral("srss");
    key.signal = textAttribute(reader, "signal");
    key.wire = intAttribute(reader, "wire");
    std::vector<KvHwSignalConnection> connections;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Connection"))
            connections.push_back(readHwSignalConnection(reader, reader.attributes()));
        return false;
    });
    // The check comes after the children are read, so the reader has already passed them when a
    // duplicate is reported. A root without connections is still stored, with an empty list.
    if (roots.count(key))
        reader.raiseError(tr("Duplicate root clock %1[%2]").arg(key.signal, QString::number(key.wire)));
    else
        roots.emplace(key, std::move(connections));
}

void readOutput(QXmlStreamReader &reader, std::map<int, KvHwSignalConnection> &outputs)
{
    const int number = intAttribute(reader, "number");
    // The attributes are read before the duplicate test, so a repeated number still has its
    // connection parsed and then dropped.
    const KvHwSignalConnection connection = readHwSignalConnection(reader, reader.attributes());
    if (outputs.count(number))
        reader.raiseError(tr("Duplicate clock output connection %1").arg(number));
    else
        outputs.emplace(number, connection);
}

KvHwClockPeri readPeri(QXmlStreamReader &reader)
{
    KvHwClockPeri peri;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Dividers")) {
            // Entries go straight into peri, so clearing first makes a repeated Dividers element
            // replace the earlier types rather than extend them.
            peri.dividers.clear();
            forEachChild(reader, [&](const QStringRef &child) {
                // The three attributes fill the divider entry by position: integer size, fraction
                // size, then count. Repeated sizes are accepted, since this is a list without a
                // key.
                if (child == QLatin1String("Type"))
                    peri.dividers.push_back({ intAttribute(reader, "int_size"), intAttribute(reader, "fract_size"),
                                              intAttribute(reader, "count") });
                return false;
            });
            return true;
        }
        if (name == QLatin1String("Outputs")) {
            // Clearing also limits the duplicate check to one Outputs element: number 5 may appear
            // again in a later one, which replaces the first.
            peri.outputs.clear();
            forEachChild(reader, [&](const QStringRef &child) {
                if (child == QLatin1String("Connection"))
                    readOutput(reader, peri.outputs);
                return false;
            });
            return true;
        }
        return false;
    });
    return peri;
}

void readClockLayout(QXmlStreamReader &reader, KvHwClocks &record)
{
    if (!checkXmlVersion(reader))
        return;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Roots")) {
            // Duplicate roots are detected against this local map, so only within one Roots
            // element; a later Roots element replaces the whole map.
            std::map<KvHwSignalConnection, std::vector<KvHwSignalConnection>> roots;
            forEachChild(reader, [&](const QStringRef &child) {
                if (child != QLatin1String("Root"))
                    return false;
                readRoot(reader, roots);
                return true;
            });
            record.roots = std::move(roots);
            return true;
        }
        if (name == QLatin1String("Peri")) {
            // The assignment replaces the whole peripheral part: if a second Peri element holds
            // only outputs, the dividers of the first are gone.
            record.peri = readPeri(reader);
            return true;
        }
        return false;
    });
}

} // namespace

KvResultOrError<std::shared_ptr<KvHwClocks>> readHwClocks(const QString &path, bool validate)
{
    static const QString schema = QStringLiteral(":/dtd/kvdataclocks_v1.xsd");
    // The root element name and the schema path belong to this one format; the options not set
    // here keep their defaults.
    ReadOptions options;
    options.rootName = "ClockLayout";
    return readLayoutFile<KvHwClocks>(path, validate, schema, options, readClockLayout);
}

} // namespace orvia::config_toolkit::korpa_arch
