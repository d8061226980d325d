/*
 * Links a display group to its owning set on construction; addProperty returns the group, so
 * chained calls keep feeding both the set and the group.
 */
#include "plexa/model/KvPropertyGroup.h"

namespace orvia::plexa::common {

KvPropertyGroup::KvPropertyGroup(KvProperties *owner, const QString &title)
    : KvProperties(owner->id(), title, owner)
    , m_owner(owner)
{
    owner->m_groups.push_back(this);
    m_lifetimeOwner = owner;
}

KvPropertyGroup *KvPropertyGroup::addProperty(KvProperty *property)
{
    m_owner->addProperty(property);
    KvProperties::addProperty(property);
    return this;
}

} // namespace orvia::plexa::common

#include "moc_KvPropertyGroup.cpp"
