#include "plexa/model/KvPropertyGroup.h"

#include "plexa/model/KvBaseProperties.h"

namespace orvia::plexa::common {

KvPropertyGroup::KvPropertyGroup(KvBaseProperties *owner, const QString &title)
    : KvProperties(owner->id(), title, owner)
    , m_owner(owner)
{
    static_cast<KvProperties *>(owner)->m_groups.push_back(this);
    m_lifetimeOwner = owner;
}

KvPropertyGroup *KvPropertyGroup::addProperty(KvProperty *property)
{
    m_owner->addProperty(property);
    KvProperties::addProperty(property);
    return this;
}

} // namespace orvia::plexa::common
