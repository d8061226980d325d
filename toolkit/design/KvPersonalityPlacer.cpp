/*
 * Keeps a device's stored personalities, netlist connections and evaluation results in step
 * whenever a personality is placed, changed, replaced or removed. setPersonality is the entry that
 * picks among those cases; a new personality goes through createPersonality, which only builds it,
 * and then addCreated, which stores it and settles its values, old connections, constraints and
 * automatic connections in that order. Nearly every step relies on an up-to-date evaluation, so
 * changes are reported with notify and followed by evaluate before the next value is read. The
 * store, netlist and evaluator are reached through plain pointers shared by all methods, and these
 * must outlive the placer.
 */
#include "toolkit/design/KvPersonalityPlacer.h"

#include "toolkit/design/KvDesignNetlist.h"
#include "toolkit/personalities/KvDesignDeviceData.h"
#include "toolkit/devicedb/KvFitChipLocationParseException.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/IKvPersonalityTemplateMgr.h"
#include "toolkit/personalities/KvConstraintBase.h"
#include "toolkit/personalities/KvParamKind.h"
#include "toolkit/personalities/KvParamMux.h"
#include "toolkit/personalities/KvParamSignal.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityDesignContext.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"
#include "toolkit/projmgmt/KvDesignFileElementPersonalities.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMap>
#include <QSet>

namespace orvia::config_toolkit::config_hw {

using fitter::fitlib::KvFitChipLocation;
using parameters::KvParam;
using parameters::KvParamKind;
using personalities::KvPersonality;

namespace {

// The two kinds that can hold a connection to a pin or net. releaseSignals uses this test for both
// the old and the new personality, so an id counts as kept even when it changes from one of these
// kinds to the other.
bool isConnection(const KvParam &param)
{
    return param.kind() == KvParamKind::Signal || param.kind() == KvParamKind::Mux;
}

// Parameter id to value text; the first parameter of an id wins.
QMap<QString, QString> currentValues(const KvPersonality &personality)
{
    QMap<QString, QString> values;
    for (const KvParam *param : personality.params()) {
        if (!values.contains(param->id()))
            values.insert(param->id(), param->value());
    }
    return values;
}

// Clients name a template by its key (id and version), as the service lists it, or by its bare id; either way the
// personality of that template is kept with its values, and only another template or version replaces it.
bool isSameTemplate(const KvPersonality &personality, const QString &templateId)
{
    // An empty id never matches, which lets setPersonality treat it as a removal. A personality
    // without template data matches nothing either, so naming any template there leads to a
    // replacement.
    const personalities::KvPersonalityTemplateInfo *info = personality.templateData();
    return info && !templateId.isEmpty() && (info->id() == templateId || info->key() == templateId);
}

// The value given for the id when it differs from the current one, else null.
const QString *changedValue(const KvPersonalityPlacer::ParamValues &values, const QString &id, const QString &current)
{
    // The result points into the given hash, so it is valid only while that hash is unchanged. An
    // empty text is a real value here: given "" against a current "a" it is returned and clears
    // the parameter, while given "a" against "a" yields null.
    const auto given = values.constFind(id);
    return given == values.constEnd() || *given == current ? nullptr : &*given;
}

// The casts rely on kind() naming the concrete class. A mux is cleared arm by arm, since its
// connections sit in the arms, and values that are already empty are not written again.
void clearConnections(KvParam &param)
{
    if (param.kind() == KvParamKind::Mux) {
        for (const auto &arm : static_cast<parameters::KvParamMux &>(param).arms()) {
            if (!arm->value().isEmpty())
                arm->setValue(QString());
        }
    } else if (!param.value().isEmpty()) {
        param.setValue(QString());
    }
}

} // namespace

// The order matters: each stored personality needs its design context before the first evaluation,
// and the netlist is rebuilt before that evaluation so that it runs on current connections.
// Setting m_ensure here is what makes ensurePersonality place anything; a placer made by the
// protected constructor keeps it null.
KvPersonalityPlacer::KvPersonalityPlacer(personalities::IKvPersonalityTemplateMgr *templateManager,
                                         devicedb::KvDesignDeviceData *deviceData,
                                         projmgmt::KvDesignFileElementPersonalities *personalities,
                                         personalities::IKvPersonalityEvaluator *evaluator)
    : m_templateManager(templateManager)
    , m_deviceData(deviceData)
    , m_personalities(personalities)
    , m_evaluator(evaluator)
    , m_ensure(&KvPersonalityPlacer::placeSingleTemplate)
{
    m_personalities->forEachPersonality([this](KvPersonality *personality) {
        personality->setDesignContext(makeDesignContext(*personality));
        return true;
    });
    if (m_deviceData->netlist)
        m_deviceData->netlist->rebuild();
    evaluate();
}

KvError KvPersonalityPlacer::setPersonality(const QString &location, const QString &lockReason,
                                            const QString &templateId, const ParamValues &values)
{
    KvFitChipLocation parsed;
    // This constructor reports a malformed location by throwing, so the exception is turned into
    // an ordinary error here and nothing has been changed at that point.
    try {
        parsed = KvFitChipLocation(location);
    } catch (const fitter::fitlib::KvFitChipLocationParseException &e) {
        return KvError(-1, QString::fromUtf8(e.what()));
    }
    KvPersonality *present = m_evaluator->personalityById(parsed.text);
    // With nothing at the location, an empty template id asks for a removal that is already true,
    // so it succeeds without touching the device.
    if (!present)
        return templateId.isEmpty() ? KvError::success()
                                    : placePersonality(lockReason, templateId, location, nullptr, values);
    // The lock reason is notified on its own, because applyParameterValues notifies only for
    // values that really differ and would stay silent when none do.
    if (isSameTemplate(*present, templateId)) {
        present->setLockReason(lockReason);
        notify(*present);
        applyParameterValues(*present, values);
        return KvError::success();
    }
    if (!templateId.isEmpty())
        return replacePersonality(*present, lockReason, templateId, location, values);
    // Kept alive until its connections are released.
    const std::shared_ptr<KvPersonality> removed = removePersonality(*present);
    // With no replacement there are no ids to keep, so every Signal value and mux arm of the
    // removed personality is cleared. The netlist side follows separately in disconnectBlock.
    releaseSignals(*present, nullptr);
    disconnectBlock(parsed);
    return KvError::success();
}

// Creation comes first and can fail without side effects; the store is touched only in addCreated.
// A previous personality, when given, is not removed here: only its connections are released.
KvError KvPersonalityPlacer::placePersonality(const QString &lockReason, const QString &templateId,
                                              const QString &location,
                                              const std::shared_ptr<KvPersonality> &previous,
                                              const ParamValues &values)
{
    auto created = createPersonality(location, templateId, lockReason);
    if (created.isFailure())
        return created.error();
    return addCreated(created.value(), previous.get(), values);
}

// Builds a personality with its lock reason and design context but does not store, notify or
// evaluate it. That lets replacePersonality find out whether a template fits before it gives up
// the old personality.
KvResultOrError<std::shared_ptr<KvPersonality>>
KvPersonalityPlacer::createPersonality(const QString &location, const QString &templateId, const QString &lockReason)
{
    const KvError notFound(-1, QCoreApplication::translate("orvia::config_toolkit::config_hw::KvPersonalityPlacer",
                                                           "Unable to create personality at '%1'. Could not find the "
                                                           "resource or personality template.")
                                   .arg(location));
    const auto parsed = KvFitChipLocation::parse(location);
    if (parsed.isFailure())
        return parsed.error();
    // Looking up and instantiating templates dereferences both the location tree and the device,
    // so a device that lacks either gets the same answer as an unknown template.
    if (!m_deviceData->locationRoot || !m_deviceData->device)
        return notFound;
    devicedb::KvLocationNode &chip = *m_deviceData->locationRoot;
    const auto &usable
        = m_templateManager->templatesForLocation(*m_deviceData, chip, *m_deviceData->device, parsed.value());
    // The service names templates to its clients by key (id and version), and clients hand that name back; the
    // bare id, which designs and callers inside the process use, still takes the first template of that id.
    const auto found = std::find_if(usable.begin(), usable.end(), [&](const auto *templateInfo) {
        return templateInfo->id() == templateId || templateInfo->key() == templateId;
    });
    if (found == usable.end())
        return notFound;
    auto instantiated
        = m_templateManager->instantiateAt(*m_deviceData, chip, *m_deviceData->device, parsed.value(), **found);
    if (instantiated.isFailure())
        return instantiated.error();
    const std::shared_ptr<KvPersonality> personality = instantiated.value();
    personality->setLockReason(lockReason);
    // The context holds a pointer to the personality, so it can be made only once the instance
    // exists.
    personality->setDesignContext(makeDesignContext(*personality));
    return personality;
}

void KvPersonalityPlacer::autoConnectAll()
{
    // The pointers are collected before anything is connected, because autoConnect evaluates, and
    // a design context can place further personalities through ensurePersonality, which would
    // alter the store in the middle of the walk. Personalities added meanwhile are not visited.
    std::vector<KvPersonality *> stored;
    m_personalities->forEachPersonality([&](KvPersonality *personality) {
        stored.push_back(personality);
        return true;
    });
    for (KvPersonality *personality : stored)
        autoConnect(*personality);
}

// Goes through the parameters in order and evaluates after each one that changed, so the choice
// for a later parameter already takes the earlier connection into account. Parameters that did not
// change cost no evaluation.
void KvPersonalityPlacer::autoConnect(KvPersonality &personality)
{
    for (KvParam *param : personality.params()) {
        bool changed = false;
        if (param->kind() == KvParamKind::Signal) {
            auto *signal = static_cast<parameters::KvParamSignal *>(param);
            // The emptiness test comes first, so a signal that already has a value keeps it and is
            // never offered the single choice.
            changed = signal->value().isEmpty() && signal->autoConnectSingleChoice();
        } else if (param->kind() == KvParamKind::Mux) {
            changed = static_cast<parameters::KvParamMux *>(param)->applyMuxArmConnections();
        }
        if (changed)
            evaluate();
    }
}

// Only Block parameters refer to other blocks by name; a parameter of another kind that happens to
// hold the same text is left alone. The match is on the whole value and is case sensitive, so
// renaming "pll1" does not touch "pll10".
void KvPersonalityPlacer::replaceParameterReferences(const QString &oldName, const QString &newName)
{
    m_personalities->forEachPersonality([&](KvPersonality *personality) {
        for (const KvParam *param : personality->params()) {
            if (param->kind() == KvParamKind::Block && param->value() == oldName)
                personality->setParamValue(param->id(), newName);
        }
        return true;
    });
}

std::unique_ptr<personalities::IKvPersonalityDesignContext>
KvPersonalityPlacer::makeDesignContext(KvPersonality &personality)
{
    return std::make_unique<personalities::KvPersonalityDesignContext>(&personality, m_deviceData, m_evaluator,
                                                                       this);
}

// Values are applied one at a time, each settled before the next parameter is examined, because a
// change may alter what is editable or current further on. For example, given A=1 and B=2 with A
// already 1 and B at 0, only B is written and the device is settled once.
void KvPersonalityPlacer::applyParameterValues(KvPersonality &personality, const ParamValues &values)
{
    // Evaluating first makes the editable() tests and the comparisons with current values below
    // work on settled results.
    evaluate();
    for (KvParam *param : personality.params()) {
        if (!param->editable())
            continue;
        if (param->kind() == KvParamKind::Mux) {
            applyArmValues(personality, static_cast<parameters::KvParamMux &>(*param), values);
            continue;
        }
        if (const QString *given = changedValue(values, param->id(), param->value())) {
            param->applyValue(*given);
            settle(personality);
        }
    }
}

// A mux has no value of its own: its connections are given per arm, by the arm id, as the personality's records
// list them, so that a personality put back from its records gets its pins again.
void KvPersonalityPlacer::applyArmValues(KvPersonality &personality, parameters::KvParamMux &mux,
                                         const ParamValues &values)
{
    // Whether the mux is editable was already decided by applyParameterValues; the arms are not
    // tested again. Each written arm is settled before the next is compared, so an arm whose value
    // changed as a consequence is judged by its new value.
    for (const auto &arm : mux.arms()) {
        if (const QString *given = changedValue(values, arm->armId(), arm->value())) {
            arm->setValue(*given);
            settle(personality);
        }
    }
}

// The evaluator is told what changed before it is asked to evaluate, so that the evaluation
// follows the notice.
void KvPersonalityPlacer::settle(const KvPersonality &changed)
{
    notify(changed);
    evaluate();
}

// Connections under an id the replacement also has are left in place. If the previous personality
// has connections clk, rst and data and the replacement has clk and data, only rst is cleared. The
// previous personality must still be alive, though it may already have left the store.
void KvPersonalityPlacer::releaseSignals(KvPersonality &previous, const KvPersonality *replacement)
{
    QSet<QString> kept;
    if (replacement) {
        for (const KvParam *param : replacement->params()) {
            if (isConnection(*param))
                kept.insert(param->id());
        }
    }
    for (KvParam *param : previous.params()) {
        if (isConnection(*param) && !kept.contains(param->id()))
            clearConnections(*param);
    }
}

void KvPersonalityPlacer::applyLocationConstraints(KvPersonality &personality)
{
    evaluate();
    if (!m_constraints)
        return;
    for (const auto &constraint : m_constraints(m_deviceData->id, personality.locationId())) {
        // The values are read again for each constraint, so a value suggested for an earlier one
        // counts when the next is checked.
        const KvError check = constraint->isSatisfied(currentValues(personality))
            ? KvError::success()
            : KvError(-1, constraint->reason());
        // A violated constraint that cannot be satisfied offers no usable suggestion, so the
        // parameter keeps its value and the loop goes on.
        if (check.isSuccess() || !constraint->isSatisfiable())
            continue;
        KvParam *param = personality.param(constraint->paramId());
        if (!param) {
            qDebug().noquote() << QStringLiteral("Constraint names a parameter that %1 does not have: %2")
                                      .arg(personality.id(), constraint->paramId());
            continue;
        }
        param->setValue(constraint->suggestedValue());
    }
}

// Reached through ensurePersonality. An occupied location is left alone, which also ends a
// repeated request for a location that has just been filled.
void KvPersonalityPlacer::placeSingleTemplate(const KvFitChipLocation &location)
{
    if (m_evaluator->personalityById(location.text) || !m_deviceData->locationRoot || !m_deviceData->device)
        return;
    const auto &latest = m_templateManager->latestTemplatesForLocation(*m_deviceData, *m_deviceData->locationRoot,
                                                                       *m_deviceData->device, location);
    // Places only when there is no choice to make: with no template or with two or more, the
    // location stays empty. The caller gets no result, so a failure is not reported.
    if (latest.size() == 1)
        placePersonality(QString(), latest.front()->id(), location.text, nullptr, ParamValues());
}

// The personality is stored and evaluated before its values are applied, since those depend on
// evaluation. The old connections are released after that, then the constraints may set values,
// and autoConnect comes last so that signals already given a value are not chosen automatically.
// Storing is the only step that can fail, and it comes before any other change.
KvError KvPersonalityPlacer::addCreated(const std::shared_ptr<KvPersonality> &created, KvPersonality *previous,
                                        const ParamValues &values)
{
    const KvError added = m_personalities->addPersonality(created);
    if (added.isFailure())
        return added;
    notify(*created);
    evaluate();
    applyParameterValues(*created, values);
    if (previous)
        releaseSignals(*previous, created.get());
    applyLocationConstraints(*created);
    autoConnect(*created);
    return KvError::success();
}

// The replacement is made before the previous personality leaves, so that a template that cannot be placed there
// changes nothing.
KvError KvPersonalityPlacer::replacePersonality(KvPersonality &previous, const QString &lockReason,
                                                const QString &templateId, const QString &location,
                                                const ParamValues &values)
{
    auto created = createPersonality(location, templateId, lockReason);
    if (created.isFailure())
        return created.error();
    const std::shared_ptr<KvPersonality> removed = removePersonality(previous);
    const KvError placed = addCreated(created.value(), &previous, values);
    // addCreated fails only before it releases signals, so the previous personality still has all
    // its connections and can go back into the store as it was. The evaluator was told of its
    // removal and is therefore notified again.
    if (placed.isFailure() && removed) {
        m_personalities->addPersonality(removed);
        notify(previous);
    }
    return placed;
}

// The returned pointer keeps the object alive after it leaves the store, which the notification
// here and the callers' later use of the same reference depend on. No evaluation happens here;
// that is left to later steps.
std::shared_ptr<KvPersonality> KvPersonalityPlacer::removePersonality(KvPersonality &previous)
{
    std::shared_ptr<KvPersonality> removed = m_personalities->removePersonality(previous.id());
    notify(previous, true);
    return removed;
}

// No net of the design may still reach a block whose personality is gone.
void KvPersonalityPlacer::disconnectBlock(const KvFitChipLocation &location)
{
    if (!m_deviceData->locationRoot || !m_deviceData->netlist)
        return;
    const devicedb::KvLocationNode *node = devicedb::KvLocationNode::find(*m_deviceData->locationRoot, location);
    if (!node)
        return;
    // Each port name maps to its bits, where an entry may be null. Only bits with connected
    // terminals are written, so unconnected ports cause no netlist changes.
    for (const auto &[name, bits] : node->ports) {
        for (const auto *port : bits) {
            if (port && !m_deviceData->netlist->getConnectedTerminals(port->locationText).empty())
                m_deviceData->netlist->setConnections(port->locationText, {});
        }
    }
}

void KvPersonalityPlacer::evaluate()
{
    m_evaluator->evaluateAll();
}

void KvPersonalityPlacer::notify(const KvPersonality &personality, bool removed)
{
    m_evaluator->notifyPersonalityChanged(&personality, removed);
}

} // namespace orvia::config_toolkit::config_hw
