/* Stand-in for the timer/counter driver of the peripheral driver library. */
#ifndef KV_TCPWM_H
#define KV_TCPWM_H

#include <stdint.h>

typedef struct
{
    uint32_t period;
    uint32_t compare0;
    uint32_t compare1;
    uint32_t runMode;
} kv_tcpwm_config_t;

void kv_tcpwm_start(const kv_tcpwm_config_t *config);

#endif /* KV_TCPWM_H */
