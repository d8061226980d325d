/*
 * Unites the locations and parameters that two changes touched; a name held by both stays single.
 */
#include "toolkit/designfile/KvDesignChangeSet.h"

namespace orvia::config_toolkit {

void KvDesignChangeSet::merge(const KvDesignChangeSet &other)
{
    locations.insert(other.locations.begin(), other.locations.end());
    paramIds.insert(other.paramIds.begin(), other.paramIds.end());
}

} // namespace orvia::config_toolkit
