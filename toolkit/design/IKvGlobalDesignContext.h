#pragma once

#include <boost/noncopyable.hpp>

namespace orvia::config_toolkit::config_hw {

// The design-wide context that device data hands to its users; nothing of it is called yet.
class IKvGlobalDesignContext : private boost::noncopyable
{
public:
    virtual ~IKvGlobalDesignContext() = default;
};

} // namespace orvia::config_toolkit::config_hw
