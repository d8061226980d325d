#pragma once

#include <boost/noncopyable.hpp>
#include <memory>

namespace orvia::config_toolkit::projmgmt {
class KvDesignFile;
}

namespace orvia::config_toolkit::config_hw {

class IKvDesignManager;

// Builds the design model of a design file that the backend service has read.
class IKvDesignManagerFactory : private boost::noncopyable
{
public:
    virtual ~IKvDesignManagerFactory() = default;

    // Takes the file over. Throws std::runtime_error when the model cannot be built (for example a device that
    // the library does not support).
    virtual std::unique_ptr<IKvDesignManager> createDesignManager(std::unique_ptr<projmgmt::KvDesignFile> designFile)
        = 0;
};

} // namespace orvia::config_toolkit::config_hw
