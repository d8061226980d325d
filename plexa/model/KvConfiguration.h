#pragma once

#include "plexa/model/KvEnum.h"
#include "base/KvConfigurationBase.h"
#include "base/KvError.h"

#include <QPointer>

#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace orvia::config_toolkit {
class KvXmlTextWriter;
} // namespace orvia::config_toolkit

namespace orvia::plexa {

namespace common {
class KvProperties;
class KvProperty;
} // namespace common

class KvElectrode;
class KvElectrodeSet;
class KvGeneralProperties;
class KvMiboProperties;
class KvPinModel;
class KvTunerProperties;
class KvWidget;
class KvWidgetSet;
class KvZedoProperties;

// The root of a Plexa touch configuration: the global property sets, the widgets and the pin model. It keeps
// derived state consistent (position sets, pin selections), marks itself modified on every change, validates
// itself into notices and computes the identifier the middleware's tuner recognises a configuration by.
class KvConfiguration : public config_toolkit::KvConfigurationBase
{
    Q_OBJECT

public:
    // The start weight of the configuration identifier; the middleware's tuner uses the same value.
    static constexpr quint16 configIdSeed = 0x5A3C;

    KvConfiguration(int majorVersion, int minorVersion, QObject *parent = nullptr);
    ~KvConfiguration() override;

    // The widget type and electrode kind as Qt types under their qualified names, registered on first use: a
    // variant of either converts a value to its key and a key back to its value.
    static int widgetTypeMetaTypeId();
    static int electrodeKindMetaTypeId();

    KvGeneralProperties *generalProperties() const { return m_general; }
    KvZedoProperties *zedoProperties() const { return m_zedo; }
    KvMiboProperties *miboProperties() const { return m_mibo; }
    KvTunerProperties *tunerProperties() const { return m_tuner; }
    KvWidgetSet *widgetSet() const { return m_widgets; }
    KvPinModel *pinModel() const { return m_pinModel; }

    // The peripheral clock in Hz, from the design; 0 while no design is loaded.
    quint32 peripheralClock() const { return m_peripheralClock; }
    void setPeripheralClock(quint32 hertz) { m_peripheralClock = hertz; }
    // The pin rows hold the pins of a design (designLoaded has been sent): a row without one has no pin on the board.
    bool hasDesignPins() const { return m_hasDesignPins; }
    // Whether the design's shield rows take their pins from the other rows' arms (the design drives a shield from a
    // switch of its own): a row on a shield row's pin is on no pin of the board.
    void setShieldTakesPins(bool takes) { m_shieldTakesPins = takes; }
    bool shieldTakesPins() const { return m_shieldTakesPins; }
    // Whether the design gives the row of the pin rows at the index a pin: the row has one, and no shield row takes
    // it from the row.
    bool designGivesPin(int row) const;
    // Added to the limits of the range checks of the validation.
    double tolerance() const { return m_tolerance; }

    bool isEmpty() const override;
    void storeProjectValues() override;
    // Error notices for the combinations the middleware refuses; also written into the properties concerned.
    void collectNotices(std::vector<config_toolkit::KvNotice> &notices) override;
    // Every global value to its default, no widget.
    void reset() override;

    // Pin assignments first, then the position property sets.
    void updateLayout();
    void updatePinAssignments();
    void rebuildPositionProperties();
    // The 16-bit weighted sum over the widgets that identifies the configuration.
    quint16 configId() const;
    // 3 with multi-frequency scan, else 1.
    int frequencyChannelCount() const;
    bool isIdacAutoCalibration(KvEnum::SensingMode mode) const;
    // The modulator clock in kHz for the divider, or "N/A" without a peripheral clock or divider.
    QString modClockFrequencyText(quint32 divider) const;
    // How many position property sets a widget of the type gets.
    unsigned positionCount(KvEnum::WidgetType type, bool diplexed) const;
    KvEnum::CentroidMultiplier centroidMultiplierMethod(KvEnum::WidgetType type) const;
    bool hasRawCountFilter(bool proximity) const;
    static bool isHeadless();
    void updateAllProperties(bool tunerMode);

    // The file body: the general, Zedo and Mibo values and the widgets with their electrodes. Both writers
    // give the same text; the text writer is the fast one the modified check uses.
    void writeXml(QXmlStreamWriter &writer) const;
    void writeXml(config_toolkit::KvXmlTextWriter &writer) const;
    // Resets, then reads the body. Fails, naming the widget, only for an electrode its widget cannot hold.
    config_toolkit::KvError readXml(QXmlStreamReader &reader);

signals:
    // The design's pins and peripheral clock have been applied.
    void designLoaded();

public slots:
    void onConfigLoaded() override;
    void onWidgetLayoutChanged();
    void onPropertyValueChanged();
    void onPositionCountChanged();

private:
    void checkFingerCapacitance(std::vector<config_toolkit::KvNotice> &notices);
    void checkShieldCount(std::vector<config_toolkit::KvNotice> &notices);
    void checkRenamedWidgets(std::vector<config_toolkit::KvNotice> &notices);
    void checkRenamedElectrodes(std::vector<config_toolkit::KvNotice> &notices);
    void nameRefusedWidgets();

    template<typename Writer> void writeBody(Writer &writer) const;
    template<typename Writer> static void writeSet(Writer &writer, const common::KvProperties &set);
    template<typename Writer> static void writeProperty(Writer &writer, const common::KvProperty &property);
    template<typename Writer> static void writeWidgets(Writer &writer, const KvWidgetSet &widgets);
    template<typename Writer> static void writeElectrodes(Writer &writer, const KvElectrodeSet &electrodes);
    static void readSet(QXmlStreamReader &reader, common::KvProperties &set);
    static void readProperty(QXmlStreamReader &reader, common::KvProperties &set);
    static config_toolkit::KvError readWidgets(QXmlStreamReader &reader, KvConfiguration &configuration);
    static config_toolkit::KvError readElectrodes(QXmlStreamReader &reader, KvWidget &widget,
                                                  KvConfiguration &configuration);
    static QString usableElectrodeName(const KvElectrodeSet &electrodes, KvEnum::ElectrodeKind kind);

    KvGeneralProperties *m_general;
    KvZedoProperties *m_zedo;
    KvMiboProperties *m_mibo;
    KvTunerProperties *m_tuner;
    KvWidgetSet *m_widgets;
    KvPinModel *m_pinModel;
    // A widget whose name in the loaded file the naming rules refuse bears its default name instead; the Notice
    // List says so until the next load.
    struct RenamedWidget
    {
        QPointer<KvWidget> widget;
        QString fileName;
        QString reason;
    };
    std::vector<RenamedWidget> m_renamedWidgets;
    // Likewise an electrode whose name in the file is no identifier.
    struct RenamedElectrode
    {
        QPointer<KvElectrode> electrode;
        QString fileName;
        QString reason;
    };
    std::vector<RenamedElectrode> m_renamedElectrodes;
    quint32 m_peripheralClock = 0;
    bool m_hasDesignPins = false;
    bool m_shieldTakesPins = false;
    // onConfigLoaded is announcing the loaded values.
    bool m_announcingLoad = false;
    double m_tolerance = 0.00001;
};

} // namespace orvia::plexa
