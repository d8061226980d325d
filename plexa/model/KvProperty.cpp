/*
 * Holds the type-independent part of a property: texts, choices, errors and the announcement of
 * changes. The choice list is stored whole, with the excluded value beside it, and items() filters
 * on reading, so properties can go on sharing one list's data.
 */
#include "plexa/model/KvProperty.h"

#include "plexa/model/KvProperties.h"

namespace orvia::plexa::common {

KvProperty::KvProperty(const QString &id, const QString &name, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_name(name)
{
}

QString KvProperty::valueText() const
{
    return value().toString();
}

QString KvProperty::projectValueText() const
{
    return projectValue().toString();
}

QString KvProperty::defaultValueText() const
{
    return defaultValue().toString();
}

QVector<KvEnumItem> KvProperty::items() const
{
    if (m_excludedItem.isEmpty())
        return m_items;
    QVector<KvEnumItem> items;
    items.reserve(m_items.size());
    for (const KvEnumItem &item : m_items) {
        if (item.value.toString() != m_excludedItem)
            items.append(item);
    }
    return items;
}

void KvProperty::setItems(const QVector<KvEnumItem> &items)
{
    m_items = items;
    m_excludedItem.clear();
}

void KvProperty::setItemsExcept(const QVector<KvEnumItem> &items, const QString &excludedValue)
{
    m_items = items;
    m_excludedItem = excludedValue;
}

void KvProperty::appendItem(const KvEnumItem &item)
{
    // The exclusion is first worked into the list and then dropped; otherwise it could hide the
    // new item as well.
    m_items = items();
    m_excludedItem.clear();
    m_items.append(item);
}

void KvProperty::assign(const KvProperty &other)
{
    m_displayText = other.m_displayText;
    m_items = other.m_items;
    m_excludedItem = other.m_excludedItem;
    m_selectedItems = other.m_selectedItems;
}

void KvProperty::notifyValueChanged()
{
    // Blocking the property's signals would not stop the sets below, which emit their own signal,
    // so the block is checked by hand.
    if (signalsBlocked())
        return;
    for (KvProperties *set : m_listingSets)
        emit set->propertyValueChanged();
    emit valueChanged();
}

void KvProperty::addError(const QString &message)
{
    if (!m_errorText.isEmpty())
        m_errorText += QLatin1Char('\n');
    m_errorText += message;
}

} // namespace orvia::plexa::common

#include "moc_KvProperty.cpp"
