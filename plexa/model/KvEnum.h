#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QString>

namespace orvia::plexa {

// Carrier of the touch model's closed sets of choices. Each value has a name in Qt's meta-object system,
// which is what the configuration file stores.
class KvEnum
{
    Q_GADGET

public:
    enum class WidgetType {
        ZEDO_BUTTON = 0,
        MIBO_BUTTON = 1,
        LINEAR_SLIDER = 2,
        RADIAL_SLIDER = 3,
        ZEDO_MATRIX_BUTTONS = 4,
        MIBO_MATRIX_BUTTONS = 5,
        ZEDO_TOUCHPAD = 6,
        MIBO_TOUCHPAD = 7,
        PROXIMITY = 8
    };
    Q_ENUM(WidgetType)

    enum class SensingMode { ZEDO = 0, MIBO = 1 };
    Q_ENUM(SensingMode)

    enum class ElectrodeKind { Sensor = 0, Column = 1, Row = 2 };
    Q_ENUM(ElectrodeKind)

    enum class ElectrodeType { SELF = 0, MUT_RX = 1, MUT_TX = 2 };
    Q_ENUM(ElectrodeType)

    enum class TuningMode { DISABLE = 0, HW = 1, HWTH = 2 };
    Q_ENUM(TuningMode)

    enum class ClockSource { DIRECT = 0, AUTO = 128, SSC6 = 1, SSC7 = 2, SSC9 = 3, SSC10 = 4, PRS8 = 5, PRS12 = 6 };
    Q_ENUM(ClockSource)

    enum class ScanResolution {
        RES6BIT = 6,
        RES7BIT = 7,
        RES8BIT = 8,
        RES9BIT = 9,
        RES10BIT = 10,
        RES11BIT = 11,
        RES12BIT = 12,
        RES13BIT = 13,
        RES14BIT = 14,
        RES15BIT = 15,
        RES16BIT = 16
    };
    Q_ENUM(ScanResolution)

    enum class SensorConnection { GROUND = 0, HIGHZ = 1, SHIELD = 2 };
    Q_ENUM(SensorConnection)

    enum class IdacConfig { SOURCING = 0, SINKING = 1 };
    Q_ENUM(IdacConfig)

    enum class IdacGain { GAIN_37 = 0, GAIN_75 = 1, GAIN_300 = 2, GAIN_600 = 3, GAIN_2400 = 4, GAIN_4800 = 5 };
    Q_ENUM(IdacGain)

    enum class ShieldDelay { DELAY_0NS = 0, DELAY_5NS = 1, DELAY_10NS = 2, DELAY_20NS = 3 };
    Q_ENUM(ShieldDelay)

    enum class InitSwitchRes { LOW = 0, MEDIUM = 1, HIGH = 2 };
    Q_ENUM(InitSwitchRes)

    enum class ShieldSwitchRes { LOW = 0, MEDIUM = 1, HIGH = 2, LOW_EMI = 3 };
    Q_ENUM(ShieldSwitchRes)

    enum class IirBaselineFilter { STANDARD = 0, PERFORMANCE = 1 };
    Q_ENUM(IirBaselineFilter)

    enum class AverageSampleSize { SAMPLE_2 = 0, SAMPLE_4 = 1 };
    Q_ENUM(AverageSampleSize)

    enum class CentroidType { ZEDO3X3 = 0, ZEDO5X5 = 1 };
    Q_ENUM(CentroidType)

    enum class CentroidMultiplier { SNS_NUM_MINUS_1 = 0, SNS_NUM = 1 };
    Q_ENUM(CentroidMultiplier)

    enum class ReferenceSource { SRSS = 0, PASS = 1 };
    Q_ENUM(ReferenceSource)

    enum class ReadMode { Async = 0, Sync = 1 };
    Q_ENUM(ReadMode)

    // The name of a value in its enumeration; empty for a number that is no value of it.
    template<typename T> static QString keyOf(T value)
    {
        return QString::fromLatin1(QMetaEnum::fromType<T>().valueToKey(static_cast<int>(value)));
    }

    // The value whose name equals the text exactly; the value 0 for any other text.
    template<typename T> static T fromKey(const QString &key)
    {
        const QMetaEnum metaEnum = QMetaEnum::fromType<T>();
        for (int i = 0; i < metaEnum.keyCount(); ++i) {
            if (key == QLatin1String(metaEnum.key(i)))
                return static_cast<T>(metaEnum.value(i));
        }
        return static_cast<T>(0);
    }

    // The translation of a display text in this class's context.
    static QString translate(const char *text);
};

} // namespace orvia::plexa
