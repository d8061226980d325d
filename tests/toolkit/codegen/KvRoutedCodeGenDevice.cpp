/*
 * Answers the code generator from two sources: the routed device, which supplies profiles and
 * connectivity contributors, and the placements given at construction, which are looked up by
 * location text. The contributors get callbacks that capture this object, so it has to stay alive
 * for as long as they may call them.
 */
#include "tests/toolkit/codegen/KvRoutedCodeGenDevice.h"

#include "tests/toolkit/codegen/KvRoutedExampleDevice.h"
#include "toolkit/devicedb/KvHwBlockProfileLookup.h"

namespace orvia::test {

using namespace config_toolkit;
using namespace config_toolkit::config_hw::codegen;

KvRoutedCodeGenDevice::KvRoutedCodeGenDevice(std::string id, KvRoutedExampleDevice &routed, std::vector<Placed> placed,
                                             QHash<QString, QStringList> blockAliases)
    : m_id(std::move(id))
    , m_routed(routed)
    , m_placed(std::move(placed))
    , m_blockAliases(std::move(blockAliases))
{
    // Context i belongs to placement i, and personalities() relies on that pairing. It hands out
    // plain pointers to the contexts, which stay owned here.
    for (const Placed &one : m_placed)
        m_contexts.push_back(std::make_unique<KvInstanceContext>(one.instance));
}

KvRoutedCodeGenDevice::~KvRoutedCodeGenDevice() = default;

std::vector<devicedb::KvHwBlockProfile> KvRoutedCodeGenDevice::archViewProfiles() const
{
    QList<devicedb::KvHwBlockProfile> profiles;
    devicedb::appendArchViewProfiles(profiles, m_routed.device());
    return { profiles.begin(), profiles.end() };
}

std::vector<KvCodeGenPersonality> KvRoutedCodeGenDevice::personalities()
{
    std::vector<KvCodeGenPersonality> result;
    for (std::size_t i = 0; i < m_placed.size(); ++i) {
        const Placed &one = m_placed[i];
        // A location that the lookup can't resolve still gives a personality, only without a
        // profile.
        const auto profile = devicedb::findHwBlockProfile(m_routed.device(), one.location);
        KvFirmwareRecord firmware { one.items, m_contexts[i].get(), one.aliases };
        // The record holds its own copy of the items, so the define put in front here doesn't pile
        // up when personalities() is called again.
        firmware.items.defines.insert(firmware.items.defines.begin(), enabledDefine());
        result.push_back({ one.location,
                           profile.isSuccess() ? std::optional(profile.value()) : std::nullopt,
                           std::move(firmware), one.requirements });
    }
    return result;
}

std::vector<std::unique_ptr<IKvConnectivityGenContributor>> KvRoutedCodeGenDevice::createContributors()
{
    return m_routed.contributors([this](const QString &location) { return instanceNameAt(location); },
                                 [this](const QString &location) { return aliasesAt(location); });
}

QString KvRoutedCodeGenDevice::instanceNameAt(const QString &location) const
{
    for (const Placed &one : m_placed) {
        if (one.location == location)
            return one.instance;
    }
    // A block without a placement goes by its location text, for example tcpwm[0].
    return location;
}

QStringList KvRoutedCodeGenDevice::aliasesAt(const QString &location) const
{
    // A placement decides the aliases of its location even when its list is empty; the block
    // aliases are asked only for locations without one, and an unknown location gives an empty
    // list.
    for (const Placed &one : m_placed) {
        if (one.location == location)
            return one.aliases;
    }
    return m_blockAliases.value(location);
}

} // namespace orvia::test
