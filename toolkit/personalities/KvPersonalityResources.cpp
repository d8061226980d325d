#include "toolkit/personalities/KvPersonalityResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerPersonalityBundle()
{
    Q_INIT_RESOURCE(personalities);
}

namespace orvia::config_toolkit::personalities {

void initPersonalityResources()
{
    static const bool registered = [] {
        registerPersonalityBundle();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace orvia::config_toolkit::personalities
