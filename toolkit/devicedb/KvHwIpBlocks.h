#pragma once

#include "base/KvResultOrError.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>

namespace orvia::config_toolkit::korpa_arch {

// The sizing parameters of one IP block instance.
struct KvHwIpParameter
{
    QString type;
    int version = 0;
    QHash<QString, int> parameters;
};

// A die's IP block types: block type -> instance number -> parameters.
struct KvHwIpBlocks
{
    std::map<QString, std::map<int, KvHwIpParameter>> blocks;
};

KvResultOrError<std::shared_ptr<KvHwIpBlocks>> readHwIpBlocks(const QString &path, bool validate);

} // namespace orvia::config_toolkit::korpa_arch
