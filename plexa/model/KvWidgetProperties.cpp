/*
 * Builds the full set of parameters of one widget and decides which of them are visible and which
 * can be edited. The constructor creates every parameter for every widget type, with labels,
 * defaults and ranges that depend in places on the type, and sorts them into groups. Parameters a
 * type has no use for are therefore hidden, not absent. updateProperties then recomputes
 * visibility, editability and read-only texts from the widget's type, the configuration and the
 * tuner mode, handing the IDAC and gesture parts to two helpers. It has to run again whenever one
 * of these or a governing switch changes.
 */
#include "plexa/model/KvWidgetProperties.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvTunerProperties.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvZedoProperties.h"

#include <QHash>

#include <initializer_list>

namespace orvia::plexa {

using namespace common;

namespace {

// Both flags are set on each call, so an update pass leaves no state from an earlier mode behind
// in the properties it covers.
void show(KvProperty *property, bool visible, bool editable)
{
    property->setVisible(visible);
    property->setEditable(editable);
}

// Sets the text that updateFrequency also copies into a frequency while its divider is locked, so
// it has to run before the frequencies are updated.
void setDisplayTexts(std::initializer_list<KvProperty *> properties, const QString &text)
{
    for (KvProperty *property : properties)
        property->setDisplayText(text);
}

} // namespace

// A large configuration builds thousands of widget property sets; each text is translated once and shared.
const QString &KvWidgetProperties::sharedText(const char *source)
{
    // The table is keyed by the address of the literal, not by its characters, so source must be a
    // string that lives as long as the thread, such as a QT_TR_NOOP literal. Being thread_local,
    // the table needs no lock, and each thread translates for itself.
    thread_local QHash<const char *, QString> texts;
    auto text = texts.constFind(source);
    // A text is translated at its first use in the thread and then kept, so a translator installed
    // later does not change texts already in the table.
    if (text == texts.constEnd())
        text = texts.insert(source, tr(source));
    // The reference points into the table, and depending on the Qt version a later insertion can
    // move its entries. Use it or copy it within the same statement, as the calls below do.
    return text.value();
}

// Called while the widget itself is still being constructed: its type and sensing mode are set,
// its electrodes and sensors not yet. Only queries that rest on the type or mode may be made here,
// such as the three below.
KvWidgetProperties::KvWidgetProperties(KvWidget *widget)
    : KvBaseProperties("WidgetProperties", sharedText(QT_TR_NOOP("Widget properties")), widget)
    , m_widget(widget)
{
    // The labels and limits chosen from these flags need no later change on account of the type,
    // because a widget keeps its type for life and a conversion builds a new widget.
    const bool matrixOrTouchpad = widget->isMatrixOrTouchpad();
    const bool proximity = widget->isProximity();
    const bool mibo = widget->isMibo();

    m_fingerCp = new KvPropertyDouble(QStringLiteral("FINGER_CP"), sharedText(QT_TR_NOOP("Finger capacitance (pF)")),
                                      0.16, 1000.0, this);
    // The bounds are float values widened to double, not the double literals: 0.02f lies just
    // under 0.02 and 20.48f just under 20.48. Writing 0.02 and 20.48 instead would shift both
    // limits slightly.
    m_fingerCp->setRange(double(0.02f), double(20.48f));
    m_diplexing = new KvPropertyBool(QStringLiteral("DIPLEXING"), sharedText(QT_TR_NOOP("Diplexing")), false, this);
    m_maxPosX = new KvPropertyInt(QStringLiteral("MAX_POS_X"),
                                  matrixOrTouchpad ? sharedText(QT_TR_NOOP("Maximum X-Axis position"))
                                                   : sharedText(QT_TR_NOOP("Maximum position")),
                                  300, this);
    // Only matrices and touchpads get 0 to 16383, which is 14 bits, on the X axis; the others stop
    // at 1024. The default of 300 lies within both.
    m_maxPosX->setRange(0, matrixOrTouchpad ? 16383u : 1024u);
    m_maxPosY
        = new KvPropertyInt(QStringLiteral("MAX_POS_Y"), sharedText(QT_TR_NOOP("Maximum Y-Axis position")), 300, this);
    m_maxPosY->setRange(0, 16383);
    m_snsClk = new KvPropertyInt(QStringLiteral("SNS_CLK"),
                                 matrixOrTouchpad ? sharedText(QT_TR_NOOP("Column sense clock divider"))
                                                  : sharedText(QT_TR_NOOP("Sense clock divider")),
                                 16, this);
    // The divider starts at 1, since updateProperties multiplies it with the modulator clock
    // divider and a 0 would leave no divider at all.
    m_snsClk->setRange(1, 65535);
    // Derived text, not a setting: it reads N/A until the first updateProperties fills it in from
    // the divider above. The row and Tx frequencies work the same way.
    m_snsClkFreq
        = new KvPropertyString(QStringLiteral("SNS_CLK_FREQ"),
                               matrixOrTouchpad ? sharedText(QT_TR_NOOP("Actual column sense clock frequency (kHz)"))
                                                : sharedText(QT_TR_NOOP("Actual sense clock frequency (kHz)")),
                               QStringLiteral("N/A"), this);
    m_rowSnsClk
        = new KvPropertyInt(QStringLiteral("ROW_SNS_CLK"), sharedText(QT_TR_NOOP("Row sense clock divider")), 16, this);
    m_rowSnsClk->setRange(1, 65535);
    m_rowSnsClkFreq = new KvPropertyString(QStringLiteral("ROW_SNS_CLK_FREQ"),
                                           sharedText(QT_TR_NOOP("Actual row sense clock frequency (kHz)")),
                                           QStringLiteral("N/A"), this);
    m_txClk = new KvPropertyInt(QStringLiteral("TX_CLK"), sharedText(QT_TR_NOOP("Tx clock divider")), 32, this);
    m_txClk->setRange(1, 65535);
    m_txClkFreq
        = new KvPropertyString(QStringLiteral("TX_CLK_FREQ"), sharedText(QT_TR_NOOP("Actual Tx clock frequency (kHz)")),
                               QStringLiteral("N/A"), this);
    // The sense and Tx sources share the enum but take their choices from separate tables. Both
    // start at AUTO.
    m_snsClkSource
        = new KvPropertyClockSource(QStringLiteral("SNS_CLK_SOURCE"), sharedText(QT_TR_NOOP("Sense clock source")),
                                    KvEnum::ClockSource::AUTO, senseClockSourceTable(), this);
    m_txClkSource
        = new KvPropertyClockSource(QStringLiteral("TX_CLK_SOURCE"), sharedText(QT_TR_NOOP("Tx clock source")),
                                    KvEnum::ClockSource::AUTO, txClockSourceTable(), this);
    m_resolution = new KvPropertyEnum<KvEnum::ScanResolution>(
        QStringLiteral("RESOLUTION"), sharedText(QT_TR_NOOP("Scan resolution")), KvEnum::ScanResolution::RES12BIT,
        KvEnumTable<KvEnum::ScanResolution>::instance(), this);
    m_numConv
        = new KvPropertyInt(QStringLiteral("NUM_CONV"), sharedText(QT_TR_NOOP("Number of sub-conversions")), 100, this);
    m_numConv->setRange(0, 65535);
    // The names given to the six IDAC values here are provisional, as the first update names those
    // it shows according to the multi-frequency setting and the widget's type.
    m_idacMod0 = new KvPropertyInt(QStringLiteral("IDAC_MOD0"), sharedText(QT_TR_NOOP("Modulator IDAC (Channel 0)")),
                                   32, this);
    m_idacMod0->setRange(0, 255);
    m_idacMod1 = new KvPropertyInt(QStringLiteral("IDAC_MOD1"), sharedText(QT_TR_NOOP("Modulator IDAC (Channel 1)")),
                                   32, this);
    m_idacMod1->setRange(0, 255);
    m_idacMod2 = new KvPropertyInt(QStringLiteral("IDAC_MOD2"), sharedText(QT_TR_NOOP("Modulator IDAC (Channel 2)")),
                                   32, this);
    m_idacMod2->setRange(0, 255);
    m_rowIdacMod0 = new KvPropertyInt(QStringLiteral("ROW_IDAC_MOD0"),
                                      sharedText(QT_TR_NOOP("Row modulator IDAC (Channel 0)")), 32, this);
    m_rowIdacMod0->setRange(0, 255);
    m_rowIdacMod1 = new KvPropertyInt(QStringLiteral("ROW_IDAC_MOD1"),
                                      sharedText(QT_TR_NOOP("Row modulator IDAC (Channel 1)")), 32, this);
    m_rowIdacMod1->setRange(0, 255);
    m_rowIdacMod2 = new KvPropertyInt(QStringLiteral("ROW_IDAC_MOD2"),
                                      sharedText(QT_TR_NOOP("Row modulator IDAC (Channel 2)")), 32, this);
    m_rowIdacMod2->setRange(0, 255);
    // The default gain depends on the mode: GAIN_300 for MIBO, GAIN_2400 for ZEDO. It is chosen
    // once here; updateProperties changes only its display text and whether it can be edited.
    m_idacGainIndex = new KvPropertyEnum<KvEnum::IdacGain>(
        QStringLiteral("IDAC_GAIN_INDEX"), sharedText(QT_TR_NOOP("IDAC gain index")),
        mibo ? KvEnum::IdacGain::GAIN_300 : KvEnum::IdacGain::GAIN_2400, KvEnumTable<KvEnum::IdacGain>::instance(),
        this);
    // For a proximity widget this same parameter appears as the proximity threshold, default 100,
    // and m_proxTouchTh, default 200, holds the touch threshold. The identifier stays FINGER_TH in
    // both cases, and only the label differs.
    m_fingerTh = new KvPropertyInt(QStringLiteral("FINGER_TH"),
                                   proximity ? sharedText(QT_TR_NOOP("Proximity threshold"))
                                             : sharedText(QT_TR_NOOP("Finger threshold")),
                                   100, this);
    m_fingerTh->setRange(0, 65535);
    m_proxTouchTh
        = new KvPropertyInt(QStringLiteral("PROX_TOUCH_TH"), sharedText(QT_TR_NOOP("Touch threshold")), 200, this);
    m_proxTouchTh->setRange(0, 65535);
    m_noiseTh = new KvPropertyInt(QStringLiteral("NOISE_TH"), sharedText(QT_TR_NOOP("Noise threshold")), 40, this);
    m_noiseTh->setRange(0, 255);
    m_nnoiseTh
        = new KvPropertyInt(QStringLiteral("NNOISE_TH"), sharedText(QT_TR_NOOP("Negative noise threshold")), 40, this);
    m_nnoiseTh->setRange(0, 255);
    m_lowBslnRst
        = new KvPropertyInt(QStringLiteral("LOW_BSLN_RST"), sharedText(QT_TR_NOOP("Low baseline reset")), 30, this);
    m_lowBslnRst->setRange(0, 65535);
    m_hysteresis = new KvPropertyInt(QStringLiteral("HYSTERESIS"), sharedText(QT_TR_NOOP("Hysteresis")), 10, this);
    m_hysteresis->setRange(0, 255);
    m_onDebounce = new KvPropertyInt(QStringLiteral("ON_DEBOUNCE"), sharedText(QT_TR_NOOP("ON debounce")), 3, this);
    m_onDebounce->setRange(0, 255);
    m_velocity = new KvPropertyInt(QStringLiteral("VELOCITY"), sharedText(QT_TR_NOOP("Velocity")), 45000, this);
    m_velocity->setRange(0, 2147483647);
    m_iirFilter = new KvPropertyBool(QStringLiteral("IIR_FILTER"), sharedText(QT_TR_NOOP("IIR filter")), false, this);
    m_iirFilterCoeff = new KvPropertyInt(QStringLiteral("IIR_FILTER_COEFF"),
                                         sharedText(QT_TR_NOOP("IIR filter coefficient")), 128, this);
    // 255 is the most that fits the eight bits from bit 16 up in KvWidget::positionFilterConfig,
    // where 128 appears as 0x800000.
    m_iirFilterCoeff->setRange(1, 255);
    m_medianFilter
        = new KvPropertyBool(QStringLiteral("MEDIAN_FILTER"), sharedText(QT_TR_NOOP("Median filter")), false, this);
    m_avgFilter
        = new KvPropertyBool(QStringLiteral("AVG_FILTER"), sharedText(QT_TR_NOOP("Average filter")), false, this);
    m_jitterFilter
        = new KvPropertyBool(QStringLiteral("JITTER_FILTER"), sharedText(QT_TR_NOOP("Jitter filter")), false, this);
    m_aiirFilter
        = new KvPropertyBool(QStringLiteral("AIIR_FILTER"), sharedText(QT_TR_NOOP("Adaptive IIR filter")), false, this);
    // The three movement thresholds default to a rising 3, 7 and 12. Each has its own range of 1
    // to 255, so the ranges alone do not keep them in that order.
    m_aiirNoMovTh = new KvPropertyInt(QStringLiteral("AIIR_NO_MOV_TH"),
                                      sharedText(QT_TR_NOOP("Position movement threshold")), 3, this);
    m_aiirNoMovTh->setRange(1, 255);
    m_aiirLittleMovTh = new KvPropertyInt(QStringLiteral("AIIR_LITTLE_MOV_TH"),
                                          sharedText(QT_TR_NOOP("Position slow movement threshold")), 7, this);
    m_aiirLittleMovTh->setRange(1, 255);
    m_aiirLargeMovTh = new KvPropertyInt(QStringLiteral("AIIR_LARGE_MOV_TH"),
                                         sharedText(QT_TR_NOOP("Position fast movement threshold")), 12, this);
    m_aiirLargeMovTh->setRange(1, 255);
    m_aiirMaxk = new KvPropertyInt(QStringLiteral("AIIR_MAXK"), sharedText(QT_TR_NOOP("IIR coefficient maximum limit")),
                                   60, this);
    m_aiirMaxk->setRange(1, 255);
    m_aiirMink = new KvPropertyInt(QStringLiteral("AIIR_MINK"), sharedText(QT_TR_NOOP("IIR coefficient minimum limit")),
                                   1, this);
    m_aiirMink->setRange(1, 255);
    m_aiirDivVal = new KvPropertyInt(QStringLiteral("AIIR_DIV_VAL"), sharedText(QT_TR_NOOP("IIR coefficient divisor")),
                                     64, this);
    m_aiirDivVal->setRange(1, 255);
    m_ballisticMult = new KvPropertyBool(QStringLiteral("BALLISTIC_MULT"),
                                         sharedText(QT_TR_NOOP("Ballistic multiplier")), false, this);
    // With the default ZEDO3X3 the five centroid parameters that follow are locked by
    // updateProperties until ZEDO5X5 is chosen.
    m_centroidType = new KvPropertyEnum<KvEnum::CentroidType>(
        QStringLiteral("CENTROID_TYPE"), sharedText(QT_TR_NOOP("Centroid type")), KvEnum::CentroidType::ZEDO3X3,
        KvEnumTable<KvEnum::CentroidType>::instance(), this);
    m_crossCouplingPosTh = new KvPropertyInt(QStringLiteral("CROSS_COUPLING_POS_TH"),
                                             sharedText(QT_TR_NOOP("Cross-coupling position threshold")), 5, this);
    m_crossCouplingPosTh->setRange(0, 255);
    m_edgeCorrection
        = new KvPropertyBool(QStringLiteral("EDGE_CORRECTION"), sharedText(QT_TR_NOOP("Edge correction")), true, this);
    m_edgeVirtualSensorTh = new KvPropertyInt(QStringLiteral("EDGE_VIRTUAL_SENSOR_TH"),
                                              sharedText(QT_TR_NOOP("Virtual sensor threshold")), 100, this);
    m_edgeVirtualSensorTh->setRange(1, 65535);
    m_edgePenultimateTh = new KvPropertyInt(QStringLiteral("EDGE_PENULTIMATE_TH"),
                                            sharedText(QT_TR_NOOP("Penultimate threshold")), 100, this);
    m_edgePenultimateTh->setRange(1, 65535);
    m_twoFingerDetection = new KvPropertyBool(QStringLiteral("TWO_FINGER_DETECTION"),
                                              sharedText(QT_TR_NOOP("Two finger detection")), false, this);
    m_accelCoeff
        = new KvPropertyInt(QStringLiteral("ACCEL_COEFF"), sharedText(QT_TR_NOOP("Acceleration coefficient")), 9, this);
    m_accelCoeff->setRange(1, 255);
    m_speedCoeff
        = new KvPropertyInt(QStringLiteral("SPEED_COEFF"), sharedText(QT_TR_NOOP("Speed coefficient")), 2, this);
    m_speedCoeff->setRange(1, 255);
    m_divisor = new KvPropertyInt(QStringLiteral("DIVISOR"), sharedText(QT_TR_NOOP("Divisor value")), 4, this);
    m_divisor->setRange(1, 255);
    m_speedThX
        = new KvPropertyInt(QStringLiteral("SPEED_TH_X"), sharedText(QT_TR_NOOP("X-axis speed threshold")), 3, this);
    m_speedThX->setRange(1, 255);
    m_speedThY
        = new KvPropertyInt(QStringLiteral("SPEED_TH_Y"), sharedText(QT_TR_NOOP("Y-axis speed threshold")), 4, this);
    m_speedThY->setRange(1, 255);
    // The master switch starts off while the ten gesture switches below start on, so enabling it
    // alone makes KvWidget::isGestureEnabled true with the full set of gestures.
    m_gestureEnable
        = new KvPropertyBool(QStringLiteral("GESTURE_ENABLE"), sharedText(QT_TR_NOOP("Enable gestures")), false, this);
    m_gesture1fSingleClickEnable
        = new KvPropertyBool(QStringLiteral("GESTURE_1F_SINGLE_CLICK_ENABLE"),
                             sharedText(QT_TR_NOOP("Enable one-finger single click gestures")), true, this);
    m_gesture1fDoubleClickEnable
        = new KvPropertyBool(QStringLiteral("GESTURE_1F_DOUBLE_CLICK_ENABLE"),
                             sharedText(QT_TR_NOOP("Enable one-finger double click gestures")), true, this);
    m_gesture1fClickDragEnable
        = new KvPropertyBool(QStringLiteral("GESTURE_1F_CLICK_DRAG_ENABLE"),
                             sharedText(QT_TR_NOOP("Enable one-finger click & drag gestures")), true, this);
    m_gesture2fSingleClickEnable
        = new KvPropertyBool(QStringLiteral("GESTURE_2F_SINGLE_CLICK_ENABLE"),
                             sharedText(QT_TR_NOOP("Enable two-finger single click gestures")), true, this);
    m_gesture1fScrollEnable
        = new KvPropertyBool(QStringLiteral("GESTURE_1F_SCROLL_ENABLE"),
                             sharedText(QT_TR_NOOP("Enable one-finger scroll gestures")), true, this);
    m_gesture2fScrollEnable
        = new KvPropertyBool(QStringLiteral("GESTURE_2F_SCROLL_ENABLE"),
                             sharedText(QT_TR_NOOP("Enable two-finger scroll gestures")), true, this);
    m_gesture1fEdgeSwipeEnable
        = new KvPropertyBool(QStringLiteral("GESTURE_1F_EDGE_SWIPE_ENABLE"),
                             sharedText(QT_TR_NOOP("Enable one-finger edge swipe gestures")), true, this);
    m_gesture1fFlickEnable = new KvPropertyBool(QStringLiteral("GESTURE_1F_FLICK_ENABLE"),
                                                sharedText(QT_TR_NOOP("Enable one-finger flick gestures")), true, this);
    m_gesture1fRotateEnable
        = new KvPropertyBool(QStringLiteral("GESTURE_1F_ROTATE_ENABLE"),
                             sharedText(QT_TR_NOOP("Enable one-finger rotate gestures")), true, this);
    m_gesture2fZoomEnable = new KvPropertyBool(QStringLiteral("GESTURE_2F_ZOOM_ENABLE"),
                                               sharedText(QT_TR_NOOP("Enable two-finger zoom gestures")), true, this);
    // Starts off, unlike the gesture switches, and is not one of those isGestureEnabled looks at.
    m_gestureFilteringEnable = new KvPropertyBool(QStringLiteral("GESTURE_FILTERING_ENABLE"),
                                                  sharedText(QT_TR_NOOP("Enable gesture filtering")), false, this);
    // The gesture limits come in two widths: timeouts, intervals and minimum distances reach
    // 65535, while debounces, maximum click distances, the edge size and the edge angle stop at
    // 255. A new default has to fit its width.
    m_clickTimeoutMax = new KvPropertyInt(QStringLiteral("CLICK_TIMEOUT_MAX"),
                                          sharedText(QT_TR_NOOP("Maximum click timeout")), 1000, this);
    m_clickTimeoutMax->setRange(0, 65535);
    m_clickTimeoutMin = new KvPropertyInt(QStringLiteral("CLICK_TIMEOUT_MIN"),
                                          sharedText(QT_TR_NOOP("Minimum click timeout")), 0, this);
    m_clickTimeoutMin->setRange(0, 65535);
    m_clickDistanceMax = new KvPropertyInt(QStringLiteral("CLICK_DISTANCE_MAX"),
                                           sharedText(QT_TR_NOOP("Maximum click distance")), 100, this);
    m_clickDistanceMax->setRange(0, 255);
    m_secondClickIntervalMax = new KvPropertyInt(QStringLiteral("SECOND_CLICK_INTERVAL_MAX"),
                                                 sharedText(QT_TR_NOOP("Maximum second click interval")), 1000, this);
    m_secondClickIntervalMax->setRange(0, 65535);
    m_secondClickIntervalMin = new KvPropertyInt(QStringLiteral("SECOND_CLICK_INTERVAL_MIN"),
                                                 sharedText(QT_TR_NOOP("Minimum second click interval")), 0, this);
    m_secondClickIntervalMin->setRange(0, 65535);
    m_secondClickDistanceMax = new KvPropertyInt(QStringLiteral("SECOND_CLICK_DISTANCE_MAX"),
                                                 sharedText(QT_TR_NOOP("Maximum second click distance")), 100, this);
    m_secondClickDistanceMax->setRange(0, 255);
    m_scrollDebounce
        = new KvPropertyInt(QStringLiteral("SCROLL_DEBOUNCE"), sharedText(QT_TR_NOOP("Scroll debounce")), 3, this);
    m_scrollDebounce->setRange(0, 255);
    m_scrollDistanceMin = new KvPropertyInt(QStringLiteral("SCROLL_DISTANCE_MIN"),
                                            sharedText(QT_TR_NOOP("Minimum scroll distance")), 20, this);
    m_scrollDistanceMin->setRange(0, 65535);
    m_rotateDebounce
        = new KvPropertyInt(QStringLiteral("ROTATE_DEBOUNCE"), sharedText(QT_TR_NOOP("Rotate debounce")), 10, this);
    m_rotateDebounce->setRange(0, 255);
    m_rotateDistanceMin = new KvPropertyInt(QStringLiteral("ROTATE_DISTANCE_MIN"),
                                            sharedText(QT_TR_NOOP("Minimum rotate distance")), 50, this);
    m_rotateDistanceMin->setRange(0, 65535);
    m_zoomDebounce
        = new KvPropertyInt(QStringLiteral("ZOOM_DEBOUNCE"), sharedText(QT_TR_NOOP("Zoom debounce")), 3, this);
    m_zoomDebounce->setRange(0, 255);
    m_zoomDistanceMin = new KvPropertyInt(QStringLiteral("ZOOM_DISTANCE_MIN"),
                                          sharedText(QT_TR_NOOP("Minimum zoom distance")), 50, this);
    m_zoomDistanceMin->setRange(0, 65535);
    m_flickTimeoutMax = new KvPropertyInt(QStringLiteral("FLICK_TIMEOUT_MAX"),
                                          sharedText(QT_TR_NOOP("Maximum flick timeout")), 300, this);
    m_flickTimeoutMax->setRange(0, 65535);
    m_flickDistanceMin = new KvPropertyInt(QStringLiteral("FLICK_DISTANCE_MIN"),
                                           sharedText(QT_TR_NOOP("Minimum flick distance")), 100, this);
    m_flickDistanceMin->setRange(0, 65535);
    m_edgeEdgeSize
        = new KvPropertyInt(QStringLiteral("EDGE_EDGE_SIZE"), sharedText(QT_TR_NOOP("Edge size")), 200, this);
    m_edgeEdgeSize->setRange(0, 255);
    m_edgeDistanceMin = new KvPropertyInt(QStringLiteral("EDGE_DISTANCE_MIN"),
                                          sharedText(QT_TR_NOOP("Minimum edge distance")), 200, this);
    m_edgeDistanceMin->setRange(0, 65535);
    m_edgeTimeoutMax = new KvPropertyInt(QStringLiteral("EDGE_TIMEOUT_MAX"),
                                         sharedText(QT_TR_NOOP("Maximum edge timeout")), 2000, this);
    m_edgeTimeoutMax->setRange(0, 65535);
    m_edgeAngleMax
        = new KvPropertyInt(QStringLiteral("EDGE_ANGLE_MAX"), sharedText(QT_TR_NOOP("Maximum edge angle")), 45, this);
    m_edgeAngleMax->setRange(0, 255);
    m_numPositions = new KvPropertyInt(QStringLiteral("NUM_POSITIONS"),
                                       sharedText(QT_TR_NOOP("Number of reported positions")), 0, this);
    m_gestureDetected
        = new KvPropertyInt(QStringLiteral("GESTURE_DETECTED"), sharedText(QT_TR_NOOP("Detected gesture")), 0, this);
    m_gestureDirection
        = new KvPropertyInt(QStringLiteral("GESTURE_DIRECTION"), sharedText(QT_TR_NOOP("Gesture direction")), 0, this);
    m_status = new KvPropertyInt(QStringLiteral("STATUS"), sharedText(QT_TR_NOOP("Status")), 0, this);
    // These four hold runtime values, not settings, so they are locked here and no update below
    // unlocks them. They get no range and no group.
    for (KvPropertyInt *runtime : { m_numPositions, m_gestureDetected, m_gestureDirection, m_status })
        runtime->setEditable(false);

    // A parameter belongs to one group at most. The three clock frequency texts and the four
    // runtime values are left out of all of them, so code that walks the groups alone does not
    // meet them.
    addGroup(sharedText(QT_TR_NOOP("Widget general parameters")), { m_diplexing, m_maxPosX, m_maxPosY });
    addGroup(sharedText(QT_TR_NOOP("Widget hardware parameters")),
             { m_fingerCp, m_snsClk, m_rowSnsClk, m_snsClkSource, m_txClk, m_txClkSource, m_resolution, m_numConv,
               m_idacMod0, m_idacMod1, m_idacMod2, m_rowIdacMod0, m_rowIdacMod1, m_rowIdacMod2, m_idacGainIndex });
    addGroup(
        sharedText(QT_TR_NOOP("Widget threshold parameters")),
        { m_fingerTh, m_proxTouchTh, m_noiseTh, m_nnoiseTh, m_lowBslnRst, m_hysteresis, m_onDebounce, m_velocity });
    addGroup(sharedText(QT_TR_NOOP("Position filter parameters")),
             { m_iirFilter, m_iirFilterCoeff, m_medianFilter, m_avgFilter, m_jitterFilter });
    addGroup(
        sharedText(QT_TR_NOOP("Adaptive IIR filter parameters")),
        { m_aiirFilter, m_aiirNoMovTh, m_aiirLittleMovTh, m_aiirLargeMovTh, m_aiirMaxk, m_aiirMink, m_aiirDivVal });
    addGroup(sharedText(QT_TR_NOOP("Centroid parameters")),
             { m_centroidType, m_crossCouplingPosTh, m_edgeCorrection, m_edgeVirtualSensorTh, m_edgePenultimateTh,
               m_twoFingerDetection });
    addGroup(sharedText(QT_TR_NOOP("Ballistic multiplier parameters")),
             { m_ballisticMult, m_accelCoeff, m_speedCoeff, m_divisor, m_speedThX, m_speedThY });
    addGroup(sharedText(QT_TR_NOOP("Gesture parameters")),
             { m_gestureEnable,
               m_gesture1fSingleClickEnable,
               m_gesture1fDoubleClickEnable,
               m_gesture1fClickDragEnable,
               m_gesture2fSingleClickEnable,
               m_gesture1fScrollEnable,
               m_gesture2fScrollEnable,
               m_gesture1fEdgeSwipeEnable,
               m_gesture1fFlickEnable,
               m_gesture1fRotateEnable,
               m_gesture2fZoomEnable,
               m_gestureFilteringEnable,
               m_clickTimeoutMax,
               m_clickTimeoutMin,
               m_clickDistanceMax,
               m_secondClickIntervalMax,
               m_secondClickIntervalMin,
               m_secondClickDistanceMax,
               m_scrollDebounce,
               m_scrollDistanceMin,
               m_rotateDebounce,
               m_rotateDistanceMin,
               m_zoomDebounce,
               m_zoomDistanceMin,
               m_flickTimeoutMax,
               m_flickDistanceMin,
               m_edgeEdgeSize,
               m_edgeDistanceMin,
               m_edgeTimeoutMax,
               m_edgeAngleMax });
}

KvWidgetProperties::~KvWidgetProperties() = default;

// The filter switches exist on every widget and may be set where they mean nothing, hence the type
// test first. The five switches are the ones KvWidget::positionFilterConfig packs into its lowest
// five bits.
bool KvWidgetProperties::hasPositionFilter() const
{
    return m_widget->isSliderOrTouchpad()
        && (m_iirFilter->get() || m_medianFilter->get() || m_avgFilter->get() || m_jitterFilter->get()
            || m_aiirFilter->get());
}

// Overwrites the flags from scratch, with two rules of order: display texts come before the
// frequencies that copy them, and each divider is shown before its frequency is derived from it.
// The only values it changes are the frequency texts; the settings themselves stay as they are.
void KvWidgetProperties::updateProperties(KvConfiguration &configuration, bool tunerMode)
{
    const KvZedoProperties &zedoSet = *configuration.zedoProperties();
    const KvMiboProperties &miboSet = *configuration.miboProperties();
    // In tuner mode the hardware and IDAC parameters can be edited only with synchronized reading;
    // outside tuner mode the read mode makes no difference.
    const bool syncRead = configuration.tunerProperties()->readMode()->get() == KvEnum::ReadMode::Sync;
    const KvEnum::WidgetType type = m_widget->type();

    const bool zedo = m_widget->isZedo();
    const bool mibo = m_widget->isMibo();
    const bool positional = m_widget->isSliderOrTouchpad();
    // Linear sliders and both kinds of touchpad qualify; radial sliders are positional but get no
    // gesture parameters.
    const bool gestural = positional && !m_widget->isRadialSlider();
    const bool gesturesShown = gestural && m_gestureEnable->get();
    const bool zedoGrid
        = zedo && (type == KvEnum::WidgetType::ZEDO_MATRIX_BUTTONS || type == KvEnum::WidgetType::ZEDO_TOUCHPAD);
    const bool zedoTouchpad = type == KvEnum::WidgetType::ZEDO_TOUCHPAD;
    // Tests for ZEDO5X5 itself, whereas KvWidget::isCentroid5x5 accepts everything but ZEDO3X3, so
    // a further centroid type would be treated differently by the two.
    const bool centroid5x5 = zedoTouchpad && m_centroidType->get() == KvEnum::CentroidType::ZEDO5X5;
    // The thresholds of a ZEDO widget are locked only when Kalibra is full, its hardware
    // parameters as soon as Kalibra is enabled. Neither affects MIBO widgets. A ZEDO widget in
    // tuner mode without synchronized reading and without Kalibra has editable thresholds but
    // locked hardware parameters.
    const bool thresholdsEditable = !(zedo && zedoSet.isKalibraFull());
    const bool hardwareEditable = !(zedo && zedoSet.isKalibraEnabled()) && (!tunerMode || syncRead);
    // Each mode has its own auto-calibration switch, and only that of the widget's mode can lock
    // the IDACs; the tuner rule is the same as for the hardware parameters.
    const bool idacEditable = !(zedo && zedoSet.idacAutocalEn()->get()) && !(mibo && miboSet.idacAutocalEn()->get())
        && (!tunerMode || syncRead);
    // Parameters tied to this flag cannot be edited in tuner mode, whatever the read mode.
    const bool structural = !tunerMode;

    // Tuner mode leaves the texts as they are. Outside it, they name what takes over a parameter
    // while it is locked. m_txClk gets none here, as Kalibra locks only ZEDO widgets.
    if (!tunerMode) {
        setDisplayTexts(
            { m_idacMod0, m_idacMod1, m_idacMod2, m_rowIdacMod0, m_rowIdacMod1, m_rowIdacMod2, m_idacGainIndex },
            sharedText(QT_TR_NOOP("Auto-calibrated")));
        setDisplayTexts({ m_snsClk, m_rowSnsClk, m_resolution, m_fingerTh, m_proxTouchTh, m_noiseTh, m_nnoiseTh,
                          m_lowBslnRst, m_hysteresis, m_onDebounce },
                        sharedText(QT_TR_NOOP("Set by Kalibra")));
    }

    updateIdacProperties(configuration.generalProperties()->multiFreqScanEn()->get(), zedo, zedoGrid, idacEditable);

    // The text of a frequency follows its divider: the clock it gives while editable, else the divider's
    // read-only text.
    const auto updateFrequency = [&](KvPropertyInt *divider, KvPropertyString *frequency, KvPropertyInt *modDivider) {
        // Reads the divider's visibility and, below, its editability, so show must already have
        // run for that divider in this pass. The frequency itself never appears in tuner mode.
        frequency->setVisible(divider->isVisible() && structural);
        frequency->setEditable(false);
        // The two dividers act in series, so they are multiplied: a sense divider of 16 with a
        // modulator divider of 2 asks for the clock at 32. With a locked divider the frequency
        // repeats its text, for instance "Set by Kalibra".
        frequency->setValue(divider->isEditable()
                                ? configuration.modClockFrequencyText(divider->get() * modDivider->get())
                                : divider->displayText());
    };

    show(m_diplexing, type == KvEnum::WidgetType::LINEAR_SLIDER, structural);
    show(m_maxPosX, positional, structural);
    show(m_maxPosY, type == KvEnum::WidgetType::ZEDO_TOUCHPAD || type == KvEnum::WidgetType::MIBO_TOUCHPAD, structural);
    show(m_snsClk, zedo, hardwareEditable);
    updateFrequency(m_snsClk, m_snsClkFreq, zedoSet.modClkDivider());
    show(m_rowSnsClk, zedoGrid, hardwareEditable);
    updateFrequency(m_rowSnsClk, m_rowSnsClkFreq, zedoSet.modClkDivider());
    show(m_txClk, mibo, hardwareEditable);
    updateFrequency(m_txClk, m_txClkFreq, miboSet.modClkDivider());
    // structural rules out tuner mode, so in effect a ZEDO source is editable while Kalibra is off
    // and a MIBO source whenever the tuner is not in use. !zedo equals mibo, as sensingModeOf
    // yields no third mode.
    show(m_snsClkSource, zedo, structural && hardwareEditable);
    show(m_txClkSource, !zedo, structural && hardwareEditable);
    show(m_resolution, zedo, hardwareEditable);
    show(m_numConv, mibo, hardwareEditable);
    // Unlike the structural parameters, this one appears only in tuner mode, and then only for a
    // ZEDO widget with Kalibra enabled. It stays editable there even without synchronized reading.
    show(m_fingerCp, tunerMode && zedo && zedoSet.isKalibraEnabled(), true);
    show(m_fingerTh, true, thresholdsEditable);
    show(m_proxTouchTh, type == KvEnum::WidgetType::PROXIMITY, thresholdsEditable);
    for (KvPropertyInt *threshold : { m_noiseTh, m_nnoiseTh, m_lowBslnRst, m_hysteresis, m_onDebounce })
        show(threshold, true, thresholdsEditable);
    // Grouped with the thresholds but treated as a hardware parameter, so in tuner mode it needs
    // synchronized reading.
    show(m_velocity, type == KvEnum::WidgetType::MIBO_TOUCHPAD, hardwareEditable);
    show(m_iirFilter, positional, structural);
    // A dependent value stays visible while its switch is off and is merely locked, so it can
    // still be read. The adaptive IIR, centroid and ballistic values below follow the same
    // pattern.
    show(m_iirFilterCoeff, positional, structural && m_iirFilter->get());
    for (KvPropertyBool *filter : { m_medianFilter, m_avgFilter, m_jitterFilter, m_aiirFilter })
        show(filter, positional, structural);
    for (KvPropertyInt *adaptive :
         { m_aiirNoMovTh, m_aiirLittleMovTh, m_aiirLargeMovTh, m_aiirMaxk, m_aiirMink, m_aiirDivVal })
        show(adaptive, positional, structural && m_aiirFilter->get());
    show(m_centroidType, zedoTouchpad, structural);
    // The list type is spelled out because the list mixes pointers to int and bool properties,
    // from which no common element type is deduced.
    for (KvProperty *centroid : std::initializer_list<KvProperty *> {
             m_crossCouplingPosTh, m_edgeCorrection, m_edgeVirtualSensorTh, m_edgePenultimateTh, m_twoFingerDetection })
        show(centroid, zedoTouchpad, structural && centroid5x5);
    show(m_ballisticMult, zedoTouchpad, structural);
    for (KvPropertyInt *ballistic : { m_accelCoeff, m_speedCoeff, m_divisor, m_speedThX, m_speedThY })
        show(ballistic, zedoTouchpad, structural && m_ballisticMult->get());
    updateGestureProperties(gestural, gesturesShown, structural);
}

// Both branches set names and visibility anew, so that turning multi-frequency scanning off again
// takes back what the other branch showed. A ZEDO touchpad shows six IDAC values with it and two
// without, a ZEDO button three and one, a MIBO widget none.
void KvWidgetProperties::updateIdacProperties(bool multiFrequency, bool zedo, bool zedoGrid, bool idacEditable)
{
    if (multiFrequency) {
        m_idacMod0->setName(zedoGrid ? sharedText(QT_TR_NOOP("Column modulator IDAC (Channel 0)"))
                                     : sharedText(QT_TR_NOOP("Modulator IDAC (Channel 0)")));
        m_idacMod1->setName(zedoGrid ? sharedText(QT_TR_NOOP("Column modulator IDAC (Channel 1)"))
                                     : sharedText(QT_TR_NOOP("Modulator IDAC (Channel 1)")));
        m_idacMod2->setName(zedoGrid ? sharedText(QT_TR_NOOP("Column modulator IDAC (Channel 2)"))
                                     : sharedText(QT_TR_NOOP("Modulator IDAC (Channel 2)")));
        m_rowIdacMod0->setName(sharedText(QT_TR_NOOP("Row modulator IDAC (Channel 0)")));
        m_rowIdacMod1->setName(sharedText(QT_TR_NOOP("Row modulator IDAC (Channel 1)")));
        m_rowIdacMod2->setName(sharedText(QT_TR_NOOP("Row modulator IDAC (Channel 2)")));
        for (KvPropertyInt *column : { m_idacMod0, m_idacMod1, m_idacMod2 })
            column->setVisible(zedo);
        for (KvPropertyInt *row : { m_rowIdacMod0, m_rowIdacMod1, m_rowIdacMod2 })
            row->setVisible(zedoGrid);
    } else {
        // With a single frequency only channel 0 is shown, so its name drops the channel number.
        m_idacMod0->setName(zedoGrid ? sharedText(QT_TR_NOOP("Column modulator IDAC"))
                                     : sharedText(QT_TR_NOOP("Modulator IDAC")));
        m_idacMod0->setVisible(zedo);
        m_rowIdacMod0->setName(sharedText(QT_TR_NOOP("Row modulator IDAC")));
        m_rowIdacMod0->setVisible(zedoGrid);
        // Their names are left alone, as they are not visible and the other branch sets them
        // again.
        for (KvPropertyInt *hidden : { m_idacMod1, m_idacMod2, m_rowIdacMod1, m_rowIdacMod2 })
            hidden->setVisible(false);
    }
    // The gain index shares the lock of the IDACs, but its visibility is not touched, so hiding
    // the IDAC values on a MIBO widget does not hide it.
    for (KvProperty *idac : std::initializer_list<KvProperty *> { m_idacMod0, m_idacMod1, m_idacMod2, m_rowIdacMod0,
                                                                  m_rowIdacMod1, m_rowIdacMod2, m_idacGainIndex })
        idac->setEditable(idacEditable);
}

// The switches and limits show only when the widget can have gestures and the master switch is on,
// so they appear at the first update after it is turned on.
void KvWidgetProperties::updateGestureProperties(bool gestural, bool gesturesShown, bool structural)
{
    show(m_gestureEnable, gestural, structural);
    for (KvPropertyBool *gestureSwitch :
         { m_gesture1fSingleClickEnable, m_gesture1fDoubleClickEnable, m_gesture1fClickDragEnable,
           m_gesture2fSingleClickEnable, m_gesture1fScrollEnable, m_gesture2fScrollEnable, m_gesture1fEdgeSwipeEnable,
           m_gesture1fFlickEnable, m_gesture1fRotateEnable, m_gesture2fZoomEnable, m_gestureFilteringEnable })
        show(gestureSwitch, gesturesShown, structural);
    // The limits get only their visibility here. Their editability does not follow structural, so
    // tuner mode does not lock them as it locks the switches above.
    for (KvPropertyInt *limit :
         { m_clickTimeoutMax, m_clickTimeoutMin, m_clickDistanceMax, m_secondClickIntervalMax, m_secondClickIntervalMin,
           m_secondClickDistanceMax, m_scrollDebounce, m_scrollDistanceMin, m_rotateDebounce, m_rotateDistanceMin,
           m_zoomDebounce, m_zoomDistanceMin, m_flickTimeoutMax, m_flickDistanceMin, m_edgeEdgeSize, m_edgeDistanceMin,
           m_edgeTimeoutMax, m_edgeAngleMax })
        limit->setVisible(gesturesShown);
    // Hidden for every widget and mode, while the other two runtime values, m_numPositions and
    // m_status, keep the visibility they have.
    m_gestureDetected->setVisible(false);
    m_gestureDirection->setVisible(false);
}

} // namespace orvia::plexa

#include "moc_KvWidgetProperties.cpp"
