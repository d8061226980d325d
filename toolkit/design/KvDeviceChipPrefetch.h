#pragma once

#include "base/KvHeldMessages.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QThread;

namespace orvia::config_toolkit {
class KvWorkerObjects;
namespace devicedb {
class KvDcDevice;
}
namespace fitter::fitlib {
struct KvFitChip;
}
namespace fitter::router {
class KvRoutingGraph;
}
} // namespace orvia::config_toolkit

namespace orvia::config_toolkit::config_hw {

// The chips and routing graphs of a design's devices, built on a second thread while the design is locked and
// read, so that its device contexts take them instead of building them. The thread reads the design file's device
// list, the registry and the library's records of those devices and their files: nothing else may read the records
// until wait() has returned. The messages of each build are given where its pair is taken, and the objects made
// belong to the thread that made the prefetch, as if the pairs had been built there.
class KvDeviceChipPrefetch
{
public:
    struct Built
    {
        std::unique_ptr<fitter::fitlib::KvFitChip> chip;
        std::unique_ptr<fitter::router::KvRoutingGraph> graph;
    };

    using Registry = std::unordered_map<QString, devicedb::KvDcDevice *>;

    // Starts building, for each device of the library that the design file names, what its context would build;
    // make it on the thread that takes them. The registry must not change meanwhile.
    KvDeviceChipPrefetch(const QString &designPath, const Registry &registry);
    // Waits for the thread; what was not taken is dropped.
    ~KvDeviceChipPrefetch();
    KvDeviceChipPrefetch(const KvDeviceChipPrefetch &) = delete;
    KvDeviceChipPrefetch &operator=(const KvDeviceChipPrefetch &) = delete;

    // The device part numbers a design file names, in its order: read ahead of the design, without its checks.
    static std::vector<QString> designDeviceMpns(const QString &designPath);

    void wait();
    // The pair built for the device, once; none for a device that was not asked for, or whose build threw.
    std::optional<Built> take(const devicedb::KvDcDevice *device);

private:
    struct Entry
    {
        const devicedb::KvDcDevice *device;
        std::optional<Built> built;
        std::unique_ptr<KvHeldMessages> messages;
    };

    void run(const QString &designPath, const Registry &registry);

    std::vector<Entry> m_entries;
    QThread *const m_owner;
    KvWorkerObjects *const m_ownerObjects;
    std::unique_ptr<QThread> m_thread;
};

} // namespace orvia::config_toolkit::config_hw
