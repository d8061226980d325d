#pragma once

#include "toolkit/design/KvPinTake.h"

#include <QString>

#include <boost/noncopyable.hpp>
#include <memory>
#include <vector>

namespace orvia::config::ipc {
class ConfiguratorBackendIf;
}

namespace orvia::config_toolkit::config_hw {
struct KvDesignEditRecords;
}

namespace orvia::config_toolkit {

// What the design-file manager holds for one open design: the backend service and the library it runs on.
class IKvBackendServer : private boost::noncopyable
{
public:
    virtual ~IKvBackendServer() = default;

    // Valid until the server is destroyed; the caller does not own it.
    virtual ::orvia::config::ipc::ConfiguratorBackendIf *backend() = 0;
    virtual QString libraryPath() const = 0;
    // Where the library was found (a KvDeviceSupportLibrarySource number).
    virtual int librarySource() const = 0;
    // Whether the library's tool programs may run: true for a library the user chose or confirmed.
    virtual bool toolProgramsAllowed() const = 0;
    // The user confirmed the library after being asked: its tool programs may run from now on.
    virtual void allowToolPrograms() = 0;
    // Starts making ready, on a second thread, what a code generation will need of the library (nothing that a
    // result depends on); returns at once.
    virtual void prepareCodeGeneration() { }
    // The takes of pins that the open design's device holds (KvDesignNetlist::pinTakes); none by default.
    virtual std::vector<KvPinTake> pinTakes(const QString &deviceId)
    {
        Q_UNUSED(deviceId)
        return {};
    }
    // What the device's netlist learnt from its edits (KvDesignEditRecords), and the same put back; none, and
    // nothing put back, by default.
    virtual std::shared_ptr<const config_hw::KvDesignEditRecords> editRecords(const QString &deviceId)
    {
        Q_UNUSED(deviceId)
        return {};
    }
    virtual void restoreEditRecords(const QString &deviceId,
                                    const std::shared_ptr<const config_hw::KvDesignEditRecords> &records)
    {
        Q_UNUSED(deviceId)
        Q_UNUSED(records)
    }
};

} // namespace orvia::config_toolkit
