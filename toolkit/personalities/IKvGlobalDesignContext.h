#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/personalities/KvPersonalityRecord.h"

#include <QString>

#include <memory>
#include <vector>

#include <boost/noncopyable.hpp>

namespace orvia::config_toolkit::validation {
class KvConstraintBase;
}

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
    // The constraints that the design's personalities place on the device's location.
    virtual std::vector<std::shared_ptr<validation::KvConstraintBase>> constraintsAt(const QString &deviceId,
                                                                                     const QString &location)
        = 0;
    // Rewrites every parameter expression of the design that names oldName to name newName.
    virtual void replaceParameterReferences(const QString &oldName, const QString &newName) = 0;
    virtual eval::KvExprContextPersonalityGloballyExposedMembers *getGloballyExposedMembersContext() = 0;
};

} // namespace orvia::config_toolkit::config_hw
