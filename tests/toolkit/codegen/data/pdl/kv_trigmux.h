/* Stand-in for the trigger multiplexer driver of the peripheral driver library. */
#ifndef KV_TRIGMUX_H
#define KV_TRIGMUX_H

#include "kv_device_headers.h"

typedef enum
{
    TRIGGER_TYPE_LEVEL = 0,
    TRIGGER_TYPE_EDGE = 1
} kv_trigger_type_t;

typedef uint32_t kv_trigger_line_t;

/* Connects a trigger input line to an output line of a multiplexer group. */
int Kv_TrigMux_Connect(kv_trigger_line_t inTrig, kv_trigger_line_t outTrig, bool invert, kv_trigger_type_t trigType);

/* Selects the output line of a one-to-one group. */
int Kv_TrigMux_Select(kv_trigger_line_t outTrig, bool invert, kv_trigger_type_t trigType);

#endif /* KV_TRIGMUX_H */
