#include "plexa/generation/KvCodeGenerator.h"

#include "plexa/generation/KvCText.h"
#include "plexa/generation/KvCodeGenData.h"
#include "plexa/generation/KvDefineWriter.h"
#include "plexa/generation/KvGestureConfigList.h"
#include "plexa/generation/KvPositionStructList.h"
#include "plexa/generation/KvSensorContextList.h"
#include "plexa/generation/KvTunerContext.h"
#include "plexa/generation/KvWidgetContextList.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvEnumTable.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"
#include "base/KvNotice.h"
#include "base/KvNoticeType.h"

#include <QHash>

namespace orvia::plexa {

using common::KvEnumTable;

namespace {

constexpr int writerCapacity = 1000;
constexpr int I4 = 4;
constexpr int I8 = 8;
constexpr int I12 = 12;

const char *flag(bool enabled)
{
    return enabled ? "KV_PLEXA_ENABLE" : "KV_PLEXA_DISABLE";
}

QString upperName(const QString &name)
{
    return KvCText::identifierPart(name.toUpper());
}

// The identifier defines of the header. A name that two widgets or sensors come to share with different
// values (names only the file can give, or names that differ only in case) is preceded by an "#error" line,
// so the compiler stops with a message that says what to rename.
class IdDefines
{
public:
    IdDefines(KvDefineWriter &writer, QStringList &errors)
        : m_writer(writer)
        , m_errors(errors)
    {
    }

    void add(const QString &name, quint64 value)
    {
        const auto known = m_values.constFind(name);
        if (known != m_values.constEnd() && known.value() != value) {
            m_writer.writeFormatted2Line("#error %1%2 is defined twice: rename the widget or electrode concerned",
                                         m_writer.prefix(), name);
            m_errors << QStringLiteral("%1%2 is defined twice: rename the widget or electrode concerned")
                            .arg(m_writer.prefix(), name);
        }
        m_values.insert(name, value);
        m_writer.addNumberDefine(name, value);
    }

private:
    KvDefineWriter &m_writer;
    QStringList &m_errors;
    QHash<QString, quint64> m_values;
};

void writeSensorMacros(KvDefineWriter &writer, IdDefines &ids, const KvWidget &widget)
{
    const QString n = upperName(widget.name());
    const QString title = KvCText::comment(widget.name());
    const int columns = widget.columnCount();
    const int rows = widget.rowCount();
    if (widget.isZedo()) {
        writer.writeFormattedLine("/* %1 sensor names */", title);
        for (int i = 0; i < widget.sensors().count(); ++i)
            ids.add(upperName(widget.sensors().at(i)->fullName()) + QStringLiteral("_ID"), static_cast<quint64>(i));
        writer.writeLineEnd();
    }
    if (widget.isMibo()) {
        writer.writeFormattedLine("/* %1 sensor names */", title);
        for (int i = 0; i < widget.sensors().count(); ++i)
            ids.add(QStringLiteral("%1_SNS%2_ID").arg(n, QString::number(i)), static_cast<quint64>(i));
        writer.writeLineEnd();
        writer.writeFormattedLine("/* %1 node names */", title);
        for (int i = 0; i < columns; ++i) {
            for (int j = 0; j < rows; ++j)
                ids.add(QStringLiteral("%1_RX%2_TX%3_ID").arg(n, QString::number(i), QString::number(j)),
                        static_cast<quint64>(j + i * rows));
        }
        writer.writeLineEnd();
    }
    if (widget.isZedo() && widget.isMatrixOrTouchpad()) {
        writer.writeFormattedLine("/* %1 sensor element IDs */", title);
        for (int i = 0; i < widget.sensors().count(); ++i)
            ids.add(QStringLiteral("%1_SNS%2_ID").arg(n, QString::number(i)), static_cast<quint64>(i));
        writer.writeLineEnd();
    }
    if (widget.isMibo()) {
        writer.writeFormattedLine("/* %1 sensor element IDs */", title);
        for (int i = 0; i < columns; ++i)
            ids.add(QStringLiteral("%1_RX%2_ID").arg(n, QString::number(i)), static_cast<quint64>(i));
        for (int i = 0; i < rows; ++i)
            ids.add(QStringLiteral("%1_TX%2_ID").arg(n, QString::number(i)), static_cast<quint64>(columns + i));
        writer.writeLineEnd();
    }
}

void writeFlagDefines(KvDefineWriter &writer, const char *title,
                      std::initializer_list<std::pair<const char *, bool>> defines)
{
    writer.writeTextLine(title);
    for (const auto &define : defines)
        writer.addNumberDefine(define.first, define.second ? 1u : 0u);
}

} // namespace

KvCodeGenerator::KvCodeGenerator(KvConfiguration &configuration)
    : m_configuration(configuration)
    , m_tunerContext(std::make_unique<KvTunerContext>(&configuration))
    , m_data(std::make_unique<KvCodeGenData>(configuration))
{
}

KvCodeGenerator::~KvCodeGenerator()
{
    releaseFillingData();
}

void KvCodeGenerator::releaseFillingData()
{
    m_tunerContext.reset();
    m_data.reset();
}

void KvCodeGenerator::fillValues(const QString &baseName)
{
    KvTemplateProcessor::fillValues(baseName);
    m_compileErrors.clear();
    setValue("VERSION",
             QStringLiteral("%1.%2").arg(QString::number(m_configuration.majorVersion()),
                                         QString::number(m_configuration.minorVersion())));
    setValue("PIN_CONFIG", pinConfig());
    setValue("SHIELD_PIN_CONFIG", shieldPinConfig());
    setValue("ELECTRODE_CONFIG", electrodeConfig());
    setValue("WIDGET_CONFIG", widgetConfig());
    setValue("COMMON_CONFIG", commonConfig());
    setValue("TOUCH_FILTER_HISTORY_CONFIG", touchFilterHistoryConfig());
    setValue("MIBO_TOUCH_CONFIG", miboTouchConfig());
    setValue("DIPLEX_TABLE", diplexTable());
    setValue("TUNER_STRUCT", tunerStruct());
    setValue("TUNER_CONTEXT", tunerContextText());
    setValue("CONTEXT", context());
    setValue("H_MACROS", hMacros());
    setValue("C_MACROS", cMacros());
    setValue("DESIGN_MACROS", designMacros());
    setValue("MEMORY_OPTIMIZATION_MACROS", memoryOptimizationMacros());
}

QString KvCodeGenerator::pinConfig() const
{
    KvDefineWriter writer(writerCapacity);
    for (const QString &name : m_data->pinNames)
        writer.writePinEntry(name, I4);
    return writer.text();
}

QString KvCodeGenerator::shieldPinConfig() const
{
    KvDefineWriter writer(writerCapacity);
    for (const QString &name : m_data->shieldPinNames)
        writer.writePinEntry(name, I4);
    return writer.text();
}

QString KvCodeGenerator::electrodeConfig() const
{
    QHash<QString, QString> unresolvedPins;
    for (const auto &shared : m_data->unresolvedSharedPins)
        unresolvedPins.insert(shared.electrode, shared.pin);

    KvDefineWriter writer(writerCapacity);
    QMap<QString, QString> pointers = m_data->electrodePinPointers;
    QMap<QString, int> counts = m_data->electrodePinCounts;
    const auto *types = KvEnumTable<KvEnum::ElectrodeType>::instance();
    for (const KvWidget *widget : m_configuration.widgetSet()->items()) {
        for (const KvElectrode *electrode : widget->electrodes().items()) {
            const QString fullName = electrode->fullName();
            writer.writeIndentedFormattedLine(I4, "{ /* %1 */", KvCText::comment(fullName));
            const auto missing = unresolvedPins.constFind(fullName);
            if (missing != unresolvedPins.constEnd()) {
                // The pin it shares belongs to no electrode: stop the compiler with the names.
                writer.writeFormatted2Line("#error Electrode %1 shares the pin %2, which no electrode has",
                                           KvCText::errorText(fullName), KvCText::errorText(missing.value()));
                m_compileErrors << QStringLiteral("Electrode %1 shares the pin %2, which no electrode has")
                                       .arg(fullName, missing.value());
                writer.writeIndentedLine(I8, ".ptrPin = NULL,");
            } else {
                writer.writeIndentedFormattedLine(I8, ".ptrPin = %1,", pointers[fullName]);
            }
            writer.writeIndentedFormattedLine(I8, ".type = %1,", types->macroName(electrode->type()));
            writer.writeIndentedFormattedLine(I8, ".numPins = %1u,", counts[fullName]);
            writer.writeIndentedLine(I4, "},");
        }
    }
    return writer.text();
}

QString KvCodeGenerator::designMacros() const
{
    KvDefineWriter writer(writerCapacity);
    std::vector<config_toolkit::KvNotice> notices;
    m_configuration.collectNotices(notices);
    // Validation errors stop the compile; a warning (a value the model corrected) does not.
    for (const auto &notice : notices) {
        if (notice.type == config_toolkit::errorNoticeType()) {
            writer.writeFormattedLine("#error %1", KvCText::errorText(notice.message));
            m_compileErrors << notice.message;
        }
    }
    writer.writeLineEnd();
    const KvPinModel &pins = *m_configuration.pinModel();
    for (int i = 0; i < pins.rowCount(); ++i) {
        const KvPinRow &row = pins.row(i);
        const QString check = row.kind() == KvPinRow::Capacitor ? writer.writeCapacitorCheck(row.name())
                                                                : writer.writeSensorCheck(row.name());
        // The board's peripheral header defines the pin macros of the rows that the design gives a pin, and only
        // those: the check of a row without one is sure to stop the compile, also where the row is on a shield
        // row's pin, which the shield takes from the row's arm.
        if (m_configuration.hasDesignPins() && !m_configuration.designGivesPin(i))
            m_compileErrors << check;
    }
    writer.writeDefineCheck("KV_PLEXA_CPU_CLK", "CPU clock frequency is not set");
    writer.writeDefineCheck("KV_PLEXA_PERI_CLK", "Peripheral clock core is not set");
    writer.writeDefineCheck("KV_PLEXA_VDDA_MV", "VDDA voltage is not set");
    writer.writeDefineCheck("KV_PLEXA_PERI_DIV_TYPE", "Peripheral clock divider type is not set");
    writer.writeDefineCheck("KV_PLEXA_PERI_DIV_INDEX", "Peripheral clock divider index is not set");
    return writer.text();
}

QString KvCodeGenerator::widgetConfig() const
{
    KvDefineWriter writer(writerCapacity);
    KvCodeGenData &data = *m_data;
    const KvGeneralProperties &general = *m_configuration.generalProperties();
    const auto *widgetTypes = KvEnumTable<KvEnum::WidgetType>::instance();
    const auto *sensingModes = KvEnumTable<KvEnum::SensingMode>::instance();
    for (const KvWidget *widget : m_configuration.widgetSet()->items()) {
        const QString &n = widget->name();
        const KvWidgetProperties &p = widget->properties();
        const auto line = [&writer](int indent, const char *format, const QVariant &value) {
            writer.writeIndentedFormattedLine(indent, format, value);
        };
        line(I4, "{ /* %1 */", KvCText::comment(n));
        line(I8, ".ptrWdContext = %1,", data.widgetContextPointers[n]);
        line(I8, ".ptrSnsContext = %1,", data.sensorContextPointers[n]);
        line(I8, ".ptrEltdConfig = %1,", data.electrodeConfigPointers[n]);
        line(I8, ".ptrNoiseEnvelope = %1,", data.noiseEnvelopePointers[n]);
        line(I8, ".ptrRawFilterHistory = %1,", data.rawFilterHistoryPointers[n]);
        line(I8, ".ptrRawFilterHistoryLow = %1,", data.iirHistoryLowPointers[n]);
        line(I8, ".iirCoeff = %1,",
             widget->isProximity() ? general.proxIirRcN()->codeText() : general.regularIirRcN()->codeText());
        line(I8, ".ptrDebounceArr = %1,", data.debouncePointers[n]);
        line(I8, ".ptrDiplexTable = %1,", data.diplexTablePointers[n]);
        line(I8, ".centroidConfig = %1u,", widget->centroidConfig(m_configuration));
        line(I8, ".xResolution = %1u,", widget->xResolution());
        line(I8, ".yResolution = %1u,", widget->yResolution());
        line(I8, ".numSns = %1u,", widget->sensors().count());
        line(I8, ".numCols = %1u,", widget->columnCount());
        line(I8, ".numRows = %1u,", widget->rowCount());
        line(I8, ".ptrPosFilterHistory = %1,", data.touchFilterHistoryPointers[n]);
        line(I8, ".ptrMiboTouchHistory = %1,", data.miboTouchHistoryPointers[n]);
        line(I8, ".ptrMiboTouchBuffer = %1,", data.miboTouchBufferPointers[n]);
        line(I8, ".ptrZedoTouchBuffer = %1,", data.zedoTouchBufferPointers[n]);
        line(I8, ".ptrGestureConfig = %1,", data.gestureConfigPointers[n]);
        line(I8, ".ptrGestureContext = %1,", data.gestureContextPointers[n]);
        writer.writeIndentedLine(I8, ".ballisticConfig = {");
        line(I12, ".accelCoeff = %1,", p.accelCoeff()->codeText());
        line(I12, ".speedCoeff = %1,", p.speedCoeff()->codeText());
        line(I12, ".divisorValue = %1,", p.divisor()->codeText());
        line(I12, ".speedThresholdX = %1,", p.speedThX()->codeText());
        line(I12, ".speedThresholdY = %1,", p.speedThY()->codeText());
        writer.writeIndentedLine(I8, "},");
        line(I8, ".ptrBallisticContext = %1,", data.ballisticContextPointers[n]);
        writer.writeIndentedLine(I8, ".aiirConfig = {");
        line(I12, ".maxK = %1,", p.aiirMaxk()->codeText());
        line(I12, ".minK = %1,", p.aiirMink()->codeText());
        line(I12, ".noMovTh = %1,", p.aiirNoMovTh()->codeText());
        line(I12, ".littleMovTh = %1,", p.aiirLittleMovTh()->codeText());
        line(I12, ".largeMovTh = %1,", p.aiirLargeMovTh()->codeText());
        line(I12, ".divVal = %1,", p.aiirDivVal()->codeText());
        writer.writeIndentedLine(I8, "},");
        writer.writeIndentedLine(I8, ".advConfig = {");
        line(I12, ".penultimateTh = %1,", p.edgePenultimateTh()->codeText());
        line(I12, ".virtualSnsTh = %1,", p.edgeVirtualSensorTh()->codeText());
        line(I12, ".crossCouplingTh = %1,", p.crossCouplingPosTh()->codeText());
        writer.writeIndentedLine(I8, "},");
        line(I8, ".posFilterConfig = %1u,", widget->positionFilterConfig());
        line(I8, ".rawFilterConfig = %1u,", widget->rawFilterConfig(general));
        line(I8, ".senseMethod = %1,", sensingModes->macroName(widget->sensingMode()));
        line(I8, ".wdType = %1,", widgetTypes->macroName(widget->type()));
        writer.writeIndentedLine(I4, "},");
    }
    return writer.text();
}

QString KvCodeGenerator::commonConfig() const
{
    const KvWidgetSet &widgets = *m_configuration.widgetSet();
    const KvGeneralProperties &general = *m_configuration.generalProperties();
    const KvZedoProperties &zedo = *m_configuration.zedoProperties();
    const KvMiboProperties &mibo = *m_configuration.miboProperties();
    const bool z = widgets.hasZedoWidgets();
    const bool m = widgets.hasMiboWidgets();
    const bool s = z && zedo.shieldEn()->get() && zedo.shieldTankEn()->get();
    const auto pick
        = [](bool condition, const char *yes, const char *no) { return QString::fromLatin1(condition ? yes : no); };

    KvDefineWriter writer(writerCapacity);
    const auto line = [&writer](const char *format, const QVariant &value) {
        writer.writeIndentedFormattedLine(I4, format, value);
    };
    writer.writeIndentedLine(I4, ".cpuClkHz = KV_PLEXA_CPU_CLK,");
    writer.writeIndentedLine(I4, ".periClkHz = KV_PLEXA_PERI_CLK,");
    writer.writeIndentedLine(I4, ".vdda = KV_PLEXA_VDDA_MV,");
    line(".numPin = %1,", QStringLiteral("KV_PLEXA_PIN_COUNT"));
    line(".numSns = %1,", QStringLiteral("KV_PLEXA_SENSOR_COUNT"));
    line(".numWd = %1,", QStringLiteral("KV_PLEXA_WIDGET_COUNT"));
    line(".zedoEn = %1,", flag(z));
    line(".miboEn = %1,", flag(m));
    line(".mfsEn = %1,", flag(general.multiFreqScanEn()->get()));
    line(".positionFilterEn = %1,", flag(widgets.hasPositionFilter()));
    writer.writeIndentedLine(I4, ".periDividerType = KV_PLEXA_PERI_DIV_TYPE,");
    writer.writeIndentedLine(I4, ".periDividerIndex = KV_PLEXA_PERI_DIV_INDEX,");
    line(".analogWakeupDelay = %1,", general.blockAnalogWakeupDelayUs()->codeText());
    line(".ssIrefSource = %1,", general.irefSource()->codeText());
    line(".ssVrefSource = %1,", general.vrefSource()->codeText());
    line(".proxTouchCoeff = %1,", general.proxTouchCoeff()->codeText());
    line(".swSensorAutoResetEn = %1,", general.sensorAutoResetEn()->codeText());
    line(".portCmodPadNum = %1,", QStringLiteral("ZEDO_CMODPADS_PORT"));
    line(".pinCmodPad = %1,", QStringLiteral("ZEDO_CMODPADS_PIN"));
    line(".portCshPadNum = %1,", QStringLiteral("ZEDO_CSH_TANKPADS_PORT"));
    line(".pinCshPad = %1,", QStringLiteral("ZEDO_CSH_TANKPADS_PIN"));
    line(".portShieldPadNum = %1,", QStringLiteral("ZEDO_CSHIELDPADS_PORT"));
    line(".pinShieldPad = %1,", QStringLiteral("ZEDO_CSHIELDPADS_PIN"));
    line(".portVrefExtPadNum = %1,", QStringLiteral("ZEDO_VREF_EXT_PORT"));
    line(".pinVrefExtPad = %1,", QStringLiteral("ZEDO_VREF_EXT_PIN"));
    line(".portCmodNum = %1,", pick(z, "Cmod_PORT_NUM", "0u"));
    writer.writeIndentedLine(I4, ".idacGainTable = {");
    writer.writeTextLine("        {0x01000000u,   37500u},");
    writer.writeTextLine("        {0x03000000u,   75000u},");
    writer.writeTextLine("        {0x01400000u,  300000u},");
    writer.writeTextLine("        {0x03400000u,  600000u},");
    writer.writeTextLine("        {0x01800000u, 2400000u},");
    writer.writeTextLine("        {0x03800000u, 4800000u},");
    writer.writeIndentedLine(I4, "},");
    line(".ptrZedoBase = %1,", QStringLiteral("ZEDO0"));
    line(".ptrZedoContext = %1,", QStringLiteral("&kv_zedo_0_context"));
    line(".portCmod = %1,", pick(z, "Cmod_PORT", "NULL"));
    line(".portCsh = %1,", pick(s, "Csh_PORT", "NULL"));
    line(".portCintA = %1,", pick(m, "CintA_PORT", "NULL"));
    line(".portCintB = %1,", pick(m, "CintB_PORT", "NULL"));
    line(".pinCmod = %1,", pick(z, "Cmod_PIN", "0xFF"));
    line(".portCshNum = %1,", pick(s, "Csh_PORT_NUM", "0u"));
    line(".pinCsh = %1,", pick(s, "Csh_PIN", "0u"));
    line(".pinCintA = %1,", pick(m, "CintA_PIN", "0u"));
    line(".pinCintB = %1,", pick(m, "CintB_PIN", "0u"));
    line(".zedoShieldEn = %1,", z ? zedo.shieldEn()->codeText() : QString::fromLatin1(flag(false)));
    line(".zedoInactiveSnsConnection = %1,", zedo.inactiveSnsConnection()->codeText());
    line(".zedoShieldDelay = %1,", zedo.shieldDelay()->codeText());
    line(".zedoVref = %1u,", zedo.vrefCustom()->get() ? zedo.vref()->get() : 0u);
    line(".zedoRConst = %1,", zedo.rConst()->codeText());
    line(".zedoCTankShieldEn = %1,", s ? zedo.shieldTankEn()->codeText() : QString::fromLatin1(flag(false)));
    // The count of the shield table, which the pin model may have capped below the configured total.
    line(".zedoShieldNumPin = %1u,", z && zedo.shieldEn()->get() ? uint(m_data->shieldPinNames.size()) : 0u);
    line(".zedoShieldSwRes = %1,", zedo.shieldSwitchRes()->codeText());
    line(".zedoInitSwRes = %1,", zedo.initSwitchRes()->codeText());
    line(".zedoChargeTransfer = %1,", zedo.chargeTransfer()->codeText());
    line(".zedoRawTarget = %1,", zedo.rawcountCalLevel()->codeText());
    line(".zedoAutotuneEn = %1,",
         z ? zedo.autotune()->codeText()
           : KvEnumTable<KvEnum::TuningMode>::instance()->macroName(KvEnum::TuningMode::DISABLE));
    line(".zedoIdacAutocalEn = %1,", z ? zedo.idacAutocalEn()->codeText() : QString::fromLatin1(flag(false)));
    line(".zedoIdacAutoGainEn = %1,", zedo.idacAutogainEn()->codeText());
    line(".zedoCalibrationError = %1,", zedo.calibrationError()->codeText());
    line(".zedoIdacGainInitIndex = %1u,", zedo.idacGainInitIndex()->intValue());
    line(".zedoIdacMin = %1,", zedo.idacMin()->codeText());
    line(".zedoIdacCompEn = %1,", zedo.idacCompEn()->codeText());
    line(".zedoFineInitTime = %1,", zedo.fineInitTime()->codeText());
    line(".zedoIdacRowColAlignEn = %1,", zedo.idacRowColAlignEn()->codeText());
    line(".zedoMfsDividerOffsetF1 = %1,", zedo.mfsDividerOffsetF1()->codeText());
    line(".zedoMfsDividerOffsetF2 = %1,", zedo.mfsDividerOffsetF2()->codeText());
    line(".miboRawTarget = %1,", mibo.rawcountCalLevel()->codeText());
    line(".miboIdacGainInitIndex = %1u,", mibo.idacGainInitIndex()->intValue());
    line(".miboIdacAutocalEn = %1,", m ? mibo.idacAutocalEn()->codeText() : QString::fromLatin1(flag(false)));
    line(".miboCalibrationError = %1,", mibo.calibrationError()->codeText());
    line(".miboFineInitTime = %1,", mibo.fineInitTime()->codeText());
    line(".miboInitSwRes = %1,", mibo.initSwitchRes()->codeText());
    line(".miboScanSwRes = %1,", mibo.scanSwitchRes()->codeText());
    line(".miboInitShieldSwRes = %1,", mibo.initShieldSwitchRes()->codeText());
    line(".miboScanShieldSwRes = %1,", mibo.scanShieldSwitchRes()->codeText());
    line(".miboMfsDividerOffsetF1 = %1,", mibo.mfsDividerOffsetF1()->codeText());
    line(".miboMfsDividerOffsetF2 = %1,", mibo.mfsDividerOffsetF2()->codeText());
    return writer.text();
}

QString KvCodeGenerator::context() const
{
    KvDefineWriter writer(writerCapacity);
    writer.writeTextLine("    .ptrCommonConfig = &kv_plexa_commonConfig,");
    writer.writeTextLine("    .ptrCommonContext = &kv_plexa_tuner.commonContext,");
    writer.writeTextLine("    .ptrInternalContext = &kv_plexa_internalContext,");
    writer.writeTextLine("    .ptrWdConfig = &kv_plexa_widgetConfig[0u],");
    writer.writeTextLine("    .ptrWdContext = &kv_plexa_tuner.widgetContext[0u],");
    writer.writeTextLine("    .ptrPinConfig = &kv_plexa_pinConfig[0u],");
    writer.writeFormattedLine("    .ptrShieldPinConfig = %1,", m_data->shieldPinConfigPointer);
    writer.writeTextLine("    .ptrActiveScanSns = &kv_plexa_activeScanSns,");
    writer.writeTextLine("    .ptrFptrConfig = (const void *) &kv_plexa_fptrConfig,");
    return writer.text();
}

QString KvCodeGenerator::tunerStruct() const
{
    KvDefineWriter writer(writerCapacity);
    writer.writeIndentedLine(I4, "kv_stc_plexa_common_context_t commonContext;");
    writer.writeIndentedFormattedLine(I4, "kv_stc_plexa_widget_context_t widgetContext[%1];",
                                      m_tunerContext->widgetContexts()->count());
    writer.writeIndentedFormattedLine(I4, "kv_stc_plexa_sensor_context_t sensorContext[%1];",
                                      m_tunerContext->sensorContexts()->count());
    if (const auto *positions = m_tunerContext->positions())
        writer.writeIndentedFormattedLine(I4, "kv_stc_plexa_position_t position[%1];", positions->count());
    if (const auto *gestures = m_tunerContext->gestureConfigs())
        writer.writeIndentedFormattedLine(I4, "kv_stc_plexa_gesture_config_t gestureConfig[%1];", gestures->count());
    return writer.text();
}

QString KvCodeGenerator::tunerContextText() const
{
    KvDefineWriter writer(writerCapacity);
    m_tunerContext->writeMemberInitializers(writer, I4);
    return writer.text();
}

QString KvCodeGenerator::touchFilterHistoryConfig() const
{
    KvDefineWriter writer(writerCapacity);
    for (const auto &entry : m_data->positionFilterHistoryEntries) {
        writer.writeIndentedLine(I8, "{");
        writer.writeIndentedFormattedLine(I12, ".ptrPosition = %1,", entry.pointer);
        writer.writeIndentedLine(I12, ".numPosition = 0u,");
        writer.writeIndentedLine(I8, "},");
    }
    return writer.text();
}

QString KvCodeGenerator::miboTouchConfig() const
{
    KvDefineWriter writer(writerCapacity);
    for (int velocity : m_data->miboTouchHistoryVelocities)
        writer.writeIndentedFormattedLine(I8, "{ .velocity = %1, },", velocity);
    return writer.text();
}

QString KvCodeGenerator::diplexTable() const
{
    KvDefineWriter writer(writerCapacity);
    for (const KvWidget *widget : m_configuration.widgetSet()->items()) {
        if (!widget->isDiplexed())
            continue;
        writer.writeIndentedFormatted(I8, "/* %1 */", KvCText::comment(widget->name()));
        const std::vector<int> table = m_data->diplexTables.value(widget->name());
        const std::size_t half = table.size() / 2;
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (i == 0 || i == half) {
                writer.writeLineEnd();
                writer.writeIndent(7);
            }
            writer.writeFormatted(" %1u,", table[i]);
        }
        writer.writeLineEnd();
    }
    return writer.text();
}

QString KvCodeGenerator::hMacros() const
{
    KvDefineWriter writer(writerCapacity);
    writer.setPrefix("KV_PLEXA_");
    IdDefines ids(writer, m_compileErrors);
    const auto &widgets = m_configuration.widgetSet()->items();
    writer.writeTextLine("/*Widget names */");
    for (int i = 0; i < widgets.size(); ++i)
        ids.add(upperName(widgets.at(i)->name()) + QStringLiteral("_WDGT_ID"), static_cast<quint64>(i));
    writer.writeLineEnd();
    for (const KvWidget *widget : widgets)
        writeSensorMacros(writer, ids, *widget);
    return writer.text();
}

QString KvCodeGenerator::cMacros() const
{
    const KvCodeGenData &d = *m_data;
    const quint64 channels = static_cast<quint64>(m_configuration.frequencyChannelCount());
    KvDefineWriter writer(writerCapacity);
    writer.setPrefix("KV_PLEXA_");
    writer.addNumberDefine("WIDGET_COUNT", d.widgetCount);
    writer.addNumberDefine("SENSOR_COUNT", d.sensorCount);
    writer.addNumberDefine("ELTD_COUNT", d.electrodeCount);
    writer.addNumberDefine("PIN_COUNT", d.pinNames.size());
    writer.addNumberDefine("SHIELD_PIN_COUNT", d.shieldPinNames.size());
    writer.addNumberDefine("POSITION_SIZE", static_cast<quint64>(m_tunerContext->positionCount()));
    writer.addNumberDefine("DEBOUNCE_SIZE", d.debounceSize);
    writer.addNumberDefine("NOISE_ENVELOPE_SIZE", d.noiseEnvelopeSize);
    writer.addNumberDefine("RAW_HISTORY_SIZE", channels * d.rawHistorySize);
    writer.addNumberDefine("IIR_HISTORY_LOW_SIZE", channels * d.iirHistoryLowSize);
    writer.addNumberDefine("POSITION_FILTER_HISTORY_SIZE", d.positionFilterHistorySize);
    writer.addNumberDefine("TOUCH_FILTER_HISTORY_SIZE", d.touchFilterHistorySize);
    writer.addNumberDefine("DIPLEX_SIZE", d.diplexSize);
    writer.addNumberDefine("ZEDO_TOUCHPAD_MAX_SENSORS_SIZE", d.zedoTouchpadMaxSensors);
    writer.addNumberDefine("MIBO_TOUCH_BUFFER_ENABLE", d.miboTouchBufferEnable ? 1u : 0u);
    writer.addNumberDefine("MIBO_TOUCH_HISTORY_SIZE", d.miboTouchHistorySize);
    writer.addNumberDefine("BALLISTIC_WIDGET_COUNT", d.ballisticWidgetCount);
    writer.addNumberDefine("GESTURE_WIDGET_COUNT", d.gestureWidgetCount);
    return writer.text();
}

QString KvCodeGenerator::memoryOptimizationMacros() const
{
    const KvWidgetSet &w = *m_configuration.widgetSet();
    const KvGeneralProperties &general = *m_configuration.generalProperties();
    const KvZedoProperties &zedo = *m_configuration.zedoProperties();
    const KvMiboProperties &mibo = *m_configuration.miboProperties();
    const bool z = w.hasZedoWidgets();
    const bool m = w.hasMiboWidgets();
    const KvEnum::TuningMode tuning = zedo.autotune()->get();

    KvDefineWriter writer(writerCapacity);
    writer.setPrefix("KV_PLEXA_");
    writeFlagDefines(writer, "/* Sensing Methods */",
                     { { "ZEDO_EN", z },
                       { "MIBO_EN", m },
                       { "ZEDO_CALIBRATION_EN", z && zedo.idacAutocalEn()->get() },
                       { "MIBO_CALIBRATION_EN", m && mibo.idacAutocalEn()->get() },
                       { "KALIBRA_FULL_EN", z && tuning == KvEnum::TuningMode::HWTH },
                       { "KALIBRA_HW_EN", z && tuning == KvEnum::TuningMode::HW },
                       { "KALIBRA_DISABLED", !z || tuning == KvEnum::TuningMode::DISABLE },
                       { "ZEDO_SHIELD_EN", z && zedo.shieldEn()->get() },
                       { "ZEDO_SHIELD_CAP_EN", z && zedo.shieldEn()->get() && zedo.shieldTankEn()->get() } });
    writer.writeLineEnd();
    writeFlagDefines(writer, "/* Filtering */",
                     { { "ADAPTIVE_FILTER_EN", w.hasAdaptiveFilter() },
                       { "BALLISTIC_MULTIPLIER_EN", w.hasBallisticMultiplier() },
                       { "RAWCOUNT_FILTER_EN", w.hasRawCountFilter(general) },
                       { "POSITION_FILTER_EN", w.hasPositionFilter() },
                       { "ZEDO_POSITION_FILTER_EN", z && w.hasZedoPositionFilter() },
                       { "MIBO_POSITION_FILTER_EN", m && w.hasMiboPositionFilter() } });
    writer.writeLineEnd();
    writeFlagDefines(writer, "/* Widgets */",
                     { { "ZEDO_BUTTON_EN", w.hasZedoButton() },
                       { "ZEDO_MATRIX_EN", w.hasZedoMatrix() },
                       { "ZEDO_SLIDER_EN", w.hasZedoSlider() },
                       { "ZEDO_TOUCHPAD_EN", w.hasZedoTouchpad() },
                       { "ZEDO_PROXIMITY_EN", w.hasZedoProximity() },
                       { "MIBO_BUTTON_EN", w.hasMiboButton() },
                       { "MIBO_MATRIX_EN", w.hasMiboMatrix() },
                       { "MIBO_TOUCHPAD_EN", w.hasMiboTouchpad() },
                       { "ADVANCED_CENTROID_5X5_EN", w.hasCentroid5x5() },
                       { "ZEDO_LINEAR_SLIDER_EN", w.hasZedoLinearSlider() },
                       { "ZEDO_RADIAL_SLIDER_EN", w.hasZedoRadialSlider() },
                       { "ZEDO_DIPLEX_SLIDER_EN", w.hasZedoDiplexSlider() } });
    writer.writeLineEnd();
    writeFlagDefines(writer, "/* Features */",
                     { { "GESTURE_EN", w.hasGestures() },
                       { "MULTI_FREQUENCY_SCAN_EN", general.multiFreqScanEn()->get() },
                       { "SNS_AUTO_RESET_EN", general.sensorAutoResetEn()->get() } });
    return writer.text();
}

} // namespace orvia::plexa
