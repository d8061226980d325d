/*
 * Builds the design model: each call hands the design file over to a new KvDesignManager, along
 * with the stored environment pointer, which is not owned and must outlive the models made with
 * it.
 */
#include "toolkit/design/KvDesignManagerFactory.h"

#include "toolkit/design/KvDesignManager.h"
#include "toolkit/projmgmt/KvDesignFile.h"

namespace orvia::config_toolkit::config_hw {

KvDesignManagerFactory::KvDesignManagerFactory(KvBackendEnvironment *environment)
    : m_environment(environment)
{
}

KvDesignManagerFactory::~KvDesignManagerFactory() = default;

std::unique_ptr<IKvDesignManager>
KvDesignManagerFactory::createDesignManager(std::unique_ptr<projmgmt::KvDesignFile> designFile)
{
    return std::make_unique<KvDesignManager>(std::move(designFile), m_environment);
}

} // namespace orvia::config_toolkit::config_hw
