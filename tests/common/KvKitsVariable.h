#pragma once

#include "tests/common/KvScopedVariable.h"

namespace orvia::test {

// Sets KV_SUPPORTED_KITS (to the value given) or clears it (for none) while it lives, then puts back what was there,
// set or not.
class KvKitsVariable : public KvScopedVariable
{
public:
    explicit KvKitsVariable(const char *value)
        : KvScopedVariable("KV_SUPPORTED_KITS", value)
    {
    }
};

} // namespace orvia::test
