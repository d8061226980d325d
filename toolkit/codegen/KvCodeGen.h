#pragma once

#include "base/KvError.h"
#include "base/KvResultOrError.h"
#include "toolkit/codegen/IKvCodeGenDevice.h"
#include "toolkit/codegen/KvConnectivityContributors.h"
#include "toolkit/codegen/KvDesignRoutingData.h"
#include "toolkit/codegen/KvFileHeaderInfo.h"
#include "toolkit/personalities/KvDesignNotice.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

#include <functional>
#include <vector>

namespace orvia::config_toolkit::config_hw::codegen {

class IKvCodeGen
{
public:
    virtual KvResultOrError<std::vector<QFileInfo>> generate(const KvDesignRoutingData &routing,
                                                             const std::vector<personalities::KvDesignNotice> &notices)
        = 0;
    virtual KvError clean() = 0;
    virtual ~IKvCodeGen() = default;
};

// Writes the C configuration sources of a design into one output directory: the sentinel, the notices header,
// one pair per file group of the devices' block profiles (connectivity for a routing group, else the firmware
// of the group's personalities) and the wrapper pair. A group named like one of the fixed files or functions is
// refused; the pair an earlier run wrote for a group the design no longer has is removed. Every step's failure is
// collected into one summary.
class KvCodeGen : public QObject, public IKvCodeGen
{
    Q_OBJECT
public:
    // The library line of the file headers: the libraries folder and its version text (empty when unknown).
    using KvLibraryLine = std::function<std::pair<QString, QString>()>;

    KvCodeGen(std::vector<IKvCodeGenDevice *> devices, KvLibraryLine libraryLine, const QDir &outputDirectory);
    ~KvCodeGen() override;

    KvResultOrError<std::vector<QFileInfo>> generate(const KvDesignRoutingData &routing,
                                                     const std::vector<personalities::KvDesignNotice> &notices) override;
    // Deletes the generator's own files in the output directory (never through a link) and the directory when
    // that leaves it empty; other files, the Plexa tool's pair among them, stay.
    KvError clean() override;

    KvFileHeaderInfo headerLibraryLines() const;

public slots:
    void reset();

private:
    std::vector<devicedb::KvHwBlockProfile> sortedProfiles() const;
    // earlierOfSameName: the first profile of an earlier group whose file name differs from this group's only in
    // case, or null.
    KvError generateGroup(const std::vector<devicedb::KvHwBlockProfile> &group,
                          const devicedb::KvHwBlockProfile *earlierOfSameName, KvGeneratedFiles &files,
                          const KvDesignRoutingData &routing, const KvFileHeaderInfo &info);
    KvError writeGroupFiles(const std::vector<devicedb::KvHwBlockProfile> &group, KvGeneratedFiles &files,
                            const KvDesignRoutingData &routing, const KvFileHeaderInfo &info);

    QDir m_outputDirectory;
    std::vector<IKvCodeGenDevice *> m_devices;
    KvLibraryLine m_libraryLine;
    KvConnectivityContributors m_contributors;
};

} // namespace orvia::config_toolkit::config_hw::codegen
