#pragma once

#include "base/KvError.h"
#include "base/KvResultOrError.h"
#include "toolkit/codegen/KvFirmwareRecord.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvia::config_toolkit::personalities {

class KvPersonality;

// The firmware of one device's placed personalities: records for the section writers, the cached code preview
// of one personality and the configuration tools a list of personalities names.
class IKvCodeGenerator : public QObject
{
    Q_OBJECT

public:
    IKvCodeGenerator() = default;
    IKvCodeGenerator(const IKvCodeGenerator &) = delete;
    IKvCodeGenerator &operator=(const IKvCodeGenerator &) = delete;

    virtual KvResultOrError<QString> preview(const QStringList &aliases, const KvPersonality *personality,
                                             const QString &baseName)
        = 0;
    virtual void appendFirmware(std::vector<config_hw::codegen::KvFirmwareRecord> &records,
                                const std::vector<const KvPersonality *> &personalities)
        = 0;
    virtual KvError collectTools(std::vector<config_hw::codegen::KvToolInvocation> &invocations,
                                 const std::vector<const KvPersonality *> &personalities)
        = 0;

public slots:
    virtual void reset() = 0;
    virtual void resetPersonality(const orvia::config_toolkit::personalities::KvPersonality *personality) = 0;
};

} // namespace orvia::config_toolkit::personalities
