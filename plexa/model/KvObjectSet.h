#pragma once

#include <QObject>
#include <QVector>

#include <utility>

namespace orvia::plexa::common {

// An ordered list that owns its objects: clearing or destroying the set deletes every object in the list.
template<typename T> class KvObjectSet : public QObject
{
public:
    explicit KvObjectSet(QObject *parent)
        : QObject(parent)
    {
    }
    ~KvObjectSet() override { clear(); }

    KvObjectSet(const KvObjectSet &) = delete;
    KvObjectSet &operator=(const KvObjectSet &) = delete;

    // The list itself, open to direct changes by the owner's users.
    QVector<T *> &items() { return m_items; }
    const QVector<T *> &items() const { return m_items; }
    int count() const { return m_items.size(); }
    T *at(int index) const { return m_items.at(index); }
    void append(T *object) { m_items.append(object); }

    // Deletes the object at the index and takes it out of the list.
    void removeAt(int index) { delete m_items.takeAt(index); }
    // Puts the object in place of the one at the index, which is deleted.
    void replace(int index, T *object)
    {
        T *old = m_items.at(index);
        m_items[index] = object;
        delete old;
    }

    void clear()
    {
        const QVector<T *> items = std::exchange(m_items, {});
        qDeleteAll(items);
    }

private:
    QVector<T *> m_items;
};

} // namespace orvia::plexa::common
