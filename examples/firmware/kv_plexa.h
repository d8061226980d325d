/* Stand-in for the touch middleware's header, for building the example board's firmware configuration: the types,
 * members, functions and macros that the generated Plexa sources and the board program name. Not the middleware
 * itself: kv_plexa_standin.c defines every function declared here as doing nothing, so that a link proves the
 * generated tables and the board program fit the middleware's interface. The header stands alone (it includes the
 * device header for the register block types) and keeps C linkage for C++ callers. */
#ifndef KV_PLEXA_H
#define KV_PLEXA_H

#include <stddef.h>
#include <stdint.h>

#include "kv_device_headers.h"

#if defined(__cplusplus)
extern "C" {
#endif

/* Declares the configuration tables, run-time records and functions of the touch middleware, so
   that generated tables and a board program compile against one set of types. A top-level context
   structure ties the rest together: it points to constant configuration (common settings, widgets,
   pins) and to writable state (common, widget, sensor-scan and internal contexts). Widget
   configurations in turn point to their own contexts, electrodes, filter histories and touch
   buffers. The structures hold plain pointers with no ownership, so the objects they refer to must
   outlive their use. Processing steps are also reachable through a table of function pointers that
   all share one signature. */
typedef uint16_t uint16;

/* As macros these can be tested in an #if, where an enumerator would be an unknown identifier and
   read as 0. The values fit the 8-bit enable members of the configuration structures. */
#define KV_PLEXA_ENABLE (1u)
#define KV_PLEXA_DISABLE (0u)

/* One unnamed enum holds several independent groups. An explicit "= 0" starts each group after the
   first and the other names count up from there, so a name inserted in the middle of a group
   shifts those after it. Names from different groups can share a value, for example
   KV_PLEXA_WD_BUTTON_E and KV_PLEXA_SENSE_METHOD_ZEDO_E, and the compiler does not object if one
   is used in place of the other. */
enum
{
    KV_PLEXA_WD_BUTTON_E,
    KV_PLEXA_WD_LINEAR_SLIDER_E,
    KV_PLEXA_WD_RADIAL_SLIDER_E,
    KV_PLEXA_WD_MATRIX_BUTTON_E,
    KV_PLEXA_WD_TOUCHPAD_E,
    KV_PLEXA_WD_PROXIMITY_E,
    KV_PLEXA_SENSE_METHOD_ZEDO_E = 0,
    KV_PLEXA_SENSE_METHOD_MIBO_E,
    KV_PLEXA_ELTD_TYPE_SELF_E = 0,
    KV_PLEXA_ELTD_TYPE_MUT_RX_E,
    KV_PLEXA_ELTD_TYPE_MUT_TX_E,
    KV_PLEXA_ZEDO_SS_DIS = 0,
    KV_PLEXA_ZEDO_SS_HW_EN,
    KV_PLEXA_ZEDO_SS_HWTH_EN,
    KV_PLEXA_CLK_SOURCE_DIRECT = 0,
    KV_PLEXA_CLK_SOURCE_SSC6,
    KV_PLEXA_CLK_SOURCE_SSC7,
    KV_PLEXA_CLK_SOURCE_SSC9,
    KV_PLEXA_CLK_SOURCE_SSC10,
    KV_PLEXA_CLK_SOURCE_PRS8,
    KV_PLEXA_CLK_SOURCE_PRS12,
    /* A flag rather than another step in the count: bit 7 lies clear of the source values 0 to 6,
       so it can be combined with one of them. KV_PLEXA_CLK_SOURCE_SSC6 with the flag gives 1 + 128
       = 129, which still fits an 8-bit member such as snsClkSource. */
    KV_PLEXA_CLK_SOURCE_AUTO_MASK = 128,
    KV_PLEXA_SNS_CONNECTION_GROUND = 0,
    KV_PLEXA_SNS_CONNECTION_HIGHZ,
    KV_PLEXA_SNS_CONNECTION_SHIELD,
    KV_PLEXA_IDAC_SOURCING = 0,
    KV_PLEXA_IDAC_SINKING,
    /* The delay names carry nanoseconds but the values are codes: 5 ns is 1, 10 ns is 2 and 20 ns
       is 3. Writing the number of nanoseconds in their place would give a different, undefined
       code. */
    KV_PLEXA_SH_DELAY_0NS = 0,
    KV_PLEXA_SH_DELAY_5NS,
    KV_PLEXA_SH_DELAY_10NS,
    KV_PLEXA_SH_DELAY_20NS,
    KV_PLEXA_INIT_SW_RES_LOW = 0,
    KV_PLEXA_INIT_SW_RES_MEDIUM,
    KV_PLEXA_INIT_SW_RES_HIGH,
    KV_PLEXA_SHIELD_SW_RES_LOW = 0,
    KV_PLEXA_SHIELD_SW_RES_MEDIUM,
    KV_PLEXA_SHIELD_SW_RES_HIGH,
    KV_PLEXA_SHIELD_SW_RES_LOW_EMI,
    KV_PLEXA_IREF_SRSS = 0,
    KV_PLEXA_IREF_PASS,
    KV_PLEXA_VREF_SRSS = 0,
    KV_PLEXA_VREF_PASS
};

/* C has no structure without members, so a single word gives the type a size and lets objects of
   it be defined. */
typedef struct
{
    uint32_t state;
} kv_stc_zedo_context_t;

/* Only a declaration: one source file of the link has to define the object. Its type matches
   ptrZedoContext of the common configuration, which can therefore take its address. */
extern kv_stc_zedo_context_t kv_zedo_0_context;

typedef struct
{
    GPIO_PRT_Type *pcPtr;
    uint8_t pinNumber;
} kv_stc_plexa_pin_config_t;

/* The electrode refers to its pins by pointer and count. The compiler cannot check one against the
   other, so both have to change together, and the 8-bit count limits an electrode to 255 pins. */
typedef struct
{
    const kv_stc_plexa_pin_config_t *ptrPin;
    uint8_t type;
    uint8_t numPins;
} kv_stc_plexa_electrode_config_t;

typedef struct
{
    uint16_t x;
    uint16_t y;
    uint16_t z;
    uint16_t id;
} kv_stc_plexa_position_t;

/* Copying this structure copies the pointer and not the positions, so both copies then refer to
   the same array. */
typedef struct
{
    kv_stc_plexa_position_t *ptrPosition;
    uint8_t numPosition;
} kv_stc_plexa_touch_t;

/* The four callbacks receive an untyped pointer, so a callback has to convert it back to the type
   it expects; C does this implicitly, C++ needs a cast. */
typedef struct
{
    uint16_t configId;
    uint16_t tunerCmd;
    uint16_t scanCounter;
    uint8_t tunerSt;
    uint8_t initDone;
    void (*ptrSSCallback)(void *context);
    void (*ptrEOSCallback)(void *context);
    void (*ptrTunerSendCallback)(void *context);
    void (*ptrTunerReceiveCallback)(void *context);
    uint32_t status;
    uint32_t timestampInterval;
    uint32_t timestamp;
    uint8_t modZedoClk;
    uint8_t modMiboClk;
    uint8_t tunerCnt;
} kv_stc_plexa_common_context_t;

/* Member widths differ between related values: fingerTh has 16 bits, while noiseTh, nNoiseTh and
   hysteresis have 8. A larger value is cut to its low byte without an error at run time, so 300
   stored in noiseTh reads back as 44. */
typedef struct
{
    uint16_t fingerCap;
    uint16_t sigPFC;
    uint16_t resolution;
    uint16_t maxRawCount;
    uint16_t fingerTh;
    uint16_t proxTh;
    uint16_t lowBslnRst;
    uint16_t snsClk;
    uint16_t rowSnsClk;
    uint16_t gestureDetected;
    uint16_t gestureDirection;
    uint16_t xDelta;
    uint16_t yDelta;
    uint8_t noiseTh;
    uint8_t nNoiseTh;
    uint8_t hysteresis;
    uint8_t onDebounce;
    uint8_t snsClkSource;
    uint8_t idacMod[3];
    uint8_t idacGainIndex;
    uint8_t rowIdacMod[3];
    uint8_t bslnCoeff;
    uint8_t status;
    kv_stc_plexa_touch_t wdTouch;
} kv_stc_plexa_widget_context_t;

/* The counts are unsigned, so diff cannot hold a negative difference: a raw count of 100 against a
   baseline of 120 would be stored as 65516, not as -20. */
typedef struct
{
    uint16_t raw;
    uint16_t bsln;
    uint16_t diff;
    uint8_t status;
    uint8_t negBslnRstCnt;
    uint8_t idacComp;
    uint8_t bslnExt;
} kv_stc_plexa_sensor_context_t;

/* In the timeout and interval pairs the maximum comes before the minimum. An initializer without
   member names has to keep that order, since swapped values have the same type and compile
   unnoticed. */
typedef struct
{
    uint16_t resolutionX;
    uint16_t resolutionY;
    uint16_t gestureEnableMask;
    uint16_t flickTimeoutMax;
    uint16_t edgeTimeoutMax;
    uint16_t clickTimeoutMax;
    uint16_t clickTimeoutMin;
    uint16_t secondClickIntervalMax;
    uint16_t secondClickIntervalMin;
    uint16_t zoomDistanceMin;
    uint16_t flickDistanceMin;
    uint16_t scrollDistanceMin;
    uint16_t rotateDistanceMin;
    uint16_t edgeDistanceMin;
    uint8_t secondClickDistanceMax;
    uint8_t clickDistanceMax;
    uint8_t zoomDebounce;
    uint8_t scrollDebounce;
    uint8_t rotateDebounce;
    uint8_t edgeAngleMax;
    uint8_t edgeEdgeSize;
} kv_stc_plexa_gesture_config_t;

typedef struct
{
    uint32_t state;
} kv_stc_plexa_gesture_context_t;

typedef struct
{
    uint32_t state;
} kv_stc_plexa_ballistic_context_t;

typedef struct
{
    uint32_t state;
} kv_stc_plexa_kalibra_zedo_noise_envelope_t;

typedef struct
{
    uint32_t velocity;
} kv_stc_plexa_mibo_touch_history_t;

typedef struct
{
    uint32_t state;
} kv_stc_plexa_mibo_touch_buffer_t;

typedef struct
{
    uint32_t state;
} kv_stc_plexa_internal_context_t;

typedef struct
{
    uint32_t state;
} kv_stc_active_scan_sns_t;

typedef struct
{
    uint32_t accelCoeff;
    uint32_t speedCoeff;
    uint32_t divisorValue;
    uint32_t speedThresholdX;
    uint32_t speedThresholdY;
} kv_stc_plexa_ballistic_config_t;

typedef struct
{
    uint32_t maxK;
    uint32_t minK;
    uint32_t noMovTh;
    uint32_t littleMovTh;
    uint32_t largeMovTh;
    uint32_t divVal;
} kv_stc_plexa_aiir_config_t;

typedef struct
{
    uint32_t penultimateTh;
    uint32_t virtualSnsTh;
    uint32_t crossCouplingTh;
} kv_stc_plexa_advanced_centroid_config_t;

/* A constant table of these can live in read-only memory and still lead to changing data, because
   const on the structure does not extend to what its pointers refer to. The ballistic, adaptive
   filter and centroid settings are embedded by value, so each widget has its own copy. */
typedef struct
{
    kv_stc_plexa_widget_context_t *ptrWdContext;
    kv_stc_plexa_sensor_context_t *ptrSnsContext;
    const kv_stc_plexa_electrode_config_t *ptrEltdConfig;
    kv_stc_plexa_kalibra_zedo_noise_envelope_t *ptrNoiseEnvelope;
    uint16_t *ptrRawFilterHistory;
    uint8_t *ptrRawFilterHistoryLow;
    uint32_t iirCoeff;
    uint8_t *ptrDebounceArr;
    const uint8_t *ptrDiplexTable;
    uint32_t centroidConfig;
    uint32_t xResolution;
    uint32_t yResolution;
    uint32_t numSns;
    uint32_t numCols;
    uint32_t numRows;
    kv_stc_plexa_touch_t *ptrPosFilterHistory;
    kv_stc_plexa_mibo_touch_history_t *ptrMiboTouchHistory;
    kv_stc_plexa_mibo_touch_buffer_t *ptrMiboTouchBuffer;
    uint16 *ptrZedoTouchBuffer;
    /* The pointer is not to const, so a gesture configuration defined as const cannot be assigned
       here without a cast. */
    kv_stc_plexa_gesture_config_t *ptrGestureConfig;
    kv_stc_plexa_gesture_context_t *ptrGestureContext;
    kv_stc_plexa_ballistic_config_t ballisticConfig;
    kv_stc_plexa_ballistic_context_t *ptrBallisticContext;
    kv_stc_plexa_aiir_config_t aiirConfig;
    kv_stc_plexa_advanced_centroid_config_t advConfig;
    uint32_t posFilterConfig;
    uint32_t rawFilterConfig;
    uint8_t senseMethod;
    uint8_t wdType;
} kv_stc_plexa_widget_config_t;

typedef struct
{
    uint32_t gainReg;
    uint32_t gainValue;
} kv_stc_plexa_idac_gain_table_t;

typedef struct
{
    uint32_t cpuClkHz;
    uint32_t periClkHz;
    uint32_t vdda;
    uint32_t numPin;
    uint32_t numSns;
    uint32_t numWd;
    uint8_t zedoEn;
    uint8_t miboEn;
    uint8_t mfsEn;
    uint8_t positionFilterEn;
    uint32_t periDividerType;
    uint32_t periDividerIndex;
    uint32_t analogWakeupDelay;
    uint8_t ssIrefSource;
    uint8_t ssVrefSource;
    uint32_t proxTouchCoeff;
    uint8_t swSensorAutoResetEn;
    uint8_t portCmodPadNum;
    uint8_t pinCmodPad;
    uint8_t portCshPadNum;
    uint8_t pinCshPad;
    uint8_t portShieldPadNum;
    uint8_t pinShieldPad;
    uint8_t portVrefExtPadNum;
    uint8_t pinVrefExtPad;
    uint8_t portCmodNum;
    /* The size is fixed, so valid indices are 0 to 5. An initializer with fewer entries leaves the
       remaining ones zero. */
    kv_stc_plexa_idac_gain_table_t idacGainTable[6];
    ZEDO_Type *ptrZedoBase;
    kv_stc_zedo_context_t *ptrZedoContext;
    /* Cmod and Csh have both a register block pointer here and a separate port number member, so
       moving one to another port affects both; CintA and CintB have only the pointer and the pin. */
    GPIO_PRT_Type *portCmod;
    GPIO_PRT_Type *portCsh;
    GPIO_PRT_Type *portCintA;
    GPIO_PRT_Type *portCintB;
    uint8_t pinCmod;
    uint8_t portCshNum;
    uint8_t pinCsh;
    uint8_t pinCintA;
    uint8_t pinCintB;
    uint8_t zedoShieldEn;
    uint8_t zedoInactiveSnsConnection;
    uint8_t zedoShieldDelay;
    uint32_t zedoVref;
    uint32_t zedoRConst;
    uint8_t zedoCTankShieldEn;
    uint32_t zedoShieldNumPin;
    uint8_t zedoShieldSwRes;
    uint8_t zedoInitSwRes;
    uint8_t zedoChargeTransfer;
    uint32_t zedoRawTarget;
    uint8_t zedoAutotuneEn;
    uint8_t zedoIdacAutocalEn;
    uint8_t zedoIdacAutoGainEn;
    uint32_t zedoCalibrationError;
    uint32_t zedoIdacGainInitIndex;
    uint32_t zedoIdacMin;
    uint8_t zedoIdacCompEn;
    uint32_t zedoFineInitTime;
    uint8_t zedoIdacRowColAlignEn;
    uint32_t zedoMfsDividerOffsetF1;
    uint32_t zedoMfsDividerOffsetF2;
    uint32_t miboRawTarget;
    uint32_t miboIdacGainInitIndex;
    uint8_t miboIdacAutocalEn;
    uint32_t miboCalibrationError;
    uint32_t miboFineInitTime;
    uint8_t miboInitSwRes;
    uint8_t miboScanSwRes;
    uint8_t miboInitShieldSwRes;
    uint8_t miboScanShieldSwRes;
    uint32_t miboMfsDividerOffsetF1;
    uint32_t miboMfsDividerOffsetF2;
} kv_stc_plexa_common_config_t;

typedef void (*kv_plexa_function_t)(void);

/* The members follow the order of the function declarations below. As they all have one type, the
   compiler cannot detect two swapped entries in an initializer without member names. The order is
   not symmetric: ZEDO lists disable before initialize, MIBO the reverse. */
typedef struct
{
    kv_plexa_function_t fptrZEDOSetupWidget;
    kv_plexa_function_t fptrZEDOScan;
    kv_plexa_function_t fptrDpProcessZedoWidgetRawCounts;
    kv_plexa_function_t fptrDpProcessZedoWidgetStatus;
    kv_plexa_function_t fptrZEDODisableMode;
    kv_plexa_function_t fptrZEDOInitialize;
    kv_plexa_function_t fptrZEDOScanISR;
    kv_plexa_function_t fptrMIBOSetupWidget;
    kv_plexa_function_t fptrMIBOScan;
    kv_plexa_function_t fptrDpProcessMiboWidgetRawCounts;
    kv_plexa_function_t fptrDpProcessMiboWidgetStatus;
    kv_plexa_function_t fptrMIBOInitialize;
    kv_plexa_function_t fptrMIBODisableMode;
    kv_plexa_function_t fptrMIBOScanISR;
    kv_plexa_function_t fptrAdaptiveFilterInitializeLib;
    kv_plexa_function_t fptrAdaptiveFilterRunLib;
    kv_plexa_function_t fptrBallisticMultiplierLib;
    kv_plexa_function_t fptrInitializeAllFilters;
    kv_plexa_function_t fptrFtRunEnabledFiltersInternal;
    kv_plexa_function_t fptrProcessPositionFilters;
    kv_plexa_function_t fptrRunPositionFilters;
    kv_plexa_function_t fptrInitPositionFilters;
    kv_plexa_function_t fptrDpProcessButton;
    kv_plexa_function_t fptrDpProcessSlider;
    kv_plexa_function_t fptrDpProcessZedoMatrix;
    kv_plexa_function_t fptrDpProcessZedoTouchpad;
    kv_plexa_function_t fptrDpProcessProximity;
    kv_plexa_function_t fptrDpProcessMiboTouchpad;
    kv_plexa_function_t fptrDpAdvancedCentroidTouchpad;
    kv_plexa_function_t fptrZEDOCalibrateWidget;
    kv_plexa_function_t fptrCalibrateAllZedoWidgets;
    kv_plexa_function_t fptrCalibrateAllMiboWidgets;
    kv_plexa_function_t fptrRunNoiseEnvelopeLib;
    kv_plexa_function_t fptrDpUpdateThresholds;
    kv_plexa_function_t fptrInitializeNoiseEnvelopeLib;
    kv_plexa_function_t fptrSsAutoTune;
} kv_stc_plexa_fptr_config_t;

/* These functions take and return nothing so that their addresses fit kv_plexa_function_t without
   a cast; a changed signature would no longer match the table's members. */
void Kv_Plexa_ZEDOSetupWidget(void);
void Kv_Plexa_ZEDOScan(void);
void Kv_Plexa_DpProcessZedoWidgetRawCounts(void);
void Kv_Plexa_DpProcessZedoWidgetStatus(void);
void Kv_Plexa_ZEDODisableMode(void);
void Kv_Plexa_ZEDOInitialize(void);
void Kv_Plexa_ZEDOScanISR(void);
void Kv_Plexa_MIBOSetupWidget(void);
void Kv_Plexa_MIBOScan(void);
void Kv_Plexa_DpProcessMiboWidgetRawCounts(void);
void Kv_Plexa_DpProcessMiboWidgetStatus(void);
void Kv_Plexa_MIBOInitialize(void);
void Kv_Plexa_MIBODisableMode(void);
void Kv_Plexa_MIBOScanISR(void);
/* The functions ending in _Lib have an underscore that their table members lack, so one name
   cannot be formed from the other by adding a prefix alone. */
void Kv_Plexa_AdaptiveFilterInitialize_Lib(void);
void Kv_Plexa_AdaptiveFilterRun_Lib(void);
void Kv_Plexa_BallisticMultiplier_Lib(void);
void Kv_Plexa_InitializeAllFilters(void);
void Kv_Plexa_FtRunEnabledFiltersInternal(void);
void Kv_Plexa_ProcessPositionFilters(void);
void Kv_Plexa_RunPositionFilters(void);
void Kv_Plexa_InitPositionFilters(void);
void Kv_Plexa_DpProcessButton(void);
void Kv_Plexa_DpProcessSlider(void);
void Kv_Plexa_DpProcessZedoMatrix(void);
void Kv_Plexa_DpProcessZedoTouchpad(void);
void Kv_Plexa_DpProcessProximity(void);
void Kv_Plexa_DpProcessMiboTouchpad(void);
void Kv_Plexa_DpAdvancedCentroidTouchpad(void);
void Kv_Plexa_ZEDOCalibrateWidget(void);
void Kv_Plexa_CalibrateAllZedoWidgets(void);
void Kv_Plexa_CalibrateAllMiboWidgets(void);
void Kv_Plexa_RunNoiseEnvelope_Lib(void);
void Kv_Plexa_DpUpdateThresholds(void);
void Kv_Plexa_InitializeNoiseEnvelope_Lib(void);
void Kv_Plexa_SsAutoTune(void);

typedef struct
{
    const kv_stc_plexa_common_config_t *ptrCommonConfig;
    kv_stc_plexa_common_context_t *ptrCommonContext;
    kv_stc_plexa_internal_context_t *ptrInternalContext;
    const kv_stc_plexa_widget_config_t *ptrWdConfig;
    kv_stc_plexa_widget_context_t *ptrWdContext;
    const kv_stc_plexa_pin_config_t *ptrPinConfig;
    const kv_stc_plexa_pin_config_t *ptrShieldPinConfig;
    kv_stc_active_scan_sns_t *ptrActiveScanSns;
    /* An untyped pointer accepts the address of a kv_stc_plexa_fptr_config_t without a cast, but
       also that of any other object. Code that calls through the table has to convert it back to
       the right type first. */
    const void *ptrFptrConfig;
} kv_stc_plexa_context_t;

/* The middleware's run-time interface as the board program uses it. */
#define KV_PLEXA_SUCCESS (0u)

/* Starting, scanning and processing take a writable context, while the two queries below take a
   const one. The context itself therefore cannot be defined as const, although several of its
   members point to constant tables. */
uint32_t Kv_Plexa_Start(kv_stc_plexa_context_t *context);
uint32_t Kv_Plexa_ScanAllWidgets(kv_stc_plexa_context_t *context);
uint32_t Kv_Plexa_IsBusy(const kv_stc_plexa_context_t *context);
uint32_t Kv_Plexa_ProcessAllWidgets(kv_stc_plexa_context_t *context);
uint32_t Kv_Plexa_IsAnyWidgetActive(const kv_stc_plexa_context_t *context);

#if defined(__cplusplus)
}
#endif

#endif
