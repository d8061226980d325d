/*
 * Holds the global settings, widgets and pin table of a touch configuration together, and reads,
 * writes and validates them. A load resets everything and fills the sets and widgets from XML with
 * the sets' own signals blocked; onConfigLoaded must follow, as it announces the values, rebuilds
 * pins and position sets and emits the signals. Later edits arrive through the slots, which mark
 * the configuration modified or rebuild what depends on the change. Names the file may not use are
 * replaced while reading and remembered, so that collectNotices can report them until the next
 * reset.
 */
#include "plexa/model/KvConfiguration.h"

#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvPinRow.h"
#include "plexa/model/KvPositionProperties.h"
#include "plexa/model/KvTunerProperties.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"
#include "base/KvApplicationLocation.h"
#include "base/KvNoticeType.h"
#include "base/KvXmlTextWriter.h"

#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>

namespace orvia::plexa {

using common::KvProperties;
using common::KvProperty;
using config_toolkit::KvError;
using config_toolkit::KvNotice;

namespace {

// In hertz, like the peripheral clock it is compared with. The notices spell the limit out as 50
// MHz in their translated text, so the texts have to change together with this value.
constexpr double maximumModulatorClock = 50000000.0;
// No widget reports more positions than the middleware's 8-bit count can hold; a damaged file must not build
// millions of position sets.
constexpr unsigned maximumPositionSets = 255;

// These names are the file format: the writing and the reading functions share them. Readers skip
// elements they do not know, so with a changed name the contents of existing files would be passed
// over without an error.
const QString propertyElement = QStringLiteral("Property");
const QString widgetsElement = QStringLiteral("Widgets");
const QString widgetElement = QStringLiteral("Widget");
const QString electrodesElement = QStringLiteral("Electrodes");
const QString electrodeElement = QStringLiteral("Electrode");
const QString idAttribute = QStringLiteral("id");
const QString valueAttribute = QStringLiteral("value");
const QString typeAttribute = QStringLiteral("type");
const QString kindAttribute = QStringLiteral("kind");

// Adds an error notice owned by the application and writes its message into the properties concerned.
void addNotice(std::vector<KvNotice> &notices, const QString &message, std::initializer_list<KvProperty *> marked)
{
    notices.emplace_back(config_toolkit::errorNoticeType(), std::make_shared<config_toolkit::KvApplicationLocation>(),
                         message);
    // Each property concerned gets the same text as the notice. The marks stay on the properties
    // until clearError, which is why each check clears before it adds.
    for (KvProperty *property : marked)
        property->addError(message);
}

} // namespace

KvConfiguration::KvConfiguration(int majorVersion, int minorVersion, QObject *parent)
    : KvConfigurationBase(majorVersion, minorVersion, parent)
    , m_general(new KvGeneralProperties(this))
    , m_zedo(new KvZedoProperties(this))
    , m_mibo(new KvMiboProperties(this))
    , m_tuner(new KvTunerProperties(this))
    , m_widgets(new KvWidgetSet(this))
    , m_pinModel(new KvPinModel(this))
{
    // The tuner set is left out here, and writeBody leaves it out too: its values are not part of
    // the file, so a change in them does not mark the configuration modified through this
    // connection.
    for (KvProperties *set : std::initializer_list<KvProperties *> { m_general, m_zedo, m_mibo })
        connect(set, &KvProperties::propertyValueChanged, this, &KvConfiguration::onPropertyValueChanged);
    // These two counts decide how many position sets sliders and Mibo touchpads get, so a change
    // must rebuild the sets as well as mark the configuration modified.
    connect(m_general->numCentroids(), &KvProperty::valueChanged, this, &KvConfiguration::onPositionCountChanged);
    connect(m_mibo->maxFingers(), &KvProperty::valueChanged, this, &KvConfiguration::onPositionCountChanged);
    // Connected in the constructor, so direct receivers that connect later already find the flag
    // set when designLoaded reaches them. Nothing sets it back, not even reset.
    connect(this, &KvConfiguration::designLoaded, this, [this] { m_hasDesignPins = true; });
}

KvConfiguration::~KvConfiguration() = default;

bool KvConfiguration::isEmpty() const
{
    // Only widgets count: a configuration with changed global settings but no widget is still
    // empty.
    return m_widgets->count() == 0;
}

int KvConfiguration::widgetTypeMetaTypeId()
{
    static const int id = qRegisterMetaType<KvEnum::WidgetType>("orvia::plexa::KvEnum::WidgetType");
    return id;
}

int KvConfiguration::electrodeKindMetaTypeId()
{
    static const int id = qRegisterMetaType<KvEnum::ElectrodeKind>("orvia::plexa::KvEnum::ElectrodeKind");
    return id;
}

void KvConfiguration::storeProjectValues()
{
    // Unlike the file body, this includes the tuner set, and it goes down to the sensors, which
    // the file does not hold either.
    for (KvProperties *set : std::initializer_list<KvProperties *> { m_general, m_zedo, m_mibo, m_tuner })
        set->storeProjectValues();
    for (KvWidget *widget : m_widgets->items()) {
        widget->properties().storeProjectValues();
        for (KvElectrode *electrode : widget->electrodes().items())
            electrode->properties().storeProjectValues();
        for (KvSensor *sensor : widget->sensors().items())
            sensor->properties().storeProjectValues();
    }
}

void KvConfiguration::collectNotices(std::vector<KvNotice> &notices)
{
    // Every global property that a check below may mark has to be in this list, or its message
    // from the previous run would stay after the cause is gone. The finger capacitances are
    // cleared in checkFingerCapacitance, which relies on the tuning mode being cleared here first.
    for (KvProperty *checked : std::initializer_list<KvProperty *> {
             m_general->multiFreqScanEn(), m_zedo->autotune(), m_zedo->chargeTransfer(), m_zedo->idacAutocalEn(),
             m_zedo->shieldEn(), m_zedo->shieldTankEn(), m_zedo->modClkDivider(), m_mibo->modClkDivider() })
        checked->clearError();

    // The Zedo and Mibo settings exist even when no widget uses them. Asking for the widgets first
    // keeps settings without effect from raising errors.
    const bool hasZedo = m_widgets->hasZedoWidgets();
    const bool hasMibo = m_widgets->hasMiboWidgets();
    if (hasZedo) {
        if (m_zedo->isKalibraFull()) {
            if (m_general->multiFreqScanEn()->get())
                addNotice(notices, tr("The multi-frequency scan is incompatible with Kalibra"),
                          { m_general->multiFreqScanEn(), m_zedo->autotune() });
            if (m_zedo->chargeTransfer()->get() == KvEnum::IdacConfig::SINKING)
                addNotice(notices, tr("IDAC sinking mode is incompatible with Kalibra"),
                          { m_zedo->chargeTransfer(), m_zedo->autotune() });
        }
        // This uses the wider question, whether Kalibra is enabled, and stands outside the block
        // above, so it applies independently of isKalibraFull.
        if (m_zedo->isKalibraEnabled() && !m_zedo->idacAutocalEn()->get())
            addNotice(notices, tr("IDAC auto-calibration should be enabled when Kalibra mode is selected"),
                      { m_zedo->idacAutocalEn(), m_zedo->autotune() });
        if (m_zedo->shieldEn()->get() && m_zedo->shieldTankEn()->get() && hasMibo)
            addNotice(notices, tr("Shield tank electrode cannot be enabled when Mibo sensing mode is used"),
                      { m_zedo->shieldEn(), m_zedo->shieldTankEn() });
    }
    // Without a design the clock is 0 and there is no frequency to check, so the dividers go
    // unjudged until a design supplies one.
    if (m_peripheralClock != 0) {
        const auto exceedsLimit = [this](unsigned divider) {
            // A zero divider is passed over to avoid the division. The division is done in double
            // so that no fraction is lost: at 100000000 Hz a divider of 1 gives 100 MHz and is
            // reported, while 2 gives exactly 50 MHz and is accepted.
            return divider != 0 && double(m_peripheralClock) / divider > maximumModulatorClock + m_tolerance;
        };
        if (hasZedo && exceedsLimit(m_zedo->modClkDivider()->get()))
            addNotice(notices,
                      tr("Zedo Modulator clock frequency should not exceed 50 MHz: increase Zedo modulator clock "
                         "divider on Zedo Settings tab"),
                      { m_zedo->modClkDivider() });
        if (hasMibo && exceedsLimit(m_mibo->modClkDivider()->get()))
            addNotice(notices,
                      tr("Mibo Modulator clock frequency should not exceed 50 MHz: increase Mibo modulator clock "
                         "divider on Mibo Settings tab"),
                      { m_mibo->modClkDivider() });
    }
    checkFingerCapacitance(notices);
    checkShieldCount(notices);
    checkRenamedWidgets(notices);
    checkRenamedElectrodes(notices);
}

void KvConfiguration::checkRenamedWidgets(std::vector<KvNotice> &notices)
{
    for (const RenamedWidget &renamed : m_renamedWidgets) {
        // The pointer turns null when the widget is deleted, and its notice then disappears. The
        // notice asks for the current name, so a later rename by the user shows up in the text.
        if (!renamed.widget)
            continue;
        notices.emplace_back(config_toolkit::warningNoticeStyle(),
                             std::make_shared<config_toolkit::KvApplicationLocation>(),
                             tr("The configuration file names a widget \"%1\", which cannot be used: %2. The widget "
                                "is named %3 instead.")
                                 .arg(renamed.fileName, renamed.reason, renamed.widget->name()));
    }
}

void KvConfiguration::checkRenamedElectrodes(std::vector<KvNotice> &notices)
{
    for (const RenamedElectrode &renamed : m_renamedElectrodes) {
        KvElectrode *electrode = renamed.electrode;
        // Being alive is not enough here: an electrode object may still exist after its widget's
        // set has let go of it, so it must also be found among the widget's electrodes.
        if (!electrode || !electrode->widget()->electrodes().items().contains(electrode))
            continue;
        notices.emplace_back(config_toolkit::warningNoticeStyle(),
                             std::make_shared<config_toolkit::KvApplicationLocation>(),
                             tr("The configuration file names an electrode \"%1\" of the widget %2, which cannot be "
                                "used: %3. The electrode is named %4 instead.")
                                 .arg(renamed.fileName, electrode->widget()->name(), renamed.reason,
                                      electrode->name()));
    }
}

// More shields than the editor offers cannot exist on a chip, and a damaged file must not build millions of rows:
// the pin table stops at its maximum, and the generated count follows the table.
void KvConfiguration::checkShieldCount(std::vector<KvNotice> &notices)
{
    const unsigned shields = m_zedo->totalShieldCount()->get();
    // Exactly maximumShieldRows shields raise no warning; one more does. The count is of no
    // interest while the shield is off or no Zedo widget is there to use it.
    if (!m_widgets->hasZedoWidgets() || !m_zedo->shieldEn()->get() || shields <= KvPinModel::maximumShieldRows)
        return;
    notices.emplace_back(config_toolkit::warningNoticeStyle(),
                         std::make_shared<config_toolkit::KvApplicationLocation>(),
                         tr("The total shield count %1 is more than the %2 shield pins a configuration can have: "
                            "%2 shield pins are used.")
                             .arg(shields)
                             .arg(KvPinModel::maximumShieldRows));
}

void KvConfiguration::checkFingerCapacitance(std::vector<KvNotice> &notices)
{
    for (KvWidget *widget : m_widgets->items()) {
        common::KvPropertyDouble *fingerCp = widget->properties().fingerCp();
        // Cleared before the tests that may skip the widget, so that an old error does not outlive
        // a change of sensing or tuning mode.
        fingerCp->clearError();
        if (!widget->isZedo())
            continue;
        double lower = 0.0;
        double upper = 0.0;
        switch (m_zedo->autotune()->get()) {
        case KvEnum::TuningMode::HWTH:
            lower = 0.1;
            upper = 1.0;
            break;
        case KvEnum::TuningMode::HW:
            lower = 0.02;
            upper = 20.48;
            break;
        default:
            // Continues the loop over the widgets, not the switch: the other tuning modes set no
            // range, and the bounds would still be 0 to 0.
            continue;
        }
        const double value = fingerCp->get();
        // The tolerance lets a limit itself pass despite binary rounding. A value of 0.05 is
        // refused under HWTH, where 0.1 is the least, but accepted under HW, which starts at 0.02.
        if (value < lower - m_tolerance || value > upper + m_tolerance)
            addNotice(notices,
                      tr("Finger capacitance value for widget %1 is out of range. The valid range is from %2 to %3")
                          .arg(widget->name(), QString::number(lower), QString::number(upper)),
                      { fingerCp, m_zedo->autotune() });
    }
}

void KvConfiguration::reset()
{
    // The defaults are copied from freshly built sets into the existing ones. The set objects
    // stay, so pointers to them and the connections made in the constructor remain valid.
    m_general->assign(KvGeneralProperties());
    m_zedo->assign(KvZedoProperties());
    m_mibo->assign(KvMiboProperties());
    m_tuner->assign(KvTunerProperties());
    // Neither the pin table nor the design's clock and pin flags are touched here; after a load,
    // onConfigLoaded brings the layout up to date.
    m_widgets->clear();
    m_renamedWidgets.clear();
    m_renamedElectrodes.clear();
}

void KvConfiguration::updateLayout()
{
    updatePinAssignments();
    rebuildPositionProperties();
}

void KvConfiguration::updatePinAssignments()
{
    // The table has to match the current configuration before the selections are tested against
    // it, since a pin is kept only if it has a row here.
    m_pinModel->rebuild(*this);
    const QString dedicatedPin = KvElectrodeProperties::dedicatedPin();
    bool dropped = false;
    for (KvWidget *widget : m_widgets->items()) {
        for (KvElectrode *electrode : widget->electrodes().items()) {
            common::KvPropertyStringList *pins = electrode->properties().pinsProperty();
            const QStringList &selected = pins->get();
            QStringList kept;
            kept.reserve(selected.size());
            for (const QString &pin : selected) {
                // The dedicated pin is a selection of its own and is kept without a lookup. With
                // pins A, dedicated and B chosen and no row for B, the first two remain in their
                // order.
                if (pin == dedicatedPin || m_pinModel->findRow(pin))
                    kept.append(pin);
            }
            // Pins are only ever left out, so a different size is the same as a changed list.
            // Writing only then avoids needless change signals.
            if (kept.size() != selected.size()) {
                dropped = true;
                pins->setValue(kept);
            }
            electrode->properties().updateProperties(*this, false);
        }
    }
    // The pin model follows the selections; when none lost a pin it is already what a rebuild would make.
    if (dropped)
        m_pinModel->rebuild(*this);
}

void KvConfiguration::rebuildPositionProperties()
{
    for (KvWidget *widget : m_widgets->items()) {
        // The limit is applied here, not in positionCount, which returns the configured number
        // unchanged. A count of 3 gives sets 0, 1 and 2; a count of 100000 read from a file gives
        // 255 sets.
        const unsigned count = std::min(positionCount(widget->type(), widget->isDiplexed()), maximumPositionSets);
        KvWidgetProperties &properties = widget->properties();
        // The old sets are destroyed, and the widget's list holds dangling pointers until
        // setPositionProperties replaces it below. Nothing may read the list in between, and code
        // elsewhere must not keep a position set across a rebuild.
        qDeleteAll(properties.positionProperties());
        std::vector<KvPositionProperties *> sets;
        sets.reserve(count);
        for (unsigned i = 0; i < count; ++i)
            sets.push_back(new KvPositionProperties(widget, static_cast<int>(i), widget));
        properties.setPositionProperties(sets);
    }
}

quint16 KvConfiguration::configId() const
{
    // These two flags and the tuning mode describe the whole configuration, yet they are added
    // again for each widget with new weights. Without widgets the identifier is therefore 0.
    const quint16 hasZedo = m_widgets->hasZedoWidgets() ? 1 : 0;
    const quint16 hasMibo = m_widgets->hasMiboWidgets() ? 1 : 0;
    const auto tuningMode = static_cast<quint16>(m_zedo->autotune()->get());
    quint16 sum = 0;
    quint16 weight = configIdSeed;
    const auto add = [&sum, &weight](quint16 term) {
        // The product and the sum are both cut to 16 bits. For a first widget with 3 sensors, 3
        // times 23100 is 69300, which is stored as 3764.
        sum = static_cast<quint16>(sum + static_cast<quint16>(term * weight));
        weight = static_cast<quint16>(weight + 1);
    };
    // Each widget uses five weights, so the second starts at 0x5A41. The result depends on the
    // order of the widgets and of these terms; changing either gives a different identifier for
    // the same configuration.
    for (const KvWidget *widget : m_widgets->items()) {
        add(static_cast<quint16>(widget->sensors().count()));
        add(static_cast<quint16>(widget->type()));
        add(tuningMode);
        add(hasZedo);
        add(hasMibo);
    }
    return sum;
}

int KvConfiguration::frequencyChannelCount() const
{
    return m_general->multiFreqScanEn()->get() ? 3 : 1;
}

bool KvConfiguration::isIdacAutoCalibration(KvEnum::SensingMode mode) const
{
    switch (mode) {
    case KvEnum::SensingMode::ZEDO:
        return m_zedo->idacAutocalEn()->get();
    case KvEnum::SensingMode::MIBO:
        return m_mibo->idacAutocalEn()->get();
    }
    // Reached only with a value outside the enumeration. The switch has no default, so that
    // compiler warnings can point here when a mode is added.
    throw std::runtime_error("Unhandled sensing mode");
}

QString KvConfiguration::modClockFrequencyText(quint32 divider) const
{
    if (m_peripheralClock == 0 || divider == 0)
        return tr("N/A");
    // Whole kilohertz, rounded down: 48000000 Hz with a divider of 7 gives 6857. The 64-bit
    // product keeps a large divider from overflowing when multiplied by 1000.
    return QString::number(quint64(m_peripheralClock) / (1000u * quint64(divider)));
}

unsigned KvConfiguration::positionCount(KvEnum::WidgetType type, bool diplexed) const
{
    switch (type) {
    case KvEnum::WidgetType::ZEDO_BUTTON:
    case KvEnum::WidgetType::MIBO_BUTTON:
    case KvEnum::WidgetType::PROXIMITY:
        return 0;
    case KvEnum::WidgetType::LINEAR_SLIDER:
        // The number of centroids applies to plain sliders only; a diplexed one has a single
        // position whatever the setting.
        return diplexed ? 1 : m_general->numCentroids()->get();
    case KvEnum::WidgetType::RADIAL_SLIDER:
    case KvEnum::WidgetType::ZEDO_MATRIX_BUTTONS:
    case KvEnum::WidgetType::MIBO_MATRIX_BUTTONS:
        return 1;
    case KvEnum::WidgetType::ZEDO_TOUCHPAD:
        return 2;
    case KvEnum::WidgetType::MIBO_TOUCHPAD:
        return m_mibo->maxFingers()->get();
    }
    throw std::runtime_error("Unhandled widget type");
}

KvEnum::CentroidMultiplier KvConfiguration::centroidMultiplierMethod(KvEnum::WidgetType type) const
{
    switch (type) {
    case KvEnum::WidgetType::LINEAR_SLIDER:
        return m_general->sliderMultiplier()->get();
    case KvEnum::WidgetType::ZEDO_TOUCHPAD:
    case KvEnum::WidgetType::MIBO_TOUCHPAD:
        return m_general->touchpadMultiplier()->get();
    // Radial sliders come here too: the slider multiplier is used for linear sliders only.
    default:
        return KvEnum::CentroidMultiplier::SNS_NUM;
    }
}

bool KvConfiguration::hasRawCountFilter(bool proximity) const
{
    // Proximity and regular sensors have separate filter switches, and one enabled filter of the
    // group asked for is enough.
    if (proximity)
        return m_general->proxRcIirFilterEn()->get() || m_general->proxRcMedianFilterEn()->get()
            || m_general->proxRcAverageFilterEn()->get();
    return m_general->regularRcIirFilterEn()->get() || m_general->regularRcMedianFilterEn()->get()
        || m_general->regularRcAverageFilterEn()->get();
}

bool KvConfiguration::isHeadless()
{
    // Judged by the type of the application object, not by the platform. With no application
    // object the cast also gives null, so the answer is then true.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr;
}

void KvConfiguration::updateAllProperties(bool tunerMode)
{
    // Global sets come first, then each widget before its electrodes and sensors. Keep this order,
    // since a set is given the whole configuration and may read what an earlier one has just
    // derived.
    for (KvBaseProperties *set : std::initializer_list<KvBaseProperties *> { m_general, m_zedo, m_mibo, m_tuner })
        set->updateProperties(*this, tunerMode);
    for (KvWidget *widget : m_widgets->items()) {
        widget->properties().updateProperties(*this, tunerMode);
        for (KvElectrode *electrode : widget->electrodes().items())
            electrode->properties().updateProperties(*this, tunerMode);
        for (KvSensor *sensor : widget->sensors().items())
            sensor->properties().updateProperties(*this, tunerMode);
    }
}

void KvConfiguration::onConfigLoaded()
{
    {
        // The announcements reach the position counts too; the layout update below rebuilds the position sets
        // once for all of them.
        const QScopedValueRollback<bool> announcing(m_announcingLoad, true);
        for (KvProperties *set : std::initializer_list<KvProperties *> { m_general, m_zedo, m_mibo })
            set->onConfigLoaded();
    }
    // Runs after the rollback has cleared the flag, so later count changes rebuild the position
    // sets again. The pin rows must exist before the pending locations are applied to them, and
    // both signals come last so that receivers see the finished state.
    updateLayout();
    m_pinModel->applyPendingLocations();
    emit configLoaded();
    emit widgetLayoutChanged();
}

void KvConfiguration::onWidgetLayoutChanged()
{
    // The layout is rebuilt before the signal, so that receivers find pin rows and position sets
    // that match the widgets.
    updateLayout();
    setModified(true);
    emit widgetLayoutChanged();
}

void KvConfiguration::onPropertyValueChanged()
{
    setModified(true);
}

void KvConfiguration::onPositionCountChanged()
{
    // A count has no bearing on the pins, so the position sets alone are rebuilt rather than the
    // whole layout.
    if (!m_announcingLoad)
        rebuildPositionProperties();
}

// The file body.

template<typename Writer> void KvConfiguration::writeBody(Writer &writer) const
{
    // Both writeXml overloads go through this one template, so the order of elements and
    // attributes cannot drift apart between the two writers.
    for (const KvProperties *set : std::initializer_list<const KvProperties *> { m_general, m_zedo, m_mibo })
        writeSet(writer, *set);
    writeWidgets(writer, *m_widgets);
}

template<typename Writer> void KvConfiguration::writeSet(Writer &writer, const KvProperties &set)
{
    // The element is named after the set's id, and the readers find the set by comparing with the
    // same id.
    writer.writeStartElement(set.id());
    for (const KvProperty *property : set.properties())
        writeProperty(writer, *property);
    writer.writeEndElement();
}

template<typename Writer> void KvConfiguration::writeProperty(Writer &writer, const KvProperty &property)
{
    writer.writeStartElement(propertyElement);
    writer.writeAttribute(idAttribute, property.id());
    // Values are stored as the text of their variant, and readProperty hands that text back as a
    // string variant. Each property must be able to convert its own text back to its value.
    writer.writeAttribute(valueAttribute, property.value().toString());
    writer.writeEndElement();
}

template<typename Writer> void KvConfiguration::writeWidgets(Writer &writer, const KvWidgetSet &widgets)
{
    writer.writeStartElement(widgetsElement);
    for (const KvWidget *widget : widgets.items()) {
        writer.writeStartElement(widgetElement);
        // Attributes have to be written before the first child element, as an XML writer accepts
        // them only directly after the start tag. Sensors are not written, because reading
        // rebuilds them from the electrodes.
        writer.writeAttribute(idAttribute, widget->name());
        writer.writeAttribute(typeAttribute, KvEnum::keyOf(widget->type()));
        writeSet(writer, widget->properties());
        writeElectrodes(writer, widget->electrodes());
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

template<typename Writer> void KvConfiguration::writeElectrodes(Writer &writer, const KvElectrodeSet &electrodes)
{
    writer.writeStartElement(electrodesElement);
    for (const KvElectrode *electrode : electrodes.items()) {
        writer.writeStartElement(electrodeElement);
        writer.writeAttribute(idAttribute, electrode->name());
        writer.writeAttribute(kindAttribute, KvEnum::keyOf(electrode->kind()));
        writeSet(writer, electrode->properties());
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void KvConfiguration::writeXml(QXmlStreamWriter &writer) const
{
    writeBody(writer);
}

void KvConfiguration::writeXml(config_toolkit::KvXmlTextWriter &writer) const
{
    writeBody(writer);
}

KvError KvConfiguration::readXml(QXmlStreamReader &reader)
{
    // Values missing from the file keep the defaults set here. After a failure the configuration
    // holds whatever was read up to that point.
    reset();
    while (reader.readNextStartElement()) {
        const auto name = reader.name();
        if (name == m_general->id()) {
            readSet(reader, *m_general);
        } else if (name == m_zedo->id()) {
            readSet(reader, *m_zedo);
        } else if (name == m_mibo->id()) {
            readSet(reader, *m_mibo);
        } else if (name == widgetsElement) {
            const KvError result = readWidgets(reader, *this);
            if (result.isFailure())
                return result;
        } else {
            reader.skipCurrentElement();
        }
    }
    return KvError::success();
}

void KvConfiguration::readSet(QXmlStreamReader &reader, KvProperties &set)
{
    // This blocks the signals of the set, not those of the property objects inside it. Reading
    // thus sends no propertyValueChanged from the set, and onConfigLoaded announces the values
    // afterwards.
    const QSignalBlocker blocker(set);
    while (reader.readNextStartElement()) {
        if (reader.name() == propertyElement)
            readProperty(reader, set);
        // Needed for both cases: readProperty looks at the attributes only and leaves the reader
        // on the start tag, so the element must still be consumed to its end.
        reader.skipCurrentElement();
    }
}

void KvConfiguration::readProperty(QXmlStreamReader &reader, KvProperties &set)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    KvProperty *property = set.findProperty(attributes.value(idAttribute));
    // An id that the set does not know is ignored, so a file with additional properties still
    // loads.
    if (property)
        property->setVariantValue(QVariant(attributes.value(valueAttribute).toString()));
}

KvError KvConfiguration::readWidgets(QXmlStreamReader &reader, KvConfiguration &configuration)
{
    KvWidgetSet &widgets = *configuration.m_widgets;
    widgets.clear();
    while (reader.readNextStartElement()) {
        if (reader.name() != widgetElement) {
            reader.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString id = attributes.value(idAttribute).toString();
        // Built without the default electrodes and their sensors, which the electrodes read would replace; the
        // sensors are built once the electrodes are known.
        KvWidget *widget
            = widgets.addWidget(KvEnum::fromKey<KvEnum::WidgetType>(attributes.value(typeAttribute).toString()), id,
                                KvWidget::Contents::Empty);
        const KvError nameCheck = KvWidget::validateName(id);
        // The widget bears the refused name for now; nameRefusedWidgets replaces it after the last
        // widget. The file's name and the reason are kept here for the notice.
        if (nameCheck.isFailure())
            configuration.m_renamedWidgets.push_back({ widget, id, nameCheck.message() });
        bool electrodesRead = false;
        while (reader.readNextStartElement()) {
            if (reader.name() == widget->properties().id()) {
                readSet(reader, widget->properties());
            } else if (reader.name() == electrodesElement) {
                electrodesRead = true;
                const KvError result = readElectrodes(reader, *widget, configuration);
                if (result.isFailure()) {
                    // The widget stays in the set after the failure, so its sensors are still
                    // built to match the electrodes that were read.
                    widget->sensors().rebuild();
                    return KvError::failure(tr("Cannot load the widget %1: %2"), id, result.message());
                }
            } else {
                reader.skipCurrentElement();
            }
        }
        // Defaults are added only when the Electrodes element is absent. An element that is
        // present but empty leaves the widget with no electrodes.
        if (!electrodesRead)
            widget->addDefaultElectrodes();
        widget->sensors().rebuild();
    }
    configuration.nameRefusedWidgets();
    return KvError::success();
}

// Only once every widget of the file is known, so that no default name repeats a name that a later widget of the
// file bears; nothing is ever generated or written into a design under an empty name.
void KvConfiguration::nameRefusedWidgets()
{
    // Each name is set before the next default is asked for, so the widget set already shows the
    // names given earlier in this loop.
    for (const RenamedWidget &renamed : m_renamedWidgets)
        renamed.widget->setName(m_widgets->defaultName(renamed.widget->type()));
}

// The default name the electrode would have at its place in its kind, or the next one that the widget does not use
// yet (a Mibo button's single row has one name only).
QString KvConfiguration::usableElectrodeName(const KvElectrodeSet &electrodes, KvEnum::ElectrodeKind kind)
{
    const int first = electrodes.countOfKind(kind);
    // One more candidate is tried than there are electrodes. With three electrodes, one of them of
    // this kind, the indexes are 1 to 4: if the four names differ, three electrodes cannot take
    // them all. The last line is reached only when the names repeat.
    for (int index = first; index <= first + electrodes.count(); ++index) {
        const QString name = electrodes.electrodeName(kind, index);
        const auto &items = electrodes.items();
        if (std::none_of(items.begin(), items.end(),
                         [&name](const KvElectrode *electrode) { return electrode->name() == name; }))
            return name;
    }
    return electrodes.electrodeName(kind, first);
}

KvError KvConfiguration::readElectrodes(QXmlStreamReader &reader, KvWidget &widget, KvConfiguration &configuration)
{
    KvElectrodeSet &electrodes = widget.electrodes();
    electrodes.clear();
    while (reader.readNextStartElement()) {
        if (reader.name() != electrodeElement) {
            reader.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString id = attributes.value(idAttribute).toString();
        const auto kind = KvEnum::fromKey<KvEnum::ElectrodeKind>(attributes.value(kindAttribute).toString());
        // The name goes into the design's sensor names and the pin macros as it is: it must be an identifier.
        const KvError nameCheck = KvWidget::validateElectrodeName(id);
        const bool refused = nameCheck.isFailure();
        KvElectrode *electrode = nullptr;
        try {
            // A refused name is replaced at once, unlike a widget's. A kind that the widget cannot
            // hold makes this call throw, and the handler below turns that into the load's error.
            electrode = electrodes.addElectrode(kind, refused ? usableElectrodeName(electrodes, kind) : id);
        } catch (const std::bad_alloc &) {
            // Has to stand before the general handler, which would otherwise catch it as well and
            // report it as a bad electrode.
            throw; // memory that ran out ends the run with its own message
        } catch (const std::exception &error) {
            return KvError::failure(tr("electrode %1: %2"), id, QString::fromUtf8(error.what()));
        }
        if (refused)
            configuration.m_renamedElectrodes.push_back({ electrode, id, nameCheck.message() });
        while (reader.readNextStartElement()) {
            if (reader.name() == electrode->properties().id())
                readSet(reader, electrode->properties());
            else
                reader.skipCurrentElement();
        }
    }
    return KvError::success();
}

bool KvConfiguration::designGivesPin(int row) const
{
    const KvPinModel &pins = *pinModel();
    const KvPinLocation &pin = pins.row(row).location();
    if (!pin.isValid())
        return false;
    // A shield row keeps its own pin, and while shields have switches of their own no row loses
    // one to them.
    if (!m_shieldTakesPins || pins.row(row).kind() == KvPinRow::Shield)
        return true;
    for (int other = 0; other < pins.rowCount(); ++other) {
        // With a sensor row and a shield row on the same location, the sensor row gets false and
        // the shield row, already answered above, gets true.
        if (pins.row(other).kind() == KvPinRow::Shield && pins.row(other).location().location() == pin.location())
            return false;
    }
    return true;
}

} // namespace orvia::plexa

#include "moc_KvConfiguration.cpp"
