#include "toolkit/designfile/KvDesignFileDeviceModifier.h"

namespace orvia::config_toolkit {

KvDesignFileDeviceModifier::KvDesignFileDeviceModifier(KvDesignFileManager *manager,
                                                       ::orvia::config::ipc::KvDcDevice device)
    : m_manager(manager)
    , m_device(std::move(device))
{
}

KvDesignFileDeviceModifier::~KvDesignFileDeviceModifier() = default;

} // namespace orvia::config_toolkit
