#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace orvia::test {

// Sets KV_SUPPORTED_KITS (to the value given) or clears it (for none) while it lives, then puts back what was there,
// set or not.
class KvKitsVariable
{
public:
    explicit KvKitsVariable(const char *value)
        : m_saved(qgetenv("KV_SUPPORTED_KITS"))
        , m_wasSet(qEnvironmentVariableIsSet("KV_SUPPORTED_KITS"))
    {
        if (value)
            qputenv("KV_SUPPORTED_KITS", value);
        else
            qunsetenv("KV_SUPPORTED_KITS");
    }
    ~KvKitsVariable()
    {
        if (m_wasSet)
            qputenv("KV_SUPPORTED_KITS", m_saved);
        else
            qunsetenv("KV_SUPPORTED_KITS");
    }
    KvKitsVariable(const KvKitsVariable &) = delete;
    KvKitsVariable &operator=(const KvKitsVariable &) = delete;

private:
    QByteArray m_saved;
    bool m_wasSet;
};

} // namespace orvia::test
