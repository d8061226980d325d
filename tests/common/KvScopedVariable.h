#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace orvia::test {

// Sets an environment variable of this process (to the value given) or clears it (for none) while it lives, then
// puts back what was there, set or not.
class KvScopedVariable
{
public:
    KvScopedVariable(const char *name, const char *value)
        : m_name(name)
        , m_saved(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        if (value)
            qputenv(m_name, value);
        else
            qunsetenv(m_name);
    }
    ~KvScopedVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }
    KvScopedVariable(const KvScopedVariable &) = delete;
    KvScopedVariable &operator=(const KvScopedVariable &) = delete;

private:
    const char *m_name;
    QByteArray m_saved;
    bool m_wasSet;
};

} // namespace orvia::test
