/*
 * Builds the IDAC codes and run-time readings of one sensor and adapts the IDAC fields to the
 * sensing mode. The constructor creates the properties from texts shared by all sensors, places
 * them in groups and connects their changes to the widget's sensor set, which copies the codes
 * into the electrodes. updateProperties needs the configuration and settles the names, visibility
 * and editability of the IDAC fields.
 */
#include "plexa/model/KvSensorProperties.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvSensor.h"
#include "plexa/model/KvSensorSet.h"
#include "plexa/model/KvTunerProperties.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvZedoProperties.h"

#include <array>

namespace orvia::plexa {

using namespace common;

namespace {

// Makes a property with the range 0 to maximum. One flag drives both visibility and editability,
// so a reading made with shown false starts out hidden and locked.
KvPropertyInt *makeInt(const QString &id, const QString &name, unsigned value, quint32 maximum, bool shown,
                       QObject *parent)
{
    auto *property = new KvPropertyInt(id, name, value, parent);
    property->setRange(0, maximum);
    property->setVisible(shown);
    property->setEditable(shown);
    return property;
}

} // namespace

// The texts every sensor shows, made once and shared by all of them: a large configuration holds thousands of
// sensors.
struct KvSensorProperties::Texts
{
    QString id = QStringLiteral("SensorProperties");
    QString title = tr("Sensor properties");
    QString sensingGroup = tr("Sensing parameters");
    QString rawGroup = tr("Raw values");
    QString baselineGroup = tr("Bsln values");
    QString runtimeGroup = tr("Runtime data");
    // The ids stay the same in every sensing mode; updateProperties swaps only the displayed
    // names.
    std::array<QString, 3> idacIds { QStringLiteral("IDAC0"), QStringLiteral("IDAC1"), QStringLiteral("IDAC2") };
    std::array<QString, 3> idacNames { tr("IDAC (Channel 0)"), tr("IDAC (Channel 1)"), tr("IDAC (Channel 2)") };
    std::array<QString, 3> compensationNames { tr("Compensation IDAC (Channel 0)"), tr("Compensation IDAC (Channel 1)"),
                                               tr("Compensation IDAC (Channel 2)") };
    QString singleIdacName = tr("IDAC");
    QString singleCompensationName = tr("Compensation IDAC");
    QString autoCalibrated = tr("Auto-calibrated");
    std::array<QString, 3> rawIds = numbered(QStringLiteral("RAW"));
    std::array<QString, 3> rawNames = numbered(tr("Raw count "));
    std::array<QString, 3> baselineIds = numbered(QStringLiteral("BSLN"));
    std::array<QString, 3> baselineNames = numbered(tr("Baseline "));
    QString diffId = QStringLiteral("DIFF");
    QString diffName = tr("Diff count");
    QString statusId = QStringLiteral("STATUS");
    QString statusName = tr("Status");
    QString negBaselineResetId = QStringLiteral("NEG_BSLN_RST_CNT");
    QString negBaselineResetName = tr("Negative baseline reset count");
    QString extendedBaselineId = QStringLiteral("BSLN_EXT");
    QString extendedBaselineName = tr("Extended baseline");

    // The text followed by the channel number, for each of the three channels.
    static std::array<QString, 3> numbered(const QString &text)
    {
        return { text + QLatin1Char('0'), text + QLatin1Char('1'), text + QLatin1Char('2') };
    }
};

const KvSensorProperties::Texts &KvSensorProperties::texts()
{
    // A function-local static is built on the first call, so the tr texts are translated then and
    // keep that language for every later sensor.
    static const Texts shared;
    return shared;
}

// Needs a sensor whose widget is already set, because the last step asks for it; KvSensor must
// therefore keep m_widget declared ahead of m_properties.
KvSensorProperties::KvSensorProperties(KvSensor *sensor)
    : KvBaseProperties(texts().id, texts().title, sensor)
    , m_sensor(sensor)
{
    const Texts &text = texts();
    // Each code starts at 32 and may range over 0 to 255; KvSensorSet loads the electrode's entry
    // over it once all sensors are built.
    m_idac0 = makeInt(text.idacIds[0], text.idacNames[0], 32, 255, true, this);
    m_idac1 = makeInt(text.idacIds[1], text.idacNames[1], 32, 255, true, this);
    m_idac2 = makeInt(text.idacIds[2], text.idacNames[2], 32, 255, true, this);
    addGroup(text.sensingGroup, { m_idac0, m_idac1, m_idac2 });

    for (int channel = 0; channel < 3; ++channel)
        m_rawCounts[channel] = makeInt(text.rawIds[channel], text.rawNames[channel], 0, 65535, false, this);
    addGroup(text.rawGroup, { m_rawCounts[0], m_rawCounts[1], m_rawCounts[2] });
    for (int channel = 0; channel < 3; ++channel)
        m_baselines[channel] = makeInt(text.baselineIds[channel], text.baselineNames[channel], 0, 65535, false, this);
    addGroup(text.baselineGroup, { m_baselines[0], m_baselines[1], m_baselines[2] });
    m_diffCount = makeInt(text.diffId, text.diffName, 0, 65535, false, this);
    m_status = makeInt(text.statusId, text.statusName, 0, 255, false, this);
    m_negBaselineResetCount = makeInt(text.negBaselineResetId, text.negBaselineResetName, 0, 255, false, this);
    m_extendedBaseline = makeInt(text.extendedBaselineId, text.extendedBaselineName, 0, 255, false, this);
    addGroup(text.runtimeGroup, { m_diffCount, m_status, m_negBaselineResetCount, m_extendedBaseline });

    // The slot copies the codes of the whole set, so one changed property rewrites the lists of
    // all the widget's electrodes except the MUT_TX ones.
    connect(this, &KvProperties::propertyValueChanged, &sensor->widget()->sensors(), &KvSensorSet::toElectrodes);
}

KvPropertyInt *KvSensorProperties::idacProperty(int channel) const
{
    const std::array<KvPropertyInt *, 3> channels { m_idac0, m_idac1, m_idac2 };
    // The size is cast to int so that the comparison stays signed; channels -1 and 3 both give
    // null.
    return channel >= 0 && channel < int(channels.size()) ? channels[channel] : nullptr;
}

void KvSensorProperties::updateProperties(KvConfiguration &configuration, bool tunerMode)
{
    const KvWidget *widget = m_sensor->widget();
    const bool zedo = widget->isZedo();

    // For Zedo sensing these are compensation codes, so channel 0 counts as visible only while
    // idacCompEn is on; other modes do not depend on that setting.
    const bool channel0Visible = zedo ? configuration.zedoProperties()->idacCompEn()->get() : true;
    bool editable = idacEditable(configuration, *widget);
    const Texts &text = texts();
    if (tunerMode) {
        // In tuner mode the general permission is not enough: the codes are editable only while
        // the read mode is Sync.
        editable = editable && configuration.tunerProperties()->readMode()->get() == KvEnum::ReadMode::Sync;
    } else {
        for (KvPropertyInt *idac : { m_idac0, m_idac1, m_idac2 })
            idac->setDisplayText(text.autoCalibrated);
    }
    arrangeIdacChannels(configuration, { m_idac0, m_idac1, m_idac2 }, zedo ? text.compensationNames : text.idacNames,
                        zedo ? text.singleCompensationName : text.singleIdacName, channel0Visible, editable);
}

} // namespace orvia::plexa

#include "moc_KvSensorProperties.cpp"
