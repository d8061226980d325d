/* Stand-in for the device headers of the touch middleware's target: only what the generated Plexa sources
 * name. Written for the compile tests of the generator, not taken from any device package. */
#ifndef KV_DEVICE_HEADERS_H
#define KV_DEVICE_HEADERS_H

#include <stdint.h>

#define __CORTEX_M (4u)

typedef struct
{
    volatile uint32_t OUT;
    volatile uint32_t IN;
} GPIO_PRT_Type;

typedef struct
{
    volatile uint32_t CONFIG;
    volatile uint32_t STATUS;
} ZEDO_Type;

#define ZEDO0 ((ZEDO_Type *) 0x40360000u)

#endif
