/* The example part's system file. It owns SystemCoreClock and SystemInit, so that the generated configuration,
 * which keeps the core clock under a name of its own (kv_cpu_clk_hz), links beside it. The part starts on its
 * internal 48 MHz oscillator and needs no set-up before the program runs. */
#include "system_tvk52a.h"

uint32_t SystemCoreClock = 48000000UL;

void SystemInit(void)
{
}
