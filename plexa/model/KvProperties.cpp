/*
 * Lists properties and passes their changes on by one of two routes chosen in addProperty: a
 * direct entry in the property for those that end with the set, a signal connection for the rest.
 * Display groups and the title property are made on first request, so const getters may create
 * objects.
 */
#include "plexa/model/KvProperties.h"

#include "plexa/model/KvPropertyGroup.h"
#include "plexa/model/KvPropertyString.h"

#include <algorithm>

namespace orvia::plexa::common {

namespace {

constexpr std::size_t initialCapacity = 8;

} // namespace

KvProperties::KvProperties(const QString &id, const QString &title, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_title(title)
{
}

KvPropertyString *KvProperties::titleProperty() const
{
    if (!m_titleProperty) {
        m_titleProperty = new KvPropertyString(m_id, m_title, QString(), const_cast<KvProperties *>(this));
        m_titleProperty->setEditable(false);
    }
    return m_titleProperty;
}

KvProperties *KvProperties::addProperty(KvProperty *property)
{
    // Most sets and groups hold a handful of properties; growing one at a time would reallocate every set
    // several times in a large configuration.
    if (m_properties.empty())
        m_properties.reserve(initialCapacity);
    m_properties.push_back(property);
    // The property keeps a bare pointer to this set, which is sound only if it cannot announce
    // after the set is gone. For other owners a connection is used, as Qt drops it when either end
    // is destroyed.
    if (outlives(property))
        property->m_listingSets.append(this);
    else
        connect(property, &KvProperty::valueChanged, this, &KvProperties::propertyValueChanged);
    return this;
}

// Asked once, when the property is listed, so a property must not be moved to a longer-lived
// parent afterwards.
bool KvProperties::outlives(const KvProperty *property) const
{
    for (const QObject *ancestor = property->parent(); ancestor; ancestor = ancestor->parent()) {
        if (ancestor == m_lifetimeOwner)
            return true;
    }
    return false;
}

void KvProperties::addGroup(const QString &title, std::initializer_list<KvProperty *> properties)
{
    for (KvProperty *property : properties)
        addProperty(property);
    // The plan copies the pointers into a vector because the initializer list's array does not
    // last beyond the call.
    m_plannedGroups.push_back({ title, properties });
}

const std::vector<KvPropertyGroup *> &KvProperties::groups() const
{
    if (!m_plannedGroups.empty())
        const_cast<KvProperties *>(this)->buildPlannedGroups();
    return m_groups;
}

void KvProperties::buildPlannedGroups()
{
    std::vector<PlannedGroup> planned;
    // Emptying the member first means a groups() call made during the build finds no plans and
    // cannot build them twice.
    planned.swap(m_plannedGroups);
    for (const PlannedGroup &plan : planned) {
        auto *group = new KvPropertyGroup(this, plan.title);
        // The set lists the properties already; the group lists them on its own.
        for (KvProperty *property : plan.properties)
            group->KvProperties::addProperty(property);
    }
}

KvProperty *KvProperties::findProperty(QStringView id) const
{
    for (KvProperty *property : m_properties) {
        if (property->id() == id)
            return property;
    }
    return nullptr;
}

const QString &KvProperties::id() const
{
    return m_id;
}

void KvProperties::storeProjectValues()
{
    for (KvProperty *property : m_properties)
        property->storeProjectValue();
    // Sent after the loop, so receivers find every listed property already updated.
    emit proValuesStored();
}

void KvProperties::assignProperties(const KvProperties &other)
{
    // With lists of 5 and 3 only the first 3 pairs are copied.
    const std::size_t count = std::min(m_properties.size(), other.m_properties.size());
    for (std::size_t i = 0; i < count; ++i)
        m_properties[i]->assign(*other.m_properties[i]);
}

// A property whose own signals are still blocked stays silent, so unblock before calling this.
void KvProperties::onConfigLoaded()
{
    for (KvProperty *property : m_properties)
        property->notifyValueChanged();
}

} // namespace orvia::plexa::common

#include "moc_KvProperties.cpp"
