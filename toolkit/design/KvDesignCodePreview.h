#pragma once

#include "base/KvResultOrError.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvDcDevice;
}

namespace orvia::config_toolkit::personalities {
class KvPersonality;
}

namespace orvia::config_toolkit::config_hw {

// The code that the personality at a location would generate, as the configurator shows it before a save.
class KvDesignCodePreview
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::KvDesignCodePreview)

public:
    // The device's personality code generator: the preview text for the aliases, personality and file name.
    using Generate = std::function<KvResultOrError<QString>(const QStringList &aliases,
                                                            const personalities::KvPersonality &personality,
                                                            const QString &fileName)>;

    // Empty when no stored personality sits at the location in a block the device's architecture names;
    // "Unable to generate code. %1" when the generator fails. A success without a text throws
    // std::runtime_error with its message.
    static QString preview(const devicedb::KvDcDevice &device,
                           const std::vector<const personalities::KvPersonality *> &storedPersonalities,
                           const QString &location, const QStringList &aliases, const Generate &generate);
};

} // namespace orvia::config_toolkit::config_hw
