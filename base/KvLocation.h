#pragma once

#include <QString>
#include <QStringList>

namespace orvia::config_toolkit {

// The object a notice is about.
class KvLocation
{
public:
    virtual ~KvLocation() = default;
    virtual QString displayText() const = 0;
    virtual QStringList path() const = 0;
    // A new copy of the location, owned by the caller.
    virtual KvLocation *clone() const = 0;
};

} // namespace orvia::config_toolkit
