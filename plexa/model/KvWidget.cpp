/*
 * Implements one touch control whose type, fixed at construction, decides its sensing mode,
 * electrode layout and which settings count. The constructor builds the parameters, then the
 * default electrodes, then the sensors, and a count changed later needs the same rebuild of the
 * sensors. Predicates on the type steer the rest, among them the conversion to the twin type of
 * the other mode. The closing methods turn the widget's parameters, the configuration's settings
 * and the sensor count into the packed words and sizes for the middleware's tables.
 */
#include "plexa/model/KvWidget.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"

#include <QCoreApplication>

#include <memory>
#include <stdexcept>

namespace orvia::plexa {

using config_toolkit::KvError;
using Type = KvEnum::WidgetType;
using Kind = KvEnum::ElectrodeKind;

namespace {

// The length messages below spell out 256 as text, so a new limit has to be changed there as well.
constexpr int maximumNameLength = 256;

// Being [[noreturn]], it can end a function after a switch without default, which lets compilers
// warn when a new enumerator has no case.
[[noreturn]] void throwUnhandledType()
{
    throw std::runtime_error("Unhandled widget type");
}

// Takes the enumerators as one unbroken run from 0 to PROXIMITY. A type added after PROXIMITY is
// refused by the constructor until the upper bound here moves with it.
bool isKnownType(Type type)
{
    return static_cast<int>(type) >= 0 && static_cast<int>(type) <= static_cast<int>(Type::PROXIMITY);
}

// MIBO_BUTTON belongs here too, although it is neither matrix nor touchpad, so this set is wider
// than isMatrixOrTouchpad. An unknown type gives false instead of throwing.
bool typeHasRows(Type type)
{
    switch (type) {
    case Type::MIBO_BUTTON:
    case Type::ZEDO_MATRIX_BUTTONS:
    case Type::MIBO_MATRIX_BUTTONS:
    case Type::ZEDO_TOUCHPAD:
    case Type::MIBO_TOUCHPAD:
        return true;
    default:
        return false;
    }
}

// The smallest electrode count of one kind (pads, columns or rows) the type accepts.
int minimumElementCount(Type type)
{
    switch (type) {
    case Type::ZEDO_BUTTON:
    case Type::MIBO_BUTTON:
    case Type::PROXIMITY:
        return 1;
    case Type::ZEDO_MATRIX_BUTTONS:
    case Type::MIBO_MATRIX_BUTTONS:
        return 2;
    case Type::LINEAR_SLIDER:
    case Type::RADIAL_SLIDER:
    case Type::ZEDO_TOUCHPAD:
    case Type::MIBO_TOUCHPAD:
        return 3;
    }
    throwUnhandledType();
}

// The twin type in the wanted sensing mode; throws where there is none.
Type convertedType(Type type, KvEnum::SensingMode mode)
{
    // Each case passes its own mode as from, so asking for the mode the widget already has throws,
    // as does any mode other than the two. For example ZEDO_BUTTON with MIBO gives MIBO_BUTTON,
    // while ZEDO_BUTTON with ZEDO throws.
    const auto twin = [mode](KvEnum::SensingMode from, Type other) {
        if (mode == from || (mode != KvEnum::SensingMode::ZEDO && mode != KvEnum::SensingMode::MIBO))
            throw std::runtime_error("Unhandled widget sensing mode conversion");
        return other;
    };
    switch (type) {
    case Type::ZEDO_BUTTON:
        return twin(KvEnum::SensingMode::ZEDO, Type::MIBO_BUTTON);
    case Type::MIBO_BUTTON:
        return twin(KvEnum::SensingMode::MIBO, Type::ZEDO_BUTTON);
    case Type::ZEDO_MATRIX_BUTTONS:
        return twin(KvEnum::SensingMode::ZEDO, Type::MIBO_MATRIX_BUTTONS);
    case Type::MIBO_MATRIX_BUTTONS:
        return twin(KvEnum::SensingMode::MIBO, Type::ZEDO_MATRIX_BUTTONS);
    case Type::ZEDO_TOUCHPAD:
        return twin(KvEnum::SensingMode::ZEDO, Type::MIBO_TOUCHPAD);
    case Type::MIBO_TOUCHPAD:
        return twin(KvEnum::SensingMode::MIBO, Type::ZEDO_TOUCHPAD);
    default:
        throw std::runtime_error("Widget type doesn't support sensing mode conversion");
    }
}

} // namespace

KvWidget::KvWidget(KvEnum::WidgetType type, QObject *parent)
    : KvWidget(type, Contents::Default, parent)
{
}

// The members are initialized in the order the class declares them. m_type and m_sensingMode must
// stay ahead of m_properties, because the KvWidgetProperties constructor asks this unfinished
// widget for its type and mode. An unknown type already throws in sensingModeOf, before the
// parameters are built.
KvWidget::KvWidget(KvEnum::WidgetType type, Contents contents, QObject *parent)
    : QObject(parent)
    , m_type(type)
    , m_sensingMode(sensingModeOf(type))
    , m_properties(this)
    , m_electrodes(this)
    , m_sensors(this)
{
    if (contents == Contents::Empty)
        return;
    addDefaultElectrodes();
    m_sensors.rebuild();
}

KvWidget::~KvWidget() = default;

KvEnum::SensingMode KvWidget::sensingModeOf(KvEnum::WidgetType type)
{
    if (!isKnownType(type))
        throwUnhandledType();
    switch (type) {
    case Type::MIBO_BUTTON:
    case Type::MIBO_MATRIX_BUTTONS:
    case Type::MIBO_TOUCHPAD:
        return KvEnum::SensingMode::MIBO;
    default:
        return KvEnum::SensingMode::ZEDO;
    }
}

// Widgets without rows count in Sensor, those with rows in Column and Row, and a kind that does
// not fit the type gives 0. A new touchpad thus gets 6 columns and 6 rows, a linear slider 5
// sensors.
int KvWidget::defaultElectrodeCount(KvEnum::WidgetType type, KvEnum::ElectrodeKind kind)
{
    switch (type) {
    case Type::ZEDO_BUTTON:
    case Type::PROXIMITY:
        return kind == Kind::Sensor ? 1 : 0;
    case Type::LINEAR_SLIDER:
    case Type::RADIAL_SLIDER:
        return kind == Kind::Sensor ? 5 : 0;
    case Type::MIBO_BUTTON:
        return kind == Kind::Sensor ? 0 : 1;
    case Type::ZEDO_MATRIX_BUTTONS:
    case Type::MIBO_MATRIX_BUTTONS:
        return kind == Kind::Sensor ? 0 : 2;
    case Type::ZEDO_TOUCHPAD:
    case Type::MIBO_TOUCHPAD:
        return kind == Kind::Sensor ? 0 : 6;
    }
    throwUnhandledType();
}

bool KvWidget::isValidElementCount(KvEnum::WidgetType type, int count)
{
    return count >= minimumElementCount(type) && count <= maximumElementCount;
}

namespace {

// The messages of the naming rules, in the words of what is named.
struct NameRuleMessages
{
    const char *tooLong;
    const char *notAscii;
    const char *notLetterOrDigit;
    const char *leadingDigit;
};

// The first naming rule the name breaks, told with its message; success when it breaks none.
KvError checkNameRules(const QString &name, const NameRuleMessages &messages)
{
    const auto message
        = [](const char *text) { return KvError(QCoreApplication::translate("orvia::plexa::KvWidget", text)); };
    // The size counts UTF-16 units, so a name of exactly 256 passes and one of 257 fails. An empty
    // name skips the loop and breaks no rule.
    if (name.size() > maximumNameLength)
        return message(messages.tooLong);
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('_'))
            continue;
        // Comes before the letter test, since isLetterOrNumber also accepts letters and digits of
        // other scripts, which would then pass.
        if (c.unicode() > 127)
            return message(messages.notAscii);
        if (!c.isLetterOrNumber())
            return message(messages.notLetterOrDigit);
        if (i == 0 && c.isDigit())
            return message(messages.leadingDigit);
    }
    return KvError::success();
}

} // namespace

KvError KvWidget::validateName(const QString &name)
{
    return checkNameRules(name,
                          { QT_TR_NOOP("Widget name length should not exceed 256 characters"),
                            QT_TR_NOOP("Widget name should contain only ASCII symbols"),
                            QT_TR_NOOP("Widget name should contain only letters and digits"),
                            QT_TR_NOOP("Widget name should not start with a digit") });
}

// The empty name is refused up front because checkNameRules accepts it, which is what lets a
// widget stay unnamed.
KvError KvWidget::validateElectrodeName(const QString &name)
{
    if (name.isEmpty())
        return KvError(tr("Electrode name should not be empty"));
    return checkNameRules(name,
                          { QT_TR_NOOP("Electrode name length should not exceed 256 characters"),
                            QT_TR_NOOP("Electrode name should contain only ASCII symbols"),
                            QT_TR_NOOP("Electrode name should contain only letters and digits"),
                            QT_TR_NOOP("Electrode name should not start with a digit") });
}

KvError KvWidget::setName(const QString &name)
{
    KvError result = validateName(name);
    if (result.isSuccess())
        m_name = name;
    return result;
}

int KvWidget::columnCount() const
{
    return m_electrodes.countOfKind(hasRows() ? Kind::Column : Kind::Sensor);
}

int KvWidget::rowCount() const
{
    return hasRows() ? m_electrodes.countOfKind(Kind::Row) : 0;
}

void KvWidget::setColumnCount(int count)
{
    m_electrodes.resize(hasRows() ? Kind::Column : Kind::Sensor, count);
}

void KvWidget::setRowCount(int count)
{
    if (hasRows())
        m_electrodes.resize(Kind::Row, count);
}

void KvWidget::addDefaultElectrodes()
{
    if (hasRows()) {
        setColumnCount(defaultElectrodeCount(m_type, Kind::Column));
        setRowCount(defaultElectrodeCount(m_type, Kind::Row));
    } else {
        setColumnCount(defaultElectrodeCount(m_type, Kind::Sensor));
    }
}

bool KvWidget::isZedo() const
{
    return m_sensingMode == KvEnum::SensingMode::ZEDO;
}

bool KvWidget::isMibo() const
{
    return m_sensingMode == KvEnum::SensingMode::MIBO;
}

bool KvWidget::isZedoButton() const
{
    return m_type == Type::ZEDO_BUTTON;
}

bool KvWidget::isMiboButton() const
{
    return m_type == Type::MIBO_BUTTON;
}

bool KvWidget::isLinearSlider() const
{
    return m_type == Type::LINEAR_SLIDER;
}

bool KvWidget::isRadialSlider() const
{
    return m_type == Type::RADIAL_SLIDER;
}

bool KvWidget::isSlider() const
{
    return isLinearSlider() || isRadialSlider();
}

bool KvWidget::isZedoMatrix() const
{
    return m_type == Type::ZEDO_MATRIX_BUTTONS;
}

bool KvWidget::isMiboMatrix() const
{
    return m_type == Type::MIBO_MATRIX_BUTTONS;
}

bool KvWidget::isMatrixButtons() const
{
    return isZedoMatrix() || isMiboMatrix();
}

bool KvWidget::isZedoTouchpad() const
{
    return m_type == Type::ZEDO_TOUCHPAD;
}

bool KvWidget::isMiboTouchpad() const
{
    return m_type == Type::MIBO_TOUCHPAD;
}

bool KvWidget::isTouchpad() const
{
    return isZedoTouchpad() || isMiboTouchpad();
}

bool KvWidget::isProximity() const
{
    return m_type == Type::PROXIMITY;
}

bool KvWidget::isMatrixOrTouchpad() const
{
    return isMatrixButtons() || isTouchpad();
}

bool KvWidget::hasRows() const
{
    return typeHasRows(m_type);
}

bool KvWidget::isSliderOrTouchpad() const
{
    return isSlider() || isTouchpad();
}

bool KvWidget::isPositionOrMatrix() const
{
    return isSliderOrTouchpad() || isMatrixButtons();
}

// The types left over, buttons, matrices and touchpads of either mode, are the ones convertedType
// has a twin for. Keep the two in step, or convertSensingMode throws where this says yes.
bool KvWidget::canConvertSensingMode() const
{
    if (!isKnownType(m_type))
        throwUnhandledType();
    return !isSlider() && !isProximity();
}

bool KvWidget::isDiplexed() const
{
    return isLinearSlider() && m_properties.diplexing()->get();
}

bool KvWidget::isCentroid5x5() const
{
    return isZedoTouchpad() && m_properties.centroidType()->get() != KvEnum::CentroidType::ZEDO3X3;
}

// The master switch decides first, as the single gesture switches start out true and would
// otherwise report gestures on a fresh widget. Gesture filtering is not among the switches that
// count.
bool KvWidget::isGestureEnabled() const
{
    if (!m_properties.gestureEnable()->get())
        return false;
    for (const common::KvPropertyBool *gestureSwitch :
         { m_properties.gesture1fSingleClickEnable(), m_properties.gesture1fDoubleClickEnable(),
           m_properties.gesture1fClickDragEnable(), m_properties.gesture2fSingleClickEnable(),
           m_properties.gesture1fScrollEnable(), m_properties.gesture2fScrollEnable(),
           m_properties.gesture1fEdgeSwipeEnable(), m_properties.gesture1fFlickEnable(),
           m_properties.gesture1fRotateEnable(), m_properties.gesture2fZoomEnable() }) {
        if (gestureSwitch->get())
            return true;
    }
    return false;
}

// The pads of a ZEDO button become the columns of a MIBO button, so 3 pads turn into 3 columns.
// That widget also has rows but is not a matrix or touchpad, so its row count keeps the default 1.
// In the other direction the rows of a button are dropped.
KvWidget *KvWidget::convertSensingMode(KvEnum::SensingMode mode) const
{
    // Held in a unique_ptr so that a throw in a later step frees the new widget; release then
    // hands it to the caller, who must delete it or give it a parent.
    auto converted = std::make_unique<KvWidget>(convertedType(m_type, mode));
    converted->setName(m_name);
    converted->setColumnCount(columnCount());
    if (converted->isMatrixOrTouchpad())
        converted->setRowCount(rowCount());
    // The constructor built sensors for the default counts, so they are rebuilt for the copied
    // ones.
    converted->m_sensors.rebuild();
    return converted.release();
}

unsigned KvWidget::maxTouchCount(const KvConfiguration &configuration) const
{
    switch (m_type) {
    case Type::LINEAR_SLIDER:
        return configuration.generalProperties()->numCentroids()->get();
    case Type::RADIAL_SLIDER:
        return 1;
    case Type::ZEDO_TOUCHPAD:
        return isCentroid5x5() && m_properties.twoFingerDetection()->get() ? 2 : 1;
    case Type::MIBO_TOUCHPAD:
        return configuration.miboProperties()->maxFingers()->get();
    default:
        return 0;
    }
}

// A MIBO touchpad takes the General touchpad multiplier too, since isCentroid5x5 is false for it.
// Radial sliders and ZEDO touchpads with a larger centroid use SNS_NUM whatever the General
// settings say.
KvEnum::CentroidMultiplier KvWidget::centroidMultiplierMethod(const KvConfiguration &configuration) const
{
    if (isLinearSlider())
        return configuration.generalProperties()->sliderMultiplier()->get();
    if (isTouchpad() && !isCentroid5x5())
        return configuration.generalProperties()->touchpadMultiplier()->get();
    return KvEnum::CentroidMultiplier::SNS_NUM;
}

unsigned KvWidget::centroidConfig(const KvConfiguration &configuration) const
{
    const unsigned touches = maxTouchCount(configuration);
    if (touches == 0)
        return 0;
    // The touch count fills the value below 0x04 and the flags are added above it, so the parts
    // stay distinct while the count is at most 3. A ZEDO touchpad with ZEDO5X5, two-finger
    // detection, edge correction and no ballistic multiplier gives 2 + 0x40 + 0x80 + 0x100 =
    // 0x1C2.
    unsigned config = touches;
    if (isDiplexed())
        config += 0x04;
    if (m_properties.ballisticMult()->get())
        config += 0x08;
    if (isZedoTouchpad()) {
        const KvEnum::CentroidType centroid = m_properties.centroidType()->get();
        if (centroid == KvEnum::CentroidType::ZEDO3X3)
            config += 0x20;
        else if (centroid == KvEnum::CentroidType::ZEDO5X5)
            config += 0x40;
        if (m_properties.edgeCorrection()->get())
            config += 0x80;
    }
    if (isSliderOrTouchpad() && centroidMultiplierMethod(configuration) == KvEnum::CentroidMultiplier::SNS_NUM)
        config += 0x100;
    return config;
}

// Buttons and matrices count one per sensor, proximity widgets two, sliders and ZEDO touchpads one
// for the whole widget. Three proximity sensors give 6. The sensor count is current only after a
// rebuild.
unsigned KvWidget::debounceCount() const
{
    const auto sensorCount = static_cast<unsigned>(m_sensors.count());
    switch (m_type) {
    case Type::ZEDO_BUTTON:
    case Type::MIBO_BUTTON:
    case Type::ZEDO_MATRIX_BUTTONS:
    case Type::MIBO_MATRIX_BUTTONS:
        return sensorCount;
    case Type::LINEAR_SLIDER:
    case Type::RADIAL_SLIDER:
    case Type::ZEDO_TOUCHPAD:
        return 1;
    case Type::MIBO_TOUCHPAD:
        return 0;
    case Type::PROXIMITY:
        return 2 * sensorCount;
    }
    return 0;
}

unsigned KvWidget::positionFilterHistorySize() const
{
    unsigned history = m_properties.medianFilter()->get() ? 2 : 0;
    for (const common::KvPropertyBool *filter : { m_properties.iirFilter(), m_properties.aiirFilter(),
                                                  m_properties.avgFilter(), m_properties.jitterFilter() }) {
        if (filter->get())
            ++history;
    }
    return history;
}

unsigned KvWidget::positionFilterConfig() const
{
    if (!isSliderOrTouchpad())
        return 0;
    unsigned config = 0;
    if (m_properties.medianFilter()->get())
        config |= 0x01;
    if (m_properties.iirFilter()->get())
        config |= 0x02;
    if (m_properties.aiirFilter()->get())
        config |= 0x04;
    if (m_properties.avgFilter()->get())
        config |= 0x08;
    if (m_properties.jitterFilter()->get())
        config |= 0x10;
    // Bits 8 to 15 hold the history size and the bits from 16 up the IIR coefficient, which stays
    // 0 while that filter is off. Median plus IIR with coefficient 128 gives 0x03 | 0x300 |
    // 0x800000 = 0x800303.
    config |= (positionFilterHistorySize() & 0xFF) << 8;
    if (m_properties.iirFilter()->get())
        config |= m_properties.iirFilterCoeff()->get() << 16;
    return config;
}

namespace {

// The General set's raw-count filter settings of one widget class.
struct RawFilterClass
{
    bool iir;
    bool median;
    bool average;
    KvEnum::AverageSampleSize sampleSize;
    KvEnum::IirBaselineFilter iirType;
};

RawFilterClass rawFilterClass(const KvGeneralProperties &general, bool proximity)
{
    // The values are listed in the order of the struct's fields. The three bools come first and
    // would swap without a compiler error, so keep both lists and the struct in step.
    if (proximity)
        return { general.proxRcIirFilterEn()->get(), general.proxRcMedianFilterEn()->get(),
                 general.proxRcAverageFilterEn()->get(), general.proxRcAverageSampleSize()->get(),
                 general.proxIirBlType()->get() };
    return { general.regularRcIirFilterEn()->get(), general.regularRcMedianFilterEn()->get(),
             general.regularRcAverageFilterEn()->get(), general.regularRcAverageSampleSize()->get(),
             general.regularIirBlType()->get() };
}

} // namespace

// Entries for one sensor: the average filter takes 3 whatever its sample size, so all three
// filters together need 2 + 1 + 3 = 6.
unsigned KvWidget::rawFilterHistoryEntries(const KvGeneralProperties &general) const
{
    const RawFilterClass filters = rawFilterClass(general, isProximity());
    return (filters.median ? 2 : 0) + (filters.iir ? 1 : 0) + (filters.average ? 3 : 0);
}

// The low four bits carry the history entries, which never exceed 6. Median with a STANDARD IIR
// gives 0x03 | 0x10 | 0x80 | 0x100 = 0x193; an average over SAMPLE_4 alone gives 0x03 | 0x400 |
// 0x1000 = 0x1403.
unsigned KvWidget::rawFilterConfig(const KvGeneralProperties &general) const
{
    const RawFilterClass filters = rawFilterClass(general, isProximity());
    unsigned config = rawFilterHistoryEntries(general) & 0x0F;
    if (filters.median)
        config |= 0x10;
    if (filters.iir) {
        config |= 0x80;
        if (filters.iirType == KvEnum::IirBaselineFilter::STANDARD)
            config |= 0x100;
        else if (filters.iirType == KvEnum::IirBaselineFilter::PERFORMANCE)
            config |= 0x200;
    }
    if (filters.average) {
        config |= 0x400;
        if (filters.sampleSize == KvEnum::AverageSampleSize::SAMPLE_2)
            config |= 0x800;
        else if (filters.sampleSize == KvEnum::AverageSampleSize::SAMPLE_4)
            config |= 0x1000;
    }
    return config;
}

unsigned KvWidget::rawFilterHistorySize(const KvGeneralProperties &general) const
{
    return rawFilterHistoryEntries(general) * static_cast<unsigned>(m_sensors.count());
}

unsigned KvWidget::iirHistoryLowSize(const KvGeneralProperties &general) const
{
    return rawFilterClass(general, isProximity()).iir ? static_cast<unsigned>(m_sensors.count()) : 0;
}

bool KvWidget::isRawCountFilterEnabled(const KvGeneralProperties &general) const
{
    const RawFilterClass filters = rawFilterClass(general, isProximity());
    return filters.median || filters.iir || filters.average;
}

// Every widget has the position parameters, with 300 as default, so the type test keeps that value
// out of the tables for buttons and proximity widgets.
unsigned KvWidget::xResolution() const
{
    return isSliderOrTouchpad() ? m_properties.maxPosX()->get() : 0;
}

unsigned KvWidget::yResolution() const
{
    return isTouchpad() ? m_properties.maxPosY()->get() : 0;
}

} // namespace orvia::plexa

#include "moc_KvWidget.cpp"
