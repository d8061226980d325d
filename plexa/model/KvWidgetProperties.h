/*
 * Bundles one widget's settings as individually typed property objects and hands each out by
 * pointer, so callers read and change a value through the property itself and not through setters
 * here. The widget is fixed at construction and the class offers no way to swap a single property,
 * while the position sets arrive separately through setPositionProperties and are replaced as a
 * whole list. Visibility and editability are worked out by updateProperties from the configuration
 * and the tuner mode, with two private helpers that take already evaluated conditions as plain
 * flags. Because that result reflects the inputs of the last pass, updateProperties has to run
 * again after the widget, the global settings or the tuner mode change.
 */
#pragma once

#include "plexa/model/KvBaseProperties.h"
#include "plexa/model/KvEnum.h"
#include "plexa/model/KvPropertyBool.h"
#include "plexa/model/KvPropertyClockSource.h"
#include "plexa/model/KvPropertyDouble.h"
#include "plexa/model/KvPropertyEnum.h"
#include "plexa/model/KvPropertyInt.h"
#include "plexa/model/KvPropertyString.h"

#include <vector>

namespace orvia::plexa {

// Forward declarations are enough because this header only stores and returns pointers to these
// two types. A source file that dereferences widget() or an entry of positionProperties() has to
// include the full definition itself.
class KvPositionProperties;
class KvWidget;

// The per-widget parameters of the middleware in eight display groups (general, hardware, thresholds, position
// filters, adaptive IIR filter, centroid, ballistic multiplier, gestures), the actual clock frequency texts, the
// run-time readings of the tuner and the widget's position property sets. Some labels, one range and one
// default follow the widget's type, which never changes.
class KvWidgetProperties : public KvBaseProperties
{
    Q_OBJECT

public:
    // Explicit, so a KvWidget pointer is never silently converted into a property set. The
    // property pointers below carry no initializers of their own, so each of them has to be set
    // here before its accessor or updateProperties is used.
    explicit KvWidgetProperties(KvWidget *widget);
    // The override compiles only because the base destructor is virtual, which also means that
    // deleting this object through a KvBaseProperties pointer runs this destructor.
    ~KvWidgetProperties() override;

    // Hands out the stored pointer without a check. The method is const, yet the widget it returns
    // can still be modified.
    KvWidget *widget() const { return m_widget; }

    // A slider or touchpad with at least one of its position filters on.
    bool hasPositionFilter() const;
    // Decides from the widget and the global settings what is visible, editable and how the IDAC values and
    // read-only texts read, and computes the actual clock frequency texts.
    void updateProperties(KvConfiguration &configuration, bool tunerMode) override;

    // The widget's position property sets, one per reported position; owned by the widget.
    const std::vector<KvPositionProperties *> &positionProperties() const { return m_positionProperties; }
    // Copies the list of pointers, not the sets they point to, and deletes nothing. Replacing
    // three entries with one leaves a list of size 1, and the dropped sets remain the
    // responsibility of their owner. A reference obtained earlier from positionProperties() shows
    // the new content, but iterators taken from it must not be used after this call. An empty
    // vector clears the list.
    void setPositionProperties(const std::vector<KvPositionProperties *> &sets) { m_positionProperties = sets; }

    // From here on each accessor returns the property object, not its value. Constness covers only
    // the pointer, so a caller holding a const KvWidgetProperties can still change the setting,
    // and such a change does not pass through any code of this class.
    common::KvPropertyDouble *fingerCp() const { return m_fingerCp; }
    common::KvPropertyBool *diplexing() const { return m_diplexing; }
    common::KvPropertyInt *maxPosX() const { return m_maxPosX; }
    common::KvPropertyInt *maxPosY() const { return m_maxPosY; }
    // Each clock comes as a pair: an integer property with the setting and a string property with
    // the frequency text. The text is computed in updateProperties, so it is only as current as
    // the last pass.
    common::KvPropertyInt *snsClk() const { return m_snsClk; }
    common::KvPropertyString *snsClkFreq() const { return m_snsClkFreq; }
    common::KvPropertyInt *rowSnsClk() const { return m_rowSnsClk; }
    common::KvPropertyString *rowSnsClkFreq() const { return m_rowSnsClkFreq; }
    common::KvPropertyInt *txClk() const { return m_txClk; }
    common::KvPropertyString *txClkFreq() const { return m_txClkFreq; }
    KvPropertyClockSource *snsClkSource() const { return m_snsClkSource; }
    KvPropertyClockSource *txClkSource() const { return m_txClkSource; }
    // The enum is part of the property's type, so a ScanResolution property cannot be passed where
    // one for IdacGain or CentroidType is expected. The plain integer properties have no such
    // protection against being mixed up.
    common::KvPropertyEnum<KvEnum::ScanResolution> *resolution() const { return m_resolution; }
    common::KvPropertyInt *numConv() const { return m_numConv; }
    common::KvPropertyInt *idacMod0() const { return m_idacMod0; }
    common::KvPropertyInt *idacMod1() const { return m_idacMod1; }
    common::KvPropertyInt *idacMod2() const { return m_idacMod2; }
    common::KvPropertyInt *rowIdacMod0() const { return m_rowIdacMod0; }
    common::KvPropertyInt *rowIdacMod1() const { return m_rowIdacMod1; }
    common::KvPropertyInt *rowIdacMod2() const { return m_rowIdacMod2; }
    common::KvPropertyEnum<KvEnum::IdacGain> *idacGainIndex() const { return m_idacGainIndex; }
    // The thresholds are independent integer properties. These accessors neither compare them with
    // one another nor enforce an order between them.
    common::KvPropertyInt *fingerTh() const { return m_fingerTh; }
    common::KvPropertyInt *proxTouchTh() const { return m_proxTouchTh; }
    common::KvPropertyInt *noiseTh() const { return m_noiseTh; }
    common::KvPropertyInt *nnoiseTh() const { return m_nnoiseTh; }
    common::KvPropertyInt *lowBslnRst() const { return m_lowBslnRst; }
    common::KvPropertyInt *hysteresis() const { return m_hysteresis; }
    common::KvPropertyInt *onDebounce() const { return m_onDebounce; }
    common::KvPropertyInt *velocity() const { return m_velocity; }
    common::KvPropertyBool *iirFilter() const { return m_iirFilter; }
    common::KvPropertyInt *iirFilterCoeff() const { return m_iirFilterCoeff; }
    common::KvPropertyBool *medianFilter() const { return m_medianFilter; }
    common::KvPropertyBool *avgFilter() const { return m_avgFilter; }
    common::KvPropertyBool *jitterFilter() const { return m_jitterFilter; }
    common::KvPropertyBool *aiirFilter() const { return m_aiirFilter; }
    // The filter's parameters are returned whether or not aiirFilter is on, so a caller that needs
    // to know if they take effect has to look at that switch as well.
    common::KvPropertyInt *aiirNoMovTh() const { return m_aiirNoMovTh; }
    common::KvPropertyInt *aiirLittleMovTh() const { return m_aiirLittleMovTh; }
    common::KvPropertyInt *aiirLargeMovTh() const { return m_aiirLargeMovTh; }
    common::KvPropertyInt *aiirMaxk() const { return m_aiirMaxk; }
    common::KvPropertyInt *aiirMink() const { return m_aiirMink; }
    common::KvPropertyInt *aiirDivVal() const { return m_aiirDivVal; }
    common::KvPropertyBool *ballisticMult() const { return m_ballisticMult; }
    common::KvPropertyEnum<KvEnum::CentroidType> *centroidType() const { return m_centroidType; }
    common::KvPropertyInt *crossCouplingPosTh() const { return m_crossCouplingPosTh; }
    common::KvPropertyBool *edgeCorrection() const { return m_edgeCorrection; }
    common::KvPropertyInt *edgeVirtualSensorTh() const { return m_edgeVirtualSensorTh; }
    common::KvPropertyInt *edgePenultimateTh() const { return m_edgePenultimateTh; }
    common::KvPropertyBool *twoFingerDetection() const { return m_twoFingerDetection; }
    common::KvPropertyInt *accelCoeff() const { return m_accelCoeff; }
    common::KvPropertyInt *speedCoeff() const { return m_speedCoeff; }
    common::KvPropertyInt *divisor() const { return m_divisor; }
    common::KvPropertyInt *speedThX() const { return m_speedThX; }
    common::KvPropertyInt *speedThY() const { return m_speedThY; }
    // The overall gesture switch is separate from the individual ones that follow. Their accessors
    // return the bare switch and do not combine it with this one, so code asking whether a gesture
    // is active has to consider both.
    common::KvPropertyBool *gestureEnable() const { return m_gestureEnable; }
    common::KvPropertyBool *gesture1fSingleClickEnable() const { return m_gesture1fSingleClickEnable; }
    common::KvPropertyBool *gesture1fDoubleClickEnable() const { return m_gesture1fDoubleClickEnable; }
    common::KvPropertyBool *gesture1fClickDragEnable() const { return m_gesture1fClickDragEnable; }
    common::KvPropertyBool *gesture2fSingleClickEnable() const { return m_gesture2fSingleClickEnable; }
    common::KvPropertyBool *gesture1fScrollEnable() const { return m_gesture1fScrollEnable; }
    common::KvPropertyBool *gesture2fScrollEnable() const { return m_gesture2fScrollEnable; }
    common::KvPropertyBool *gesture1fEdgeSwipeEnable() const { return m_gesture1fEdgeSwipeEnable; }
    common::KvPropertyBool *gesture1fFlickEnable() const { return m_gesture1fFlickEnable; }
    common::KvPropertyBool *gesture1fRotateEnable() const { return m_gesture1fRotateEnable; }
    common::KvPropertyBool *gesture2fZoomEnable() const { return m_gesture2fZoomEnable; }
    common::KvPropertyBool *gestureFilteringEnable() const { return m_gestureFilteringEnable; }
    // In both click pairs the maximum comes before the minimum, here and among the members. The
    // two have the same type, so exchanging them compiles without complaint.
    common::KvPropertyInt *clickTimeoutMax() const { return m_clickTimeoutMax; }
    common::KvPropertyInt *clickTimeoutMin() const { return m_clickTimeoutMin; }
    common::KvPropertyInt *clickDistanceMax() const { return m_clickDistanceMax; }
    common::KvPropertyInt *secondClickIntervalMax() const { return m_secondClickIntervalMax; }
    common::KvPropertyInt *secondClickIntervalMin() const { return m_secondClickIntervalMin; }
    common::KvPropertyInt *secondClickDistanceMax() const { return m_secondClickDistanceMax; }
    common::KvPropertyInt *scrollDebounce() const { return m_scrollDebounce; }
    common::KvPropertyInt *scrollDistanceMin() const { return m_scrollDistanceMin; }
    common::KvPropertyInt *rotateDebounce() const { return m_rotateDebounce; }
    common::KvPropertyInt *rotateDistanceMin() const { return m_rotateDistanceMin; }
    common::KvPropertyInt *zoomDebounce() const { return m_zoomDebounce; }
    common::KvPropertyInt *zoomDistanceMin() const { return m_zoomDistanceMin; }
    common::KvPropertyInt *flickTimeoutMax() const { return m_flickTimeoutMax; }
    common::KvPropertyInt *flickDistanceMin() const { return m_flickDistanceMin; }
    common::KvPropertyInt *edgeEdgeSize() const { return m_edgeEdgeSize; }
    common::KvPropertyInt *edgeDistanceMin() const { return m_edgeDistanceMin; }
    common::KvPropertyInt *edgeTimeoutMax() const { return m_edgeTimeoutMax; }
    common::KvPropertyInt *edgeAngleMax() const { return m_edgeAngleMax; }
    // The run-time readings use the same integer property type as the settings above, so nothing
    // in the type tells a reading from a parameter; code that walks over properties has to make
    // that distinction by other means.
    common::KvPropertyInt *numPositions() const { return m_numPositions; }
    common::KvPropertyInt *gestureDetected() const { return m_gestureDetected; }
    common::KvPropertyInt *gestureDirection() const { return m_gestureDirection; }
    common::KvPropertyInt *status() const { return m_status; }

private:
    // The translation of a source text marked with QT_TR_NOOP, made once per thread.
    static const QString &sharedText(const char *source);
    // Takes no KvConfiguration, so conditions that depend on the global settings are settled by
    // the caller. With four adjacent bools the argument order matters: two exchanged flags still
    // compile.
    void updateIdacProperties(bool multiFrequency, bool zedo, bool zedoGrid, bool idacEditable);
    // Being gestural and having the gestures shown are passed as separate conditions, so the first
    // can hold without the second. As with the IDAC helper, the compiler does not notice exchanged
    // arguments.
    void updateGestureProperties(bool gestural, bool gesturesShown, bool structural);

    // Declared first and therefore initialized first, whatever order an initializer list uses.
    // Members below may rely on it during their own initialization, which moving it down would
    // break.
    KvWidget *m_widget;
    // Adding a setting takes a member here, an accessor above and its creation in the constructor.
    // If the last step is left out, the pointer is indeterminate, not null, so a null test would
    // not catch it.
    common::KvPropertyDouble *m_fingerCp;
    common::KvPropertyBool *m_diplexing;
    common::KvPropertyInt *m_maxPosX;
    common::KvPropertyInt *m_maxPosY;
    common::KvPropertyInt *m_snsClk;
    common::KvPropertyString *m_snsClkFreq;
    common::KvPropertyInt *m_rowSnsClk;
    common::KvPropertyString *m_rowSnsClkFreq;
    common::KvPropertyInt *m_txClk;
    common::KvPropertyString *m_txClkFreq;
    KvPropertyClockSource *m_snsClkSource;
    KvPropertyClockSource *m_txClkSource;
    common::KvPropertyEnum<KvEnum::ScanResolution> *m_resolution;
    common::KvPropertyInt *m_numConv;
    common::KvPropertyInt *m_idacMod0;
    common::KvPropertyInt *m_idacMod1;
    common::KvPropertyInt *m_idacMod2;
    common::KvPropertyInt *m_rowIdacMod0;
    common::KvPropertyInt *m_rowIdacMod1;
    common::KvPropertyInt *m_rowIdacMod2;
    common::KvPropertyEnum<KvEnum::IdacGain> *m_idacGainIndex;
    common::KvPropertyInt *m_fingerTh;
    common::KvPropertyInt *m_proxTouchTh;
    common::KvPropertyInt *m_noiseTh;
    common::KvPropertyInt *m_nnoiseTh;
    common::KvPropertyInt *m_lowBslnRst;
    common::KvPropertyInt *m_hysteresis;
    common::KvPropertyInt *m_onDebounce;
    common::KvPropertyInt *m_velocity;
    common::KvPropertyBool *m_iirFilter;
    common::KvPropertyInt *m_iirFilterCoeff;
    common::KvPropertyBool *m_medianFilter;
    common::KvPropertyBool *m_avgFilter;
    common::KvPropertyBool *m_jitterFilter;
    common::KvPropertyBool *m_aiirFilter;
    common::KvPropertyInt *m_aiirNoMovTh;
    common::KvPropertyInt *m_aiirLittleMovTh;
    common::KvPropertyInt *m_aiirLargeMovTh;
    common::KvPropertyInt *m_aiirMaxk;
    common::KvPropertyInt *m_aiirMink;
    common::KvPropertyInt *m_aiirDivVal;
    common::KvPropertyBool *m_ballisticMult;
    common::KvPropertyEnum<KvEnum::CentroidType> *m_centroidType;
    common::KvPropertyInt *m_crossCouplingPosTh;
    common::KvPropertyBool *m_edgeCorrection;
    common::KvPropertyInt *m_edgeVirtualSensorTh;
    common::KvPropertyInt *m_edgePenultimateTh;
    common::KvPropertyBool *m_twoFingerDetection;
    common::KvPropertyInt *m_accelCoeff;
    common::KvPropertyInt *m_speedCoeff;
    common::KvPropertyInt *m_divisor;
    common::KvPropertyInt *m_speedThX;
    common::KvPropertyInt *m_speedThY;
    common::KvPropertyBool *m_gestureEnable;
    common::KvPropertyBool *m_gesture1fSingleClickEnable;
    common::KvPropertyBool *m_gesture1fDoubleClickEnable;
    common::KvPropertyBool *m_gesture1fClickDragEnable;
    common::KvPropertyBool *m_gesture2fSingleClickEnable;
    common::KvPropertyBool *m_gesture1fScrollEnable;
    common::KvPropertyBool *m_gesture2fScrollEnable;
    common::KvPropertyBool *m_gesture1fEdgeSwipeEnable;
    common::KvPropertyBool *m_gesture1fFlickEnable;
    common::KvPropertyBool *m_gesture1fRotateEnable;
    common::KvPropertyBool *m_gesture2fZoomEnable;
    common::KvPropertyBool *m_gestureFilteringEnable;
    common::KvPropertyInt *m_clickTimeoutMax;
    common::KvPropertyInt *m_clickTimeoutMin;
    common::KvPropertyInt *m_clickDistanceMax;
    common::KvPropertyInt *m_secondClickIntervalMax;
    common::KvPropertyInt *m_secondClickIntervalMin;
    common::KvPropertyInt *m_secondClickDistanceMax;
    common::KvPropertyInt *m_scrollDebounce;
    common::KvPropertyInt *m_scrollDistanceMin;
    common::KvPropertyInt *m_rotateDebounce;
    common::KvPropertyInt *m_rotateDistanceMin;
    common::KvPropertyInt *m_zoomDebounce;
    common::KvPropertyInt *m_zoomDistanceMin;
    common::KvPropertyInt *m_flickTimeoutMax;
    common::KvPropertyInt *m_flickDistanceMin;
    common::KvPropertyInt *m_edgeEdgeSize;
    common::KvPropertyInt *m_edgeDistanceMin;
    common::KvPropertyInt *m_edgeTimeoutMax;
    common::KvPropertyInt *m_edgeAngleMax;
    // Unlike the raw pointers around it, the vector is empty by default and needs no explicit
    // initialization. Its destruction frees only the array of pointers and leaves the sets alone,
    // in keeping with their ownership by the widget.
    std::vector<KvPositionProperties *> m_positionProperties;
    common::KvPropertyInt *m_numPositions;
    common::KvPropertyInt *m_gestureDetected;
    common::KvPropertyInt *m_gestureDirection;
    common::KvPropertyInt *m_status;
};

} // namespace orvia::plexa
