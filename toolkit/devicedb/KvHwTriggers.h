#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvHwSignalConnection.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvia::config_toolkit::korpa_arch {

enum KvHwTriggerGroupType { MUX = 0, ONE_TO_ONE = 1, OTHER = 2 };
enum KvHwTriggerType { EDGE = 0, LEVEL = 1, BOTH = 2 };

// One trigger input or output target.
struct KvHwTrigger
{
    int number = 0;
    KvHwSignalConnection connection;
    KvHwTriggerType triggerOn = EDGE;
    QString define;
};

// One trigger group: its inputs and, per output, the targets it drives.
struct KvHwTriggerGroup
{
    KvHwTriggerGroupType type = MUX;
    QString name;
    int number = 0;
    std::vector<KvHwTrigger> inputs;
    std::vector<std::vector<KvHwTrigger>> outputs;
};

// A die's trigger layout.
struct KvHwTriggers
{
    std::vector<KvHwTriggerGroup> groups;
};

// The values of the layout's exact upper-case names ("MUX", "ONE_TO_ONE", "OTHER"; "EDGE", "LEVEL", "BOTH"), or
// nothing for any other text.
std::optional<KvHwTriggerGroupType> hwTriggerGroupTypeFromString(const QString &text);
std::optional<KvHwTriggerType> hwTriggerTypeFromString(const QString &text);

KvResultOrError<std::shared_ptr<KvHwTriggers>> readHwTriggers(const QString &path, bool validate);

} // namespace orvia::config_toolkit::korpa_arch
