#pragma once

#include "toolkit/design/IKvDesignValidator.h"
#include "toolkit/personalities/KvFixupRecord.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace orvia::config_toolkit::devicedb {
class KvDesignDeviceData;
}

namespace orvia::config_toolkit::config_hw {
class KvDesignNetlist;
}

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipLocation;
}

namespace orvia::config_toolkit::parameters {
class KvParam;
class KvParamMux;
} // namespace orvia::config_toolkit::parameters

namespace orvia::config_toolkit::personalities {
class IKvPersonalityEvaluator;
class KvPersonality;
struct KvPersonalityDrc;
} // namespace orvia::config_toolkit::personalities

namespace orvia::config_toolkit::projmgmt {
class KvDesignFileElementPersonalities;
struct KvDesignFileMuxData;
struct KvDesignFileNetData;
} // namespace orvia::config_toolkit::projmgmt

namespace orvia::config_toolkit::validation {

// Validation of one device: its personalities and the resources they take, the evaluator's notices, the
// connections of its netlist and the design rules of its personalities' templates. While a personality uses a
// location the device lacks, or one another personality already takes, or a template that is not there, the
// other checks stay silent: their findings would only follow from that error.
class KvDesignDeviceValidator : public IKvDesignValidator
{
    Q_OBJECT

public:
    // Nothing is owned. The device data gives the device's id, part number, library device, location tree,
    // netlist and (through its environment) the template manager; the personalities element is the device's
    // stored personalities, which the checks visit in location order. The evaluator's markedDirty resets the
    // validator.
    KvDesignDeviceValidator(devicedb::KvDesignDeviceData *deviceData, personalities::IKvPersonalityEvaluator *evaluator,
                            projmgmt::KvDesignFileElementPersonalities *personalities);
    ~KvDesignDeviceValidator() override;

    const std::vector<KvDesignNotice> &getNotices() override;
    void reset() override;

    // One ENABLE_BLOCK fix-up per newest template usable at the location, keeping only those with a parameter of
    // the id, or a mux whose common ports name it, when needed is not empty.
    static QList<personalities::KvFixupRecord> makeEnableBlockFixups(devicedb::KvDesignDeviceData &deviceData,
                                                                     const QString &location, const QString &needed);

private:
    enum class Visit { NetPort, MuxTerminal, ArmPort };

    // Returns whether the notices hold no ERROR afterwards.
    bool checkPersonalities(std::vector<KvDesignNotice> &notices);
    void checkPersonality(personalities::KvPersonality &personality,
                          QHash<QString, personalities::KvPersonality *> &used, std::vector<KvDesignNotice> &notices);
    void checkMissingTemplate(personalities::KvPersonality &personality, const QString &locationDisplay,
                              std::vector<KvDesignNotice> &notices);
    void checkUpdate(personalities::KvPersonality &personality, const QString &locationDisplay,
                     std::vector<KvDesignNotice> &notices);
    // The ENABLE_BLOCK fix-up that updates the personality, or none when no newer template supersedes it.
    QList<personalities::KvFixupRecord> updateFixups(personalities::KvPersonality &personality,
                                                     const QString &locationDisplay);
    void checkEvaluationNotices(std::vector<KvDesignNotice> &notices);

    void checkConnections(std::vector<KvDesignNotice> &notices);
    void checkTerminals(config_hw::KvDesignNetlist &netlist, std::vector<KvDesignNotice> &notices);
    void logUnparsedFixitLocations();
    void checkTerminal(const fitter::fitlib::KvFitChipLocation &terminal, Visit visit,
                       const projmgmt::KvDesignFileNetData *net, std::vector<KvDesignNotice> &notices);
    void addBlockNotice(const fitter::fitlib::KvFitChipLocation &terminal, std::vector<KvDesignNotice> &notices);
    void addPortNotice(personalities::KvPersonality &personality, const fitter::fitlib::KvFitChipLocation &terminal,
                       std::vector<KvDesignNotice> &notices);
    void addMuxCommonNotices(personalities::KvPersonality &personality,
                             const fitter::fitlib::KvFitChipLocation &terminal, const parameters::KvParamMux &mux,
                             const projmgmt::KvDesignFileNetData &net, std::vector<KvDesignNotice> &notices);
    void addHiddenSignalNotice(personalities::KvPersonality &personality, const parameters::KvParam &signal,
                               std::vector<KvDesignNotice> &notices);
    void addHiddenArmNotices(personalities::KvPersonality &personality, const parameters::KvParamMux &mux,
                             std::vector<KvDesignNotice> &notices);
    // A warning for each route locked on an arm towards a common terminal that the mux no longer has: nothing uses
    // such a route, and a save cannot write it.
    void addUnkeptRouteNotices(const projmgmt::KvDesignFileMuxData &mux, std::vector<KvDesignNotice> &notices);
    // A warning for each route locked on an arm that an edit of the arm's ports dropped, by the row and the pin it
    // was made for, while the mux's personality is there and no arm holds that pin with a lock towards that common
    // terminal again.
    void addDroppedRouteNotices(const config_hw::KvDesignNetlist &netlist, std::vector<KvDesignNotice> &notices);
    // A warning for each row of a personality's muxes that is on the pin of an earlier row.
    void addSharedPinNotices(const config_hw::KvDesignNetlist &netlist, std::vector<KvDesignNotice> &notices);
    // Where a notice about a mux of the personality at the location is owned and how that owner is shown.
    std::pair<QStringList, QString> muxNoticeOwner(personalities::KvPersonality *personality,
                                                   const QString &muxLocation) const;
    KvDesignNotice hiddenConnectionNotice(personalities::KvPersonality &personality, const QString &signalName,
                                          const QString &paramId, const QString &value);
    QString portLabel(const fitter::fitlib::KvFitChipLocation &port) const;
    QString connectionDisplay(const QString &value) const;

    void checkDesignRules(std::vector<KvDesignNotice> &notices);
    void checkDesignRule(personalities::KvPersonality &personality, const personalities::KvPersonalityDrc &rule,
                         std::vector<KvDesignNotice> &notices);

    QString deviceId() const;
    QString mpn() const;
    QString displayOf(const personalities::KvPersonality &personality) const;
    QString locationDisplay(const QString &location) const;

    devicedb::KvDesignDeviceData *m_deviceData;
    personalities::IKvPersonalityEvaluator *m_evaluator;
    projmgmt::KvDesignFileElementPersonalities *m_personalities;
    bool m_dirty = true;
    std::vector<KvDesignNotice> m_results;
    // Block locations met while checking connections that did not parse, for one summary line in the log.
    int m_unparsedFixitLocations = 0;
    QString m_firstUnparsedFixitLocation;
};

} // namespace orvia::config_toolkit::validation
