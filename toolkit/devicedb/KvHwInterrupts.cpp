/*
 * Reads an interrupt layout file into a map from interrupt number to the signal that drives it.
 * The shared layout reader gets the root name and a callback, which checks the XML version before
 * it visits the children; problems in an element are raised on the XML reader.
 */
#include "toolkit/devicedb/KvHwInterrupts.h"

#include "toolkit/devicedb/KvLayoutReader.h"
#include "toolkit/devicedb/KvXmlUtils.h"

namespace orvia::config_toolkit::korpa_arch {

namespace {

using namespace devicedb::layout;

void readInterrupt(QXmlStreamReader &reader, KvHwInterrupts &record)
{
    const int number = intAttribute(reader, "number");
    KvHwInterrupt interrupt;
    interrupt.deepSleep = xml_utils::parseXmlBool(reader.attributes().value(QLatin1String("deep_sleep")));
    interrupt.connection = readHwSignalConnection(reader, reader.attributes());
    // A repeated number raises an error and leaves the first entry in place.
    if (record.interrupts.count(number))
        reader.raiseError(tr("Duplicate interrupt %1").arg(number));
    else
        record.interrupts.emplace(number, interrupt);
}

void readInterruptLayout(QXmlStreamReader &reader, KvHwInterrupts &record)
{
    if (!checkXmlVersion(reader))
        return;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Interrupt"))
            readInterrupt(reader, record);
        // False, because readInterrupt takes attributes only and leaves the reader on this
        // element.
        return false;
    });
}

} // namespace

KvResultOrError<std::shared_ptr<KvHwInterrupts>> readHwInterrupts(const QString &path, bool validate)
{
    static const QString schema = QStringLiteral(":/dtd/kvdatainterrupts_v1.xsd");
    ReadOptions options;
    options.rootName = "InterruptLayout";
    return readLayoutFile<KvHwInterrupts>(path, validate, schema, options, readInterruptLayout);
}

} // namespace orvia::config_toolkit::korpa_arch
