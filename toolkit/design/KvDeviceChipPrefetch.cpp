#include "toolkit/design/KvDeviceChipPrefetch.h"

#include "shell/KvWorkerObjects.h"
#include "shell/KvXmlEntityCheck.h"
#include "toolkit/design/KvDesignDeviceContext.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/fitter/fitlib/KvFitChip.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/projmgmt/KvDesignFileLimits.h"

#include <QFile>
#include <QThread>
#include <QXmlStreamReader>

#include <algorithm>

namespace orvia::config_toolkit::config_hw {

KvDeviceChipPrefetch::KvDeviceChipPrefetch(const QString &designPath, const Registry &registry)
    : m_owner(QThread::currentThread())
    , m_ownerObjects(KvWorkerObjects::current())
{
    // The first holder of messages installs their handler: here, not on the thread.
    const KvHeldMessages handlerInstalled;
    m_thread.reset(QThread::create([this, designPath, &registry] { run(designPath, registry); }));
    m_thread->start();
}

KvDeviceChipPrefetch::~KvDeviceChipPrefetch()
{
    wait();
}

std::vector<QString> KvDeviceChipPrefetch::designDeviceMpns(const QString &designPath)
{
    std::vector<QString> mpns;
    // Within the limits the design's reader keeps: a file it would refuse is not read ahead either.
    QFile file(designPath);
    if (devicedb::openWithinLimits(file).isFailure() || declaresXmlEntities(file))
        return mpns;
    QXmlStreamReader reader(&file);
    // The design's root, its device list and each device: every other element is skipped whole. No more devices
    // are read than the design's reader takes.
    const qint64 maxDevices = projmgmt::KvDesignFileLimits::current().maxDevices;
    while (qint64(mpns.size()) < maxDevices && reader.readNextStartElement()) {
        const QStringRef name = reader.name();
        if (name == QLatin1String("Design") || name == QLatin1String("Devices"))
            continue;
        if (name == QLatin1String("Device"))
            mpns.push_back(reader.attributes().value(QLatin1String("mpn")).toString());
        reader.skipCurrentElement();
    }
    return mpns;
}

void KvDeviceChipPrefetch::wait()
{
    if (m_thread)
        m_thread->wait();
}

std::optional<KvDeviceChipPrefetch::Built> KvDeviceChipPrefetch::take(const devicedb::KvDcDevice *device)
{
    wait();
    for (Entry &entry : m_entries) {
        if (entry.device == device) {
            // What a failed build said is not given: the context's own build says it again.
            if (entry.built)
                entry.messages->give();
            return std::exchange(entry.built, std::nullopt);
        }
    }
    return std::nullopt;
}

void KvDeviceChipPrefetch::run(const QString &designPath, const Registry &registry)
{
    KvWorkerObjects objects;
    for (const QString &mpn : designDeviceMpns(designPath)) {
        const auto found = registry.find(mpn);
        if (found == registry.end())
            continue;
        const devicedb::KvDcDevice *device = found->second;
        if (std::none_of(m_entries.begin(), m_entries.end(),
                         [device](const Entry &entry) { return entry.device == device; }))
            m_entries.push_back({ device, std::nullopt, std::make_unique<KvHeldMessages>() });
    }
    for (Entry &entry : m_entries) {
        entry.messages->hold();
        try {
            Built built;
            built.chip = createDeviceChip(*entry.device);
            built.graph = buildDeviceRoutingGraph(*built.chip);
            entry.built = std::move(built);
        } catch (...) {
            // The context builds the pair itself and meets the failure there.
        }
        entry.messages->release();
    }
    objects.moveTo(m_owner, m_ownerObjects);
}

} // namespace orvia::config_toolkit::config_hw
