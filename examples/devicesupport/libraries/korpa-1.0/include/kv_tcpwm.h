/* Timer/counter driver of the TVK5 family (example library): the configuration record of a counter and the call
 * that starts one, as the counter personality's generated code uses them. */
#ifndef KV_TCPWM_H
#define KV_TCPWM_H

#include "kv_device_headers.h"

typedef struct
{
    uint32_t period;
    uint32_t compare0;
    uint32_t compare1;
    uint32_t runMode;
} kv_tcpwm_config_t;

/* Counter run modes, named after the counter personality's run mode values. */
#define KV_TCPWM_RUN_continuous (0UL)
#define KV_TCPWM_RUN_oneshot (1UL)
#define KV_TCPWM_RUN_reload0 (2UL)
#define KV_TCPWM_RUN_reload1 (3UL)

void kv_tcpwm_start(const kv_tcpwm_config_t *config);

#endif /* KV_TCPWM_H */
