#include "toolkit/design/KvDeviceChipPrefetch.h"

#include "base/KvWorkerObjects.h"
#include "base/KvXmlEntityCheck.h"
#include "toolkit/design/KvDesignDeviceContext.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "toolkit/fitter/fitlib/KvFitChip.h"
#include "toolkit/fitter/router/KvRoutingGraph.h"
#include "toolkit/projmgmt/KvDesignFileLimits.h"

#include <QFile>
#include <QThread>
#include <QXmlStreamReader>

#include <algorithm>
#include <new>

namespace orvia::config_toolkit::config_hw {

namespace {

constexpr int maxPrefetchDepth = 64;

} // namespace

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
    // The devices of the design's device list, Design/Devices/Device; no more elements or devices are read than the
    // design's reader takes.
    const projmgmt::KvDesignFileLimits &limits = projmgmt::KvDesignFileLimits::current();
    const QLatin1String path[] = { QLatin1String("Design"), QLatin1String("Devices"), QLatin1String("Device") };
    int depth = 0;
    int matched = 0; // how many levels of the open elements follow the path
    for (qint64 elements = 0; !reader.atEnd() && qint64(mpns.size()) < limits.maxDevices;) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            matched = std::min(matched, --depth);
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // A design's device list lies three levels deep and its deepest element a few more: a file nested far deeper
        // is left to the design's reader, which keeps its own limits.
        if (++elements > limits.maxElements || depth > maxPrefetchDepth)
            return {};
        if (matched == depth++ && matched < 3 && reader.name() == path[matched]) {
            if (++matched == 3)
                mpns.push_back(reader.attributes().value(QLatin1String("mpn")).toString());
        }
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
        } catch (const std::bad_alloc &) {
            throw; // memory that ran out ends the run with its own message
        } catch (...) {
            // The context builds the pair itself and meets the failure there.
        }
        entry.messages->release();
    }
    objects.moveTo(m_owner, m_ownerObjects);
}

} // namespace orvia::config_toolkit::config_hw
