/*
 * Lays out a widget's context and decides, register by register, what the host may write and
 * whether a change needs a reset. Most access values come from a few flags computed at the start
 * of createItems, which combine the sensing method, the Kalibra mode and the widget's shape.
 * Registers without a property keep their place in the layout and are read-only.
 */
#include "plexa/generation/KvWidgetContext.h"

#include "plexa/generation/KvRegArray.h"
#include "plexa/generation/KvRegister.h"
#include "plexa/generation/KvTouchStruct.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvZedoProperties.h"

namespace orvia::plexa {

namespace {

// Tells add() to keep the access that the KvRegister constructor derived from the property's
// visibility and editability.
constexpr int byRule = -1;

} // namespace

KvWidgetContext::KvWidgetContext(const KvConfiguration *configuration, const KvWidget *widget)
    : KvRegGroup(configuration)
    , m_widget(widget)
{
    build();
}

KvRegister *KvWidgetContext::add(common::KvProperty *property, int byteSize, const char *name, int access, bool reset)
{
    KvRegister *reg = addRegister(property, byteSize, name);
    if (access != byRule)
        reg->hostAccess = access;
    reg->resetRequired = reset;
    return reg;
}

void KvWidgetContext::createItems()
{
    const KvWidget &w = *m_widget;
    const KvWidgetProperties &p = w.properties();
    const KvZedoProperties &zedo = *configuration->zedoProperties();
    const KvGeneralProperties &general = *configuration->generalProperties();
    const bool isZedo = w.isZedo();
    // Thresholds are locked only under full Kalibra, whereas the scan parameters below are locked
    // as soon as Kalibra is enabled in any form.
    const int thresholdAccess = isZedo && zedo.isKalibraFull() ? 0 : 1;
    const int tuningAccess = isZedo && zedo.isKalibraEnabled() ? 0 : 1;
    const bool autoCalibration = configuration->isIdacAutoCalibration(w.sensingMode());
    const bool grid = w.isMatrixOrTouchpad();

    // Runs opposite to tuningAccess: the finger capacitance is writable just when Kalibra is
    // enabled for a Zedo widget.
    add(p.fingerCp(), 2, "fingerCap", isZedo && zedo.isKalibraEnabled() ? 1 : 0);
    add(nullptr, 2, "sigPFC", 0);
    // The two branches have different property types, so one is cast to the common base for the
    // conditional to compile.
    add(isZedo ? static_cast<common::KvProperty *>(p.resolution()) : p.numConv(), 2, "resolution", tuningAccess);
    add(nullptr, 2, "maxRawCount", 0);
    // Passing false for reset lets compareWithImage keep this threshold writable even without full
    // access.
    add(p.fingerTh(), 2, "fingerTh", thresholdAccess, false);
    add(p.proxTouchTh(), 2, "proxTh", thresholdAccess, false);
    add(p.lowBslnRst(), 2, "lowBslnRst", thresholdAccess, false);
    add(isZedo ? p.snsClk() : p.txClk(), 2, "snsClk", tuningAccess);
    add(p.rowSnsClk(), 2, "rowSnsClk", grid ? tuningAccess : 0);
    add(p.gestureDetected(), 2, "gestureDetected", byRule);
    add(p.gestureDirection(), 2, "gestureDirection", byRule);
    add(nullptr, 2, "xDelta", 0);
    add(nullptr, 2, "yDelta", 0);
    add(p.noiseTh(), 1, "noiseTh", thresholdAccess, false);
    add(p.nnoiseTh(), 1, "nNoiseTh", thresholdAccess, false);
    add(p.hysteresis(), 1, "hysteresis", thresholdAccess, false);
    // Unlike the thresholds around it, the debounce keeps the default and needs a reset.
    add(p.onDebounce(), 1, "onDebounce", thresholdAccess);

    KvPropertyClockSource *source = isZedo ? p.snsClkSource() : p.txClkSource();
    const bool autoSource = source->get() == KvEnum::ClockSource::AUTO;
    // An automatically chosen clock source is read-only whatever the tuning mode. The initialiser
    // carries the source's code text instead of a number.
    add(source, 1, "snsClkSource", autoSource ? 0 : tuningAccess)->explicitText = source->codeText();

    auto *idacMod
        = new KvRegArray(configuration, { p.idacMod0(), p.idacMod1(), p.idacMod2() }, 1, QStringLiteral("idacMod"));
    addItem(idacMod);
    idacMod->setHostAccess(autoCalibration ? 0 : tuningAccess);
    add(p.idacGainIndex(), 1, "idacGainIndex", byRule);
    auto *rowIdacMod = new KvRegArray(configuration, { p.rowIdacMod0(), p.rowIdacMod1(), p.rowIdacMod2() }, 1,
                                      QStringLiteral("rowIdacMod"));
    addItem(rowIdacMod);
    // Row codes are writable only for matrix and touchpad widgets, and then only without automatic
    // calibration or Kalibra.
    rowIdacMod->setHostAccess(autoCalibration || !grid ? 0 : tuningAccess);

    // The coefficient belongs to the general settings, with a separate one for proximity widgets,
    // so it is shown as text and not bound to a property.
    const common::KvProperty *baselineCoeff = w.isProximity() ? general.proxIirBlN() : general.regularIirBlN();
    add(nullptr, 1, "bslnCoeff", 0)->explicitText = baselineCoeff->codeText();
    add(p.status(), 1, "status", byRule);

    m_touch = new KvTouchStruct(configuration, m_widget);
    addItem(m_touch);
}

} // namespace orvia::plexa
