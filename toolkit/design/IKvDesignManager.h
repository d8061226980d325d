#pragma once

#include "shell/KvResultOrError.h"

#include <QString>
#include <QStringList>

#include <boost/noncopyable.hpp>
#include <memory>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::personalities {
class KvPersonality;
}

namespace orvia::config_toolkit::config_hw {

// The design model behind the backend; so far the operations through which personalities are read, placed and
// written.
class IKvDesignManager : private boost::noncopyable
{
public:
    virtual ~IKvDesignManager() = default;

    virtual QStringList getDeviceIds() = 0;
    // The location texts of the device that hold a personality.
    virtual QStringList getPersonalityLocations(const QString &deviceId) = 0;
    // The personality at the location; an empty pointer when none is placed there.
    virtual KvResultOrError<std::shared_ptr<personalities::KvPersonality>>
    getPersonality(const QString &deviceId, const QString &location, bool refresh) = 0;
    // Creates, replaces or removes the personality at the location from the template of that key.
    virtual KvError setPersonality(const QString &deviceId, const QString &location, const QString &lockReason,
                                   const QString &templateKey,
                                   const std::vector<std::pair<QString, QString>> &parameterValues)
        = 0;
    virtual KvError setParameter(const QString &deviceId, const QString &location, const QString &parameterId,
                                 const QString &value)
        = 0;
};

} // namespace orvia::config_toolkit::config_hw
