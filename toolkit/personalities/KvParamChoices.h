#pragma once

#include "toolkit/personalities/KvParamChoiceEntry.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::parameters {

// The choices of a parameter by value, in insertion order; each value appears once.
class KvParamChoices
{
public:
    KvParamChoices();

    // Adds the entry at the end; an entry whose value is present already is dropped (the first one wins).
    bool insert(const KvParamChoiceEntry &entry);
    // Puts the entry in place of the one with the same value, keeping its position; adds it when absent.
    void replace(const KvParamChoiceEntry &entry);
    void clear();

    bool contains(const QString &value) const { return m_entries.count(value) != 0; }
    // The entry of the value, or null.
    const KvParamChoiceEntry *find(const QString &value) const;
    // The values in insertion order.
    const QStringList &values() const { return m_order; }
    // The entries in insertion order.
    std::vector<KvParamChoiceEntry> entries() const;
    int size() const { return m_order.size(); }
    bool isEmpty() const { return m_order.isEmpty(); }

private:
    std::unordered_map<QString, KvParamChoiceEntry> m_entries;
    QStringList m_order;
};

} // namespace orvia::config_toolkit::parameters
