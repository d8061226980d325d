#pragma once

#include "shell/KvResultOrError.h"
#include "toolkit/design/KvPersonalityRecord.h"

#include <QString>

#include <vector>

#include <boost/noncopyable.hpp>

namespace orvia::config_toolkit::config_hw {

namespace eval {
class KvExprContextPersonalityGloballyExposedMembers;
}

// The design-wide context: the personalities of every device of the design and the exposed members across them.
class IKvGlobalDesignContext : private boost::noncopyable
{
public:
    virtual ~IKvGlobalDesignContext() = default;

    // Every personality whose location type path the pattern matches (unanchored), devices in design order.
    virtual std::vector<KvPersonalityRecord> findPersonalities(const QString &pattern) = 0;
    // The first personality whose identifier name is the name; "No personality with the name '%1' was found."
    virtual KvResultOrError<KvPersonalityRecord> getPersonalityByName(const QString &name) = 0;
    virtual eval::KvExprContextPersonalityGloballyExposedMembers *getGloballyExposedMembersContext() = 0;
};

} // namespace orvia::config_toolkit::config_hw
