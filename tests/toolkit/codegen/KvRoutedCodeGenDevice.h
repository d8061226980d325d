#pragma once

#include "tests/toolkit/codegen/KvCodeGenTestSupport.h"
#include "toolkit/codegen/IKvCodeGenDevice.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace orvia::test {

class KvRoutedExampleDevice;

// A routed part of the example library as the code generator sees a device of a design: the arch view's real
// profiles, the personalities placed on it (each with its instance name, aliases and firmware items) and the
// connectivity contributors over its chip model.
class KvRoutedCodeGenDevice : public config_toolkit::config_hw::codegen::IKvCodeGenDevice
{
public:
    struct Placed
    {
        QString location;
        QString instance;
        QStringList aliases;
        config_toolkit::personalities::KvPersonalityFirmware items;
        config_toolkit::config_hw::codegen::KvRequiredVersions requirements;
    };

    // The routed device must outlive this one; blockAliases are the aliases the design stores for blocks without
    // a personality.
    KvRoutedCodeGenDevice(std::string id, KvRoutedExampleDevice &routed, std::vector<Placed> placed,
                          QHash<QString, QStringList> blockAliases = {});
    ~KvRoutedCodeGenDevice() override;

    std::string deviceId() const override { return m_id; }
    std::vector<config_toolkit::devicedb::KvHwBlockProfile> archViewProfiles() const override;
    std::vector<config_toolkit::config_hw::codegen::KvCodeGenPersonality> personalities() override;
    void resetCodeGenerator() override {}
    std::vector<std::unique_ptr<config_toolkit::config_hw::codegen::IKvConnectivityGenContributor>>
    createContributors() override;

private:
    QString instanceNameAt(const QString &location) const;
    QStringList aliasesAt(const QString &location) const;

    std::string m_id;
    KvRoutedExampleDevice &m_routed;
    std::vector<Placed> m_placed;
    QHash<QString, QStringList> m_blockAliases;
    std::vector<std::unique_ptr<KvInstanceContext>> m_contexts;
};

} // namespace orvia::test
