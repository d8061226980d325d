#pragma once

#include "base/KvResultOrError.h"

#include <QString>

#include <string>
#include <unordered_map>

namespace orvia::config_toolkit::schematic {

// Block type name and instance number to the name of the hardware resource, from lines
// "<type> <number> <resource> [ignored...]" separated by spaces.
class KvSymbolTable
{
public:
    std::string lookup(const std::string &name, int number) const;
    // Parses one trimmed line; throws std::out_of_range or std::invalid_argument with the texts the readers have
    // always reported for a short line or a bad number.
    void addLine(const std::string &line);

    std::unordered_map<std::string, std::unordered_map<int, std::string>> entries;
};

// "Cannot open file. <path>" when the file cannot be read (with the limit when it is too large); a bad line, or
// more lines than the element budget, fails the whole read with its message.
KvResultOrError<KvSymbolTable> readSymbolTableFile(const QString &path);

} // namespace orvia::config_toolkit::schematic
