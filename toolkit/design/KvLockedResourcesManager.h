#pragma once

#include "base/KvError.h"
#include "toolkit/design/IKvLockedResourcesManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QList>
#include <QString>

#include <set>

class QIODevice;

namespace orvia::config_toolkit::config_hw {

// Reads the design folder's reservation list "kvreservedresources.list" once, when made: "[Device=<part number>]"
// sections (the n-th section of a name stands for the device "<name>[n]") with "[Blocks]" and
// "[RoutingResources]" subsections, one entry per line, "#" starting a comment. Problems of the list are kept as
// errors and reported as notices; they never stop a design from loading.
class KvLockedResourcesManager : public IKvLockedResourcesManager
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::KvLockedResourcesManager)

public:
    static constexpr const char *fileName = "kvreservedresources.list";
    // A longer list is not read: it counts as unreadable.
    static constexpr qint64 maxFileSize = 4 * 1024 * 1024;

    explicit KvLockedResourcesManager(const QDir &designFolder);

    QString getLockReason(const QString &deviceId, const fitter::fitlib::KvFitChipLocation &location) const override;
    bool isLocked(const QString &deviceId, const fitter::fitlib::KvFitChipLocation &location) const override;
    void addNotices(std::vector<personalities::KvDesignNotice> &notices,
                    const std::vector<KvLockedResourcesDevice> &devices) const override;
    KvLockOwner getRoutingLockReason(const QString &deviceId, const KvReservedRoutingEntry &entry) const override;
    const RoutingEntries &getReservedRoutingResources(const QString &deviceId) const override;

    // The problems met while reading, in the order met.
    const QList<KvError> &errors() const { return m_errors; }
    QString path() const { return m_path; }

private:
    void read();
    void readLines(QIODevice &file);
    void readEntry(const QString &token, const QString &line, const QString &device, int subsection);
    QString lockReason() const;
    void addDeviceNotices(std::vector<personalities::KvDesignNotice> &notices,
                          const KvLockedResourcesDevice &device) const;

    QHash<QString, std::set<fitter::fitlib::KvFitChipLocation>> m_reservedBlocks;
    QHash<QString, RoutingEntries> m_reservedRouting;
    QList<KvError> m_errors;
    QString m_path;
};

} // namespace orvia::config_toolkit::config_hw
