#pragma once

#include "toolkit/design/IKvDesignManager.h"
#include "toolkit/design/IKvDesignManagerFactory.h"

#include <memory>

namespace orvia::config_toolkit {
struct KvBackendEnvironment;
}

namespace orvia::config_toolkit::projmgmt {
class KvDesignFile;
}

namespace orvia::config_toolkit::config_hw {

// Makes the design model of a design file that has been read, over the environment of the open design.
class KvDesignManagerFactory : public IKvDesignManagerFactory
{
public:
    explicit KvDesignManagerFactory(KvBackendEnvironment *environment);
    ~KvDesignManagerFactory() override;

    // Takes the file over; the model's exceptions (an unsupported device) pass to the caller, and the file is
    // released with the half-built model.
    std::unique_ptr<IKvDesignManager> createDesignManager(std::unique_ptr<projmgmt::KvDesignFile> designFile) override;

private:
    KvBackendEnvironment *m_environment;
};

} // namespace orvia::config_toolkit::config_hw
