#pragma once

#include "plexa/model/KvElectrodeSet.h"
#include "plexa/model/KvEnum.h"
#include "plexa/model/KvSensorSet.h"
#include "plexa/model/KvWidgetProperties.h"
#include "base/KvError.h"

#include <QObject>

namespace orvia::plexa {

class KvConfiguration;
class KvGeneralProperties;

// One touch control: its type (which fixes its sensing mode), name, parameters, electrodes and sensors. It
// knows its electrode layout, the naming rule, the conversion to the other sensing mode, and the values the
// code generator derives from it for the middleware's widget tables.
class KvWidget : public QObject
{
    Q_OBJECT

public:
    // What the constructor builds besides the properties: the type's default electrodes and their sensors, or
    // neither, for a reader that adds the electrodes it reads (addDefaultElectrodes when there are none) and
    // then builds the sensors once (KvSensorSet::rebuild).
    enum class Contents { Default, Empty };

    // Comes with the type's default electrodes and sensors and an empty name; throws for an unknown type.
    KvWidget(KvEnum::WidgetType type, QObject *parent = nullptr);
    KvWidget(KvEnum::WidgetType type, Contents contents, QObject *parent);
    ~KvWidget() override;

    static KvEnum::SensingMode sensingModeOf(KvEnum::WidgetType type);
    static int defaultElectrodeCount(KvEnum::WidgetType type, KvEnum::ElectrodeKind kind);
    // The most electrodes of one kind an edit may ask for. The generated sources index a widget's sensors in
    // 8-bit entries (the diplex table is uint8_t), and a grid of 255 by 255 still numbers its sensors within
    // 16 bits (the touch buffers are uint16).
    static constexpr int maximumElementCount = 255;
    // Whether one electrode count (pads, columns or rows) reaches the type's minimum and stays within
    // maximumElementCount.
    static bool isValidElementCount(KvEnum::WidgetType type, int count);
    static config_toolkit::KvError validateName(const QString &name);
    // The same rules for the name of one of a widget's electrodes, which goes into the generated identifiers as it
    // is and so must not be empty either; the message names the rule the name breaks.
    static config_toolkit::KvError validateElectrodeName(const QString &name);

    KvEnum::WidgetType type() const { return m_type; }
    KvEnum::SensingMode sensingMode() const { return m_sensingMode; }
    const QString &name() const { return m_name; }
    // Takes the name only when it passes validateName; uniqueness is the widget set's concern.
    config_toolkit::KvError setName(const QString &name);
    KvWidgetProperties &properties() { return m_properties; }
    const KvWidgetProperties &properties() const { return m_properties; }
    KvElectrodeSet &electrodes() { return m_electrodes; }
    const KvElectrodeSet &electrodes() const { return m_electrodes; }
    KvSensorSet &sensors() { return m_sensors; }
    const KvSensorSet &sensors() const { return m_sensors; }

    // Columns of a widget with rows, else its sensor pads.
    int columnCount() const;
    // Rows of a widget with rows, else 0.
    int rowCount() const;
    // Neither setter rebuilds the sensors; the caller does after changing counts.
    void setColumnCount(int count);
    void setRowCount(int count);
    // The type's default pads, or columns and rows; no sensors.
    void addDefaultElectrodes();

    bool isZedo() const;
    bool isMibo() const;
    bool isZedoButton() const;
    bool isMiboButton() const;
    bool isLinearSlider() const;
    bool isRadialSlider() const;
    bool isSlider() const;
    bool isZedoMatrix() const;
    bool isMiboMatrix() const;
    bool isMatrixButtons() const;
    bool isZedoTouchpad() const;
    bool isMiboTouchpad() const;
    bool isTouchpad() const;
    bool isProximity() const;
    bool isMatrixOrTouchpad() const;
    bool hasRows() const;
    bool isSliderOrTouchpad() const;
    bool isPositionOrMatrix() const;
    bool canConvertSensingMode() const;
    bool isDiplexed() const;
    bool isCentroid5x5() const;
    bool isGestureEnabled() const;

    // A new widget without parent, of the twin type in the other sensing mode, with this widget's name and
    // electrode counts and default parameters. Throws for types and modes that have no twin.
    KvWidget *convertSensingMode(KvEnum::SensingMode mode) const;

    // Values for the middleware's widget tables.
    unsigned maxTouchCount(const KvConfiguration &configuration) const;
    KvEnum::CentroidMultiplier centroidMultiplierMethod(const KvConfiguration &configuration) const;
    unsigned centroidConfig(const KvConfiguration &configuration) const;
    unsigned debounceCount() const;
    unsigned positionFilterConfig() const;
    unsigned positionFilterHistorySize() const;
    unsigned rawFilterConfig(const KvGeneralProperties &general) const;
    unsigned rawFilterHistorySize(const KvGeneralProperties &general) const;
    unsigned iirHistoryLowSize(const KvGeneralProperties &general) const;
    bool isRawCountFilterEnabled(const KvGeneralProperties &general) const;
    unsigned xResolution() const;
    unsigned yResolution() const;

private:
    unsigned rawFilterHistoryEntries(const KvGeneralProperties &general) const;

    KvEnum::WidgetType m_type;
    KvEnum::SensingMode m_sensingMode;
    KvWidgetProperties m_properties;
    KvElectrodeSet m_electrodes;
    KvSensorSet m_sensors;
    QString m_name;
};

} // namespace orvia::plexa
