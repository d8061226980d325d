/* The example board's program: it brings up the hardware configuration that the design generated (pins, routing,
 * clocks and blocks through init_kvcfg_all) and then runs the touch middleware on the configuration that the Plexa
 * Configurator generated. A minimal loop, enough to show that both generated file sets build together. */
#include "kvcfg.h"
#include "kvcfg_plexa.h"

int main(void)
{
    init_kvcfg_all();

    if (Kv_Plexa_Start(&kv_plexa_context) != KV_PLEXA_SUCCESS) {
        for (;;) {
        }
    }

    for (;;) {
        if (Kv_Plexa_IsBusy(&kv_plexa_context) == 0u) {
            (void) Kv_Plexa_ProcessAllWidgets(&kv_plexa_context);
            (void) Kv_Plexa_ScanAllWidgets(&kv_plexa_context);
        }
    }
}
