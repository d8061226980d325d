/*
 * Creates backend handlers that are all given the same environment, design manager factory,
 * migration manager and read-only setting. Thrift connections and callers in this process both end
 * up in createHandler, and each handler goes back through releaseHandler.
 */
#include "toolkit/design/KvConfiguratorBackendFactory.h"

#include "toolkit/design/KvConfiguratorBackendImpl.h"

#include <memory>

namespace orvia::config_toolkit::ipc {

// The pointers are stored without being checked or owned, and the flag is kept as 1 or 0 for the
// handlers.
KvConfiguratorBackendFactory::KvConfiguratorBackendFactory(KvBackendEnvironment *environment,
                                                           config_hw::IKvDesignManagerFactory *designManagerFactory,
                                                           migration::IKvMigrationManager *migrationManager,
                                                           bool readOnly)
    : m_environment(environment)
    , m_designManagerFactory(designManagerFactory)
    , m_migrationManager(migrationManager)
    , m_readOnly(readOnly ? 1 : 0)
{
}

::orvia::config::ipc::ConfiguratorBackendIf *
KvConfiguratorBackendFactory::getHandler(const ::apache::thrift::TConnectionInfo &)
{
    return createHandler();
}

impl::KvConfiguratorBackendImpl *KvConfiguratorBackendFactory::createHandler()
{
    // The caller holds a raw pointer, so a handler that is not given to releaseHandler leaks.
    return new impl::KvConfiguratorBackendImpl(m_environment, m_designManagerFactory, m_migrationManager,
                                               m_readOnly);
}

void KvConfiguratorBackendFactory::releaseHandler(::orvia::config::ipc::ConfiguratorBackendIf *handler)
{
    // The unique_ptr deletes the handler through its interface type when the function returns, so
    // the pointer must not be used or released again.
    std::unique_ptr<::orvia::config::ipc::ConfiguratorBackendIf> released(handler);
}

} // namespace orvia::config_toolkit::ipc
