/*
 * Keeps a list of text entries that is exchanged as one comma-joined text and can be held to a
 * fixed count. setVariantValue splits and pads the incoming text, while setCount reshapes the
 * current, project and default lists directly. A separate copy of the last stored project list
 * lets entries dropped by a smaller count return when the count grows again.
 */
#include "plexa/model/KvPropertyStringList.h"

namespace orvia::plexa::common {

namespace {

// Entry i of the list when it exists and is not empty, else the fallback.
QString entryOr(const QStringList &list, int i, const QString &fallback)
{
    if (i < list.size() && !list.at(i).isEmpty())
        return list.at(i);
    return fallback;
}

} // namespace

KvPropertyStringList::KvPropertyStringList(const QString &id, const QString &name, const QString &defaultItem,
                                           QObject *parent)
    : KvPropertyImpl<QStringList>(id, name, QStringList { defaultItem }, parent)
    , m_defaultItem(defaultItem)
    , m_storedProjectItems(m_value)
{
    setSelectedItems(m_value);
}

bool KvPropertyStringList::setVariantValue(const QVariant &value)
{
    if (!value.canConvert<QString>())
        return false;
    const QString text = value.toString();
    QStringList list { m_defaultItem };
    if (!text.isEmpty())
        list = text.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (m_count >= 0) {
        // A lone entry stands for the whole list: with a count of 3, "5" becomes 5,5,5, while
        // "5,6" gets the default item as its third entry. A list longer than the count is not cut
        // here.
        if (list.size() == 1) {
            const QString single = list.first();
            while (list.size() < m_count)
                list.append(single);
        }
        while (list.size() < m_count)
            list.append(m_defaultItem);
    }
    setSelectedItems(list);
    setValue(list);
    return true;
}

QVariant KvPropertyStringList::textOf(const QStringList &list) const
{
    return QVariant(list.isEmpty() ? m_defaultItem : list.join(QLatin1Char(',')));
}

QVariant KvPropertyStringList::value() const
{
    return textOf(m_value);
}

QVariant KvPropertyStringList::projectValue() const
{
    return textOf(m_projectValue);
}

QVariant KvPropertyStringList::defaultValue() const
{
    return textOf(m_defaultValue);
}

void KvPropertyStringList::setIntValue(unsigned) { }

unsigned KvPropertyStringList::intValue() const
{
    return 0;
}

QString KvPropertyStringList::codeText() const
{
    return QString();
}

void KvPropertyStringList::storeProjectValue()
{
    m_projectValue = m_value;
    // Kept apart because setCount overwrites m_projectValue with a list of the new length.
    m_storedProjectItems = m_value;
}

void KvPropertyStringList::assign(const KvProperty &other)
{
    KvPropertyImpl<QStringList>::assign(other);
    if (const auto *same = qobject_cast<const KvPropertyStringList *>(&other)) {
        m_defaultItem = same->m_defaultItem;
        m_count = same->m_count;
        m_storedProjectItems = same->m_storedProjectItems;
    }
}

void KvPropertyStringList::setCount(int count)
{
    if (count == m_count)
        return;
    QStringList value;
    QStringList projectValue;
    QStringList defaultValue;
    for (int i = 0; i < count; ++i) {
        value.append(entryOr(m_value, i, m_defaultItem));
        // Stored entries 1,2,3 shrink to 1 under setCount(1) and return as 1,2,3 under
        // setCount(3); the current value would return as 1 followed by two default items.
        projectValue.append(entryOr(m_storedProjectItems, i, m_defaultItem));
        defaultValue.append(m_defaultItem);
    }
    m_count = count;
    m_value = value;
    m_projectValue = projectValue;
    m_defaultValue = defaultValue;
}

} // namespace orvia::plexa::common

#include "moc_KvPropertyStringList.cpp"
