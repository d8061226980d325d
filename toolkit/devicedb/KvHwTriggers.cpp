/*
 * Reads the trigger layout file into a list of groups, each with a flat list of inputs and, per
 * output, a list of targets. Enumeration texts are looked up in fixed name lists, and the position
 * found is cast to the enumeration. An unknown text raises an error on the reader, while the field
 * keeps its previous value.
 */
#include "toolkit/devicedb/KvHwTriggers.h"

#include "toolkit/devicedb/KvLayoutReader.h"

#include <optional>

namespace orvia::config_toolkit::korpa_arch {

namespace {

using namespace devicedb::layout;

// The position of the text among the names, or nothing.
std::optional<int> namedValue(const QString &text, std::initializer_list<const char *> names)
{
    // The comparison is exact, including case. For LEVEL in the list EDGE, LEVEL, BOTH the loop
    // passes EDGE, counts to 1 and returns 1.
    int value = 0;
    for (const char *name : names) {
        if (text == QLatin1String(name))
            return value;
        ++value;
    }
    return std::nullopt;
}

// Stores the attribute's value in the field, or raises the message with the text and leaves the field as it was:
// an unknown text has no value of the enumeration to stand for it.
template<typename Enum>
void readNamedValue(QXmlStreamReader &reader, const char *attribute, std::optional<Enum> (*convert)(const QString &),
                    const char *message, Enum &field)
{
    const QString text = textAttribute(reader, attribute);
    if (const auto value = convert(text))
        field = *value;
    else
        reader.raiseError(tr(message).arg(text));
}

// The number comes from the caller because an Input carries its own, while a Target takes that of
// the Output around it.
KvHwTrigger readTrigger(QXmlStreamReader &reader, int number)
{
    KvHwTrigger trigger;
    trigger.number = number;
    trigger.connection = readHwSignalConnection(reader, reader.attributes());
    readNamedValue(reader, "trigger_on", hwTriggerTypeFromString, "Unrecognized trigger type %1", trigger.triggerOn);
    trigger.define = textAttribute(reader, "define");
    return trigger;
}

std::vector<KvHwTrigger> readTargets(QXmlStreamReader &reader)
{
    // Read before the children are visited, while the reader is still on the Output. An Output
    // numbered 4 with two Target children gives two triggers, both numbered 4.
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
    readNamedValue(reader, "type", hwTriggerGroupTypeFromString, "Unrecognized trigger group type %1", group.type);
    group.name = textAttribute(reader, "name");
    group.number = intAttribute(reader, "number");
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Inputs")) {
            // A repeated Inputs element starts the list afresh instead of adding to it.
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
                // An Output without a Target still adds an empty list, so positions in outputs
                // follow the order of the Output elements.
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

std::optional<KvHwTriggerGroupType> hwTriggerGroupTypeFromString(const QString &text)
{
    // The order must match the values of KvHwTriggerGroupType counted from 0, because the position
    // is cast directly.
    const auto value = namedValue(text, { "MUX", "ONE_TO_ONE", "OTHER" });
    // Tests whether a position was found, not whether it is non-zero: MUX gives 0 and is still a
    // match.
    return value ? std::optional<KvHwTriggerGroupType>(KvHwTriggerGroupType(*value)) : std::nullopt;
}

std::optional<KvHwTriggerType> hwTriggerTypeFromString(const QString &text)
{
    // Positions are cast here too, so KvHwTriggerType must keep EDGE at 0, LEVEL at 1 and BOTH at
    // 2.
    const auto value = namedValue(text, { "EDGE", "LEVEL", "BOTH" });
    return value ? std::optional<KvHwTriggerType>(KvHwTriggerType(*value)) : std::nullopt;
}

KvResultOrError<std::shared_ptr<KvHwTriggers>> readHwTriggers(const QString &path, bool validate)
{
    static const QString schema = QStringLiteral(":/dtd/kvdatatriggers_v1.xsd");
    ReadOptions options;
    options.rootName = "TriggerLayout";
    return readLayoutFile<KvHwTriggers>(path, validate, schema, options, readTriggerLayout);
}

} // namespace orvia::config_toolkit::korpa_arch
