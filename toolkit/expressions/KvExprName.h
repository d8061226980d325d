#pragma once

#include <QString>

namespace orvia::config_toolkit::expressions {

// An identifier's name, interned: every KvExprName of the same text refers to one entry kept for the life of the
// process, so that two names compare by a pointer instead of by their texts. Made once where a name is known
// ahead (by the evaluation form of an expression, by a context for the names it answers), then copied freely.
class KvExprName
{
public:
    // The one name of this text; interning locks a table of its own, so any thread may make names.
    explicit KvExprName(const QString &text);

    const QString &text() const { return *m_text; }

    bool operator==(const KvExprName &other) const { return m_text == other.m_text; }
    bool operator!=(const KvExprName &other) const { return m_text != other.m_text; }

private:
    const QString *m_text;
};

} // namespace orvia::config_toolkit::expressions
