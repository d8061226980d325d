#pragma once

#include "base/KvResultOrError.h"

#include <QString>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace orvia::config_toolkit::schematic {

// What each drawn instance of a block diagram stands for: a block (FFB type and index), a pin (port number and
// port index) or a switch, and the tooltips of the instances (keyed by lower-case name).
struct KvBlockInfo
{
    std::unordered_map<std::string, std::pair<std::string, int>> blockEntries;
    std::unordered_map<std::string, std::pair<int, int>> pinEntries;
    std::unordered_map<std::string, std::string> tooltips;
    std::unordered_set<std::string> switches;

    std::string ffbType(const std::string &name) const;
    int index(const std::string &name) const;
    int portNumber(const std::string &name) const;
    int portIndex(const std::string &name) const;
    std::unordered_set<std::string> blockInstanceNames() const;
    std::unordered_set<std::string> pinInstanceNames() const;
};

// Reads a block-info XML file; "Could not open file: %1" or "Error encountered during parsing: %1" on failure,
// or a message naming the file and the limit when it exceeds one of the device database's limits. A file that
// ends early gives what was read up to there.
KvResultOrError<KvBlockInfo> readBlockInfoFile(const QString &path);

} // namespace orvia::config_toolkit::schematic
