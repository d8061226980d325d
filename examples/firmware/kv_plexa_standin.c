/* The touch middleware's stand-in: every function that kv_plexa.h declares, doing nothing. Linked with the
 * generated sources and the board program, it shows that the generated tables and the program fit the middleware's
 * interface, down to the last symbol they name. */
#include "kv_plexa.h"

/* Gives the linker a body for each middleware name, with no state kept between calls, so the order
   of calls has no effect here. The functions without parameters return at once, while those that
   take a context ignore it and answer with a constant. Those constants steer the loop in main.c:
   start-up succeeds, and the middleware is idle at each poll. */
void Kv_Plexa_ZEDOSetupWidget(void)
{
}

void Kv_Plexa_ZEDOScan(void)
{
}

void Kv_Plexa_DpProcessZedoWidgetRawCounts(void)
{
}

void Kv_Plexa_DpProcessZedoWidgetStatus(void)
{
}

void Kv_Plexa_ZEDODisableMode(void)
{
}

void Kv_Plexa_ZEDOInitialize(void)
{
}

void Kv_Plexa_ZEDOScanISR(void)
{
}

void Kv_Plexa_MIBOSetupWidget(void)
{
}

void Kv_Plexa_MIBOScan(void)
{
}

void Kv_Plexa_DpProcessMiboWidgetRawCounts(void)
{
}

void Kv_Plexa_DpProcessMiboWidgetStatus(void)
{
}

void Kv_Plexa_MIBOInitialize(void)
{
}

void Kv_Plexa_MIBODisableMode(void)
{
}

void Kv_Plexa_MIBOScanISR(void)
{
}

void Kv_Plexa_AdaptiveFilterInitialize_Lib(void)
{
}

void Kv_Plexa_AdaptiveFilterRun_Lib(void)
{
}

void Kv_Plexa_BallisticMultiplier_Lib(void)
{
}

void Kv_Plexa_InitializeAllFilters(void)
{
}

void Kv_Plexa_FtRunEnabledFiltersInternal(void)
{
}

void Kv_Plexa_ProcessPositionFilters(void)
{
}

void Kv_Plexa_RunPositionFilters(void)
{
}

void Kv_Plexa_InitPositionFilters(void)
{
}

void Kv_Plexa_DpProcessButton(void)
{
}

void Kv_Plexa_DpProcessSlider(void)
{
}

void Kv_Plexa_DpProcessZedoMatrix(void)
{
}

void Kv_Plexa_DpProcessZedoTouchpad(void)
{
}

void Kv_Plexa_DpProcessProximity(void)
{
}

void Kv_Plexa_DpProcessMiboTouchpad(void)
{
}

void Kv_Plexa_DpAdvancedCentroidTouchpad(void)
{
}

void Kv_Plexa_ZEDOCalibrateWidget(void)
{
}

void Kv_Plexa_CalibrateAllZedoWidgets(void)
{
}

void Kv_Plexa_CalibrateAllMiboWidgets(void)
{
}

void Kv_Plexa_RunNoiseEnvelope_Lib(void)
{
}

void Kv_Plexa_DpUpdateThresholds(void)
{
}

void Kv_Plexa_InitializeNoiseEnvelope_Lib(void)
{
}

void Kv_Plexa_SsAutoTune(void)
{
}

/* The context is neither read nor written, so its contents stay as the caller left them; the cast
   to void only keeps the unused parameter from raising a warning. */
uint32_t Kv_Plexa_Start(kv_stc_plexa_context_t *context)
{
    (void) context;
    /* main compares this with KV_PLEXA_SUCCESS and halts in an endless loop on any other value,
       before the first scan. */
    return KV_PLEXA_SUCCESS;
}

uint32_t Kv_Plexa_ScanAllWidgets(kv_stc_plexa_context_t *context)
{
    (void) context;
    return KV_PLEXA_SUCCESS;
}

uint32_t Kv_Plexa_IsBusy(const kv_stc_plexa_context_t *context)
{
    (void) context;
    /* Zero means idle to main, so each pass of its loop goes on to process and then scan; a
       constant nonzero value would keep it from ever calling either. */
    return 0u;
}

uint32_t Kv_Plexa_ProcessAllWidgets(kv_stc_plexa_context_t *context)
{
    (void) context;
    return KV_PLEXA_SUCCESS;
}

uint32_t Kv_Plexa_IsAnyWidgetActive(const kv_stc_plexa_context_t *context)
{
    (void) context;
    /* No scan result is kept, so the answer is zero even straight after a scan and a processing
       call. */
    return 0u;
}
