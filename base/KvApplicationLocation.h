#pragma once

#include "base/KvLocation.h"

namespace orvia::config_toolkit {

// The location that stands for the application as a whole; it owns the configuration's notices.
class KvApplicationLocation : public KvLocation
{
public:
    QString displayText() const override;
    QStringList path() const override;
    KvLocation *clone() const override;
};

} // namespace orvia::config_toolkit
