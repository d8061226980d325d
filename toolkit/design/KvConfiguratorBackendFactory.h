#pragma once

#include "toolkit/ipc/ConfiguratorBackend.h"

#include <cstdint>

namespace orvia::config_toolkit {

struct KvBackendEnvironment;

namespace config_hw {
class IKvDesignManagerFactory;
}

namespace migration {
class IKvMigrationManager;
}

namespace ipc {

namespace impl {
class KvConfiguratorBackendImpl;
}

// Hands out backend handlers that share one open design's services; it owns none of them.
class KvConfiguratorBackendFactory : public ::orvia::config::ipc::ConfiguratorBackendIfFactory
{
public:
    // With readOnly set, the handlers take no lock file and refuse to save.
    KvConfiguratorBackendFactory(KvBackendEnvironment *environment,
                                 config_hw::IKvDesignManagerFactory *designManagerFactory,
                                 migration::IKvMigrationManager *migrationManager, bool readOnly);

    // A new handler with no design open; the connection record is not read.
    ::orvia::config::ipc::ConfiguratorBackendIf *getHandler(const ::apache::thrift::TConnectionInfo &connection) override;
    // The same handler, as the service in this process; released by releaseHandler.
    impl::KvConfiguratorBackendImpl *createHandler();
    // Destroys the handler, dropping its design without saving; a null handler is ignored.
    void releaseHandler(::orvia::config::ipc::ConfiguratorBackendIf *handler) override;

private:
    KvBackendEnvironment *m_environment;
    config_hw::IKvDesignManagerFactory *m_designManagerFactory;
    migration::IKvMigrationManager *m_migrationManager;
    int32_t m_readOnly;
};

} // namespace ipc
} // namespace orvia::config_toolkit
