#include "toolkit/devicedb/KvHwTriggers.h"

#include "toolkit/devicedb/KvLayoutReader.h"

namespace orvia::config_toolkit::korpa_arch {

namespace {

using namespace devicedb::layout;

// The position of the text among the names, or -1 after raising the message with the text.
int namedValue(QXmlStreamReader &reader, const char *attribute, std::initializer_list<const char *> names,
               const char *message)
{
    const QString text = textAttribute(reader, attribute);
    int value = 0;
    for (const char *name : names) {
        if (text == QLatin1String(name))
            return value;
        ++value;
    }
    reader.raiseError(tr(message).arg(text));
    return -1;
}

KvHwTrigger readTrigger(QXmlStreamReader &reader, int number)
{
    KvHwTrigger trigger;
    trigger.number = number;
    trigger.connection = readHwSignalConnection(reader, reader.attributes());
    trigger.triggerOn = KvHwTriggerType(
        namedValue(reader, "trigger_on", { "EDGE", "LEVEL", "BOTH" }, "Unrecognized trigger type %1"));
    trigger.define = textAttribute(reader, "define");
    return trigger;
}

std::vector<KvHwTrigger> readTargets(QXmlStreamReader &reader)
{
    const int number = intAttribute(reader, "number");
    std::vector<KvHwTrigger> targets;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Target"))
            targets.push_back(readTrigger(reader, number));
        return false;
    });
    return targets;
}

KvHwTriggerGroup readGroup(QXmlStreamReader &reader)
{
    KvHwTriggerGroup group;
    group.type = KvHwTriggerGroupType(
        namedValue(reader, "type", { "MUX", "ONE_TO_ONE", "OTHER" }, "Unrecognized trigger group type %1"));
    group.name = textAttribute(reader, "name");
    group.number = intAttribute(reader, "number");
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Inputs")) {
            group.inputs.clear();
            forEachChild(reader, [&](const QStringRef &child) {
                if (child == QLatin1String("Input"))
                    group.inputs.push_back(readTrigger(reader, intAttribute(reader, "number")));
                return false;
            });
            return true;
        }
        if (name == QLatin1String("Outputs")) {
            group.outputs.clear();
            forEachChild(reader, [&](const QStringRef &child) {
                if (child != QLatin1String("Output"))
                    return false;
                group.outputs.push_back(readTargets(reader));
                return true;
            });
            return true;
        }
        return false;
    });
    return group;
}

void readTriggerLayout(QXmlStreamReader &reader, KvHwTriggers &record)
{
    if (!checkXmlVersion(reader))
        return;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name != QLatin1String("TriggerGroup"))
            return false;
        record.groups.push_back(readGroup(reader));
        return true;
    });
}

} // namespace

KvResultOrError<std::shared_ptr<KvHwTriggers>> readHwTriggers(const QString &path, bool validate)
{
    static const QString schema = QStringLiteral(":/dtd/kvdatatriggers_v1.xsd");
    ReadOptions options;
    options.rootName = "TriggerLayout";
    return readLayoutFile<KvHwTriggers>(path, validate, schema, options, readTriggerLayout);
}

} // namespace orvia::config_toolkit::korpa_arch
