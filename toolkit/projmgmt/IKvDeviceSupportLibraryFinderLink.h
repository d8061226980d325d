#pragma once

#include "base/KvError.h"
#include "base/KvResultOrError.h"
#include "toolkit/projmgmt/KvDeviceSupportLibrarySource.h"

#include <QString>

#include <boost/noncopyable.hpp>

namespace orvia::config_toolkit::projmgmt {

// One place where a device support library may be found.
class IKvDeviceSupportLibraryFinderLink : private boost::noncopyable
{
public:
    virtual ~IKvDeviceSupportLibraryFinderLink() = default;

    virtual KvDeviceSupportLibrarySource source() const = 0;
    virtual KvResultOrError<QString> find() = 0;
    // Whether a path this link found is one the user chose or confirmed. Decided by the link itself: the
    // design's own hint shares its source value with the user's choice in a new design.
    virtual bool confirms(const QString &foundPath) const = 0;
};

// "No 'device support library' path provided.", shared by every link and chain.
const KvError &noLibraryPathError();

} // namespace orvia::config_toolkit::projmgmt
