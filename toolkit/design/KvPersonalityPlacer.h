#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/personalities/IKvPersonalityPlacement.h"
#include "toolkit/personalities/KvConstraintList.h"

#include <QHash>
#include <QString>

#include <boost/noncopyable.hpp>

#include <functional>
#include <memory>

namespace orvia::config_toolkit::devicedb {
class KvDesignDeviceData;
}

namespace orvia::config_toolkit::projmgmt {
class KvDesignFileElementPersonalities;
}

namespace orvia::config_toolkit::personalities {
class IKvPersonalityDesignContext;
class IKvPersonalityEvaluator;
class IKvPersonalityTemplateMgr;
class KvPersonality;
} // namespace orvia::config_toolkit::personalities

namespace orvia::config_toolkit::parameters {
class KvParamMux;
}

namespace orvia::config_toolkit::config_hw {

// Creates, replaces, changes and removes the personalities of one device, and keeps the device consistent around
// that: every personality gets its design context, connections that a replaced or removed personality no longer
// has are released, the constraints the rest of the design places on a location are applied, and connections with
// a single possible choice are made. Nothing here is owned: the stored personalities live in the design file's
// element, the connections in the netlist, the results in the evaluator.
//
// The personality design context lives in a library below this one and calls ensurePersonality through the
// interface that library owns. A placer made with the protected constructor (a stand-in for tests) places nothing.
class KvPersonalityPlacer : private boost::noncopyable, public personalities::IKvPersonalityPlacement
{
public:
    using ParamValues = QHash<QString, QString>;
    // The constraints the design's personalities place on a location of a device: (device id, location text).
    using ConstraintSource
        = std::function<validation::KvConstraintList(const QString &deviceId, const QString &location)>;

    // Gives every stored personality its design context, rebuilds the netlist and evaluates the device.
    KvPersonalityPlacer(personalities::IKvPersonalityTemplateMgr *templateManager,
                        devicedb::KvDesignDeviceData *deviceData,
                        projmgmt::KvDesignFileElementPersonalities *personalities,
                        personalities::IKvPersonalityEvaluator *evaluator);
    virtual ~KvPersonalityPlacer() = default;

    // Where applyLocationConstraints asks for constraints; without a source no location is constrained.
    void setConstraintSource(ConstraintSource source) { m_constraints = std::move(source); }

    // Puts the template's personality at the location: the same template, named by its id or by its key (id and
    // version), only takes the lock reason and values; another one replaces the personality there; an empty id
    // removes it. A replacement that cannot be created leaves the previous personality in place.
    KvError setPersonality(const QString &location, const QString &lockReason, const QString &templateId,
                           const ParamValues &values);
    KvError placePersonality(const QString &lockReason, const QString &templateId, const QString &location,
                             const std::shared_ptr<personalities::KvPersonality> &previous,
                             const ParamValues &values);
    KvResultOrError<std::shared_ptr<personalities::KvPersonality>>
    createPersonality(const QString &location, const QString &templateId, const QString &lockReason);

    void ensurePersonality(const fitter::fitlib::KvFitChipLocation &location) override
    {
        if (m_ensure)
            (this->*m_ensure)(location);
    }

    void autoConnectAll();
    void autoConnect(personalities::KvPersonality &personality);
    // Every Block parameter of the device whose value is the old name takes the new name.
    void replaceParameterReferences(const QString &oldName, const QString &newName);
    std::unique_ptr<personalities::IKvPersonalityDesignContext>
    makeDesignContext(personalities::KvPersonality &personality);
    // The given values of editable parameters that differ, in the personality's parameter order; a mux takes the
    // values of its arms by arm id (the mux id, "#MUX#" and the index).
    void applyParameterValues(personalities::KvPersonality &personality, const ParamValues &values);
    // Clears the previous personality's Signal and Mux parameters whose ids the replacement lacks.
    void releaseSignals(personalities::KvPersonality &previous, const personalities::KvPersonality *replacement);
    void applyLocationConstraints(personalities::KvPersonality &personality);

protected:
    KvPersonalityPlacer() = default;

private:
    using EnsureFunction = void (KvPersonalityPlacer::*)(const fitter::fitlib::KvFitChipLocation &);

    void placeSingleTemplate(const fitter::fitlib::KvFitChipLocation &location);
    void applyArmValues(personalities::KvPersonality &personality, parameters::KvParamMux &mux,
                        const ParamValues &values);
    KvError addCreated(const std::shared_ptr<personalities::KvPersonality> &created,
                       personalities::KvPersonality *previous, const ParamValues &values);
    KvError replacePersonality(personalities::KvPersonality &previous, const QString &lockReason,
                               const QString &templateId, const QString &location, const ParamValues &values);
    std::shared_ptr<personalities::KvPersonality> removePersonality(personalities::KvPersonality &previous);
    void disconnectBlock(const fitter::fitlib::KvFitChipLocation &location);
    void evaluate();
    void notify(const personalities::KvPersonality &personality, bool removed = false);
    // Notifies a change of one value and evaluates, before the next value is looked at.
    void settle(const personalities::KvPersonality &changed);

    personalities::IKvPersonalityTemplateMgr *m_templateManager = nullptr;
    devicedb::KvDesignDeviceData *m_deviceData = nullptr;
    projmgmt::KvDesignFileElementPersonalities *m_personalities = nullptr;
    personalities::IKvPersonalityEvaluator *m_evaluator = nullptr;
    ConstraintSource m_constraints;
    EnsureFunction m_ensure = nullptr;
};

} // namespace orvia::config_toolkit::config_hw
