/* Start-up of the example board's Cortex-M0+ part: the vector table that the core reads at reset and the reset
 * handler that lays out memory (the initialised data copied from flash, the zero-initialised data cleared), runs the
 * part's system set-up (system_tvk52a.c) and calls the board program. The symbols come from the part's linker
 * script, tvk52a.ld. */
#include "system_tvk52a.h"

#include <stdint.h>

extern uint32_t __data_load__;
extern uint32_t __data_start__;
extern uint32_t __data_end__;
extern uint32_t __bss_start__;
extern uint32_t __bss_end__;
extern uint32_t __stack_top__;

int main(void);
void Reset_Handler(void);
void Default_Handler(void);

void Default_Handler(void)
{
    for (;;) {
    }
}

void Reset_Handler(void)
{
    const uint32_t *from = &__data_load__;
    uint32_t *to = &__data_start__;
    while (to < &__data_end__)
        *to++ = *from++;
    for (to = &__bss_start__; to < &__bss_end__; ++to)
        *to = 0u;
    SystemInit();
    (void) main();
    for (;;) {
    }
}

/* The core's fifteen exception vectors after the initial stack pointer, then the part's interrupts. */
#define KV_CORE_VECTORS 15
#define KV_PART_INTERRUPTS 32

typedef void (*kv_vector_t)(void);

typedef struct
{
    uint32_t *stackTop;
    kv_vector_t vectors[KV_CORE_VECTORS + KV_PART_INTERRUPTS];
} kv_vector_table_t;

__attribute__((section(".vectors"), used)) static const kv_vector_table_t kv_vectorTable = {
    &__stack_top__,
    {
        Reset_Handler,   /* Reset */
        Default_Handler, /* NMI */
        Default_Handler, /* HardFault */
        0, 0, 0, 0, 0, 0, 0,
        Default_Handler, /* SVCall */
        0, 0,
        Default_Handler, /* PendSV */
        Default_Handler, /* SysTick */
        Default_Handler, Default_Handler, Default_Handler, Default_Handler, Default_Handler, Default_Handler,
        Default_Handler, Default_Handler, Default_Handler, Default_Handler, Default_Handler, Default_Handler,
        Default_Handler, Default_Handler, Default_Handler, Default_Handler, Default_Handler, Default_Handler,
        Default_Handler, Default_Handler, Default_Handler, Default_Handler, Default_Handler, Default_Handler,
        Default_Handler, Default_Handler, Default_Handler, Default_Handler, Default_Handler, Default_Handler,
        Default_Handler, Default_Handler,
    },
};
