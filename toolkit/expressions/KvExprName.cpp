#include "toolkit/expressions/KvExprName.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <unordered_set>

namespace orvia::config_toolkit::expressions {

namespace {

struct TextHash
{
    std::size_t operator()(const QString &text) const { return qHash(text, 0); }
};

// The interned texts. The elements of an unordered set stay where they are while others are added, so a name's
// pointer stays valid; nothing is ever removed.
struct NameTable
{
    QMutex mutex;
    std::unordered_set<QString, TextHash> texts;
};

NameTable &nameTable()
{
    static NameTable table;
    return table;
}

} // namespace

KvExprName::KvExprName(const QString &text)
{
    NameTable &table = nameTable();
    QMutexLocker lock(&table.mutex);
    m_text = &*table.texts.insert(text).first;
}

} // namespace orvia::config_toolkit::expressions
