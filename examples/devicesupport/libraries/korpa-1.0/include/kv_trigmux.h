/* Trigger multiplexer driver of the TVK5 family (example library): the trigger lines of the family's multiplexer
 * groups and the calls that connect them, as the generated routing code uses them. */
#ifndef KV_TRIGMUX_H
#define KV_TRIGMUX_H

#include "kv_device_headers.h"

typedef enum
{
    TRIGGER_TYPE_LEVEL = 0,
    TRIGGER_TYPE_EDGE = 1
} kv_trigger_type_t;

typedef uint32_t kv_trigger_line_t;

/* Trigger lines: the group number above bit 8, the line below; output lines have bit 7 set. */
#define TRIG0_IN_TCPWM0_OVF ((kv_trigger_line_t) 0x000U)
#define TRIG0_IN_ZEDO_DONE ((kv_trigger_line_t) 0x001U)
#define TRIG0_IN_CLOCK3 ((kv_trigger_line_t) 0x002U)
#define TRIG0_IN_CLOCK3_ALT ((kv_trigger_line_t) 0x003U)
#define TRIG0_OUT_TCPWM0_START ((kv_trigger_line_t) 0x080U)
#define TRIG0_OUT_ONE2ONE ((kv_trigger_line_t) 0x081U)
#define TRIG1_IN_MUX ((kv_trigger_line_t) 0x100U)
#define TRIG1_OUT_ZEDO_START ((kv_trigger_line_t) 0x180U)
#define TRIG2_IN_TCPWM0_OVF1 ((kv_trigger_line_t) 0x200U)
#define TRIG2_OUT_TCPWM0_START1 ((kv_trigger_line_t) 0x280U)

/* Connects a trigger input line to an output line of a multiplexer group; 0 on success. */
int Kv_TrigMux_Connect(kv_trigger_line_t inTrig, kv_trigger_line_t outTrig, bool invert, kv_trigger_type_t trigType);

/* Selects the output line of a one-to-one group; 0 on success. */
int Kv_TrigMux_Select(kv_trigger_line_t outTrig, bool invert, kv_trigger_type_t trigType);

#endif /* KV_TRIGMUX_H */
