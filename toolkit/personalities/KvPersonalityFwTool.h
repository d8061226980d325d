#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace orvia::config_toolkit::personalities {

// A program started after the design is saved, with its arguments in order.
struct KvPersonalityFwTool
{
    KvPersonalityFwTool(const QString &value, std::vector<QString> args)
        : value(value)
        , args(std::move(args))
    {
    }

    QString value;
    std::vector<QString> args;
};

} // namespace orvia::config_toolkit::personalities
