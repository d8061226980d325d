#pragma once

#include <QMap>
#include <QString>

#include <vector>

namespace orvia::plexa {

class KvConfiguration;
class KvWidget;

// What the section writers of the generated sources look up: the sizes of the middleware's per-configuration
// arrays, the pin names behind the pin-configuration arrays, and for every widget and electrode the C
// expression that addresses its own slice of each array ("NULL" where a widget uses none). Computed once from
// the configuration, read-only afterwards.
class KvCodeGenData
{
public:
    struct PositionFilterHistoryEntry
    {
        QString pointer;
        int entryCount = 0;
    };

    // An electrode that names the pin of another electrode, which no electrode has.
    struct UnresolvedSharedPin
    {
        QString electrode;
        QString pin;
    };

    explicit KvCodeGenData(const KvConfiguration &configuration);

    // The diplex table of a slider with n electrodes: 0..n-1, then every third index from 0, 1 and 2.
    static std::vector<int> diplexTable(int electrodeCount);

    quint32 widgetCount = 0;
    quint32 electrodeCount = 0;
    quint32 sensorCount = 0;
    quint32 rawHistorySize = 0;
    quint32 iirHistoryLowSize = 0;
    quint32 debounceSize = 0;
    quint32 diplexSize = 0;
    quint32 noiseEnvelopeSize = 0;
    quint32 positionFilterHistorySize = 0;
    quint32 touchFilterHistorySize = 0;
    quint32 zedoTouchBufferCount = 0;
    quint32 zedoTouchpadMaxSensors = 0;
    bool miboTouchBufferEnable = false;
    quint32 miboTouchHistorySize = 0;
    quint32 ballisticWidgetCount = 0;
    quint32 gestureWidgetCount = 0;

    std::vector<QString> pinNames;
    std::vector<QString> shieldPinNames;
    QMap<QString, QString> electrodePinPointers;
    QMap<QString, int> electrodePinCounts;
    std::vector<UnresolvedSharedPin> unresolvedSharedPins;

    QMap<QString, QString> widgetContextPointers;
    QMap<QString, QString> electrodeConfigPointers;
    QMap<QString, QString> sensorContextPointers;
    QMap<QString, QString> rawFilterHistoryPointers;
    QMap<QString, QString> iirHistoryLowPointers;
    QMap<QString, QString> debouncePointers;
    QMap<QString, QString> diplexTablePointers;
    QMap<QString, QString> noiseEnvelopePointers;
    QMap<QString, QString> touchFilterHistoryPointers;
    std::vector<PositionFilterHistoryEntry> positionFilterHistoryEntries;
    QMap<QString, QString> zedoTouchBufferPointers;
    QMap<QString, QString> miboTouchHistoryPointers;
    QMap<QString, QString> miboTouchBufferPointers;
    QMap<QString, std::vector<int>> diplexTables;
    QMap<QString, QString> ballisticContextPointers;
    QMap<QString, QString> gestureConfigPointers;
    QMap<QString, QString> gestureContextPointers;
    QString shieldPinConfigPointer;
    std::vector<int> miboTouchHistoryVelocities;

private:
    void collectElectrodePins(const KvConfiguration &configuration);
    void addWidgetPointers(const KvConfiguration &configuration, const KvWidget &widget);
    void collectShieldPins(const KvConfiguration &configuration);
};

} // namespace orvia::plexa
