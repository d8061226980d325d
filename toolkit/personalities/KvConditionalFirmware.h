#pragma once

#include <QString>

#include <utility>

namespace orvia::config_toolkit::personalities {

// A firmware item with the text (literal or expression) that decides whether it is generated.
template<typename T> struct KvConditionalFirmware
{
    KvConditionalFirmware(T item, const QString &include)
        : item(std::move(item))
        , include(include)
    {
    }

    T item;
    QString include;
};

} // namespace orvia::config_toolkit::personalities
