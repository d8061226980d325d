/* Stand-in for the device headers of the peripheral driver library: just enough for the generated
 * configuration sources to be checked by a C compiler. */
#ifndef KV_DEVICE_HEADERS_H
#define KV_DEVICE_HEADERS_H

#include <stdbool.h>
#include <stdint.h>

/* Registers are plain 32-bit locations; the generated code writes them through their names. */
extern volatile uint32_t KV_REGISTER_FILE[256];

#define HSIOM_PRT0_PORT_SEL (KV_REGISTER_FILE[0])
#define HSIOM_PRT1_PORT_SEL (KV_REGISTER_FILE[1])
#define AMUX_SPLIT_CTL0 (KV_REGISTER_FILE[2])
#define AMUX_SPLIT_CTL1 (KV_REGISTER_FILE[3])
#define ZEDO_SW_SEL (KV_REGISTER_FILE[4])
#define ROUTE_ENABLE0 (KV_REGISTER_FILE[5])
#define ROUTE_ENABLE1 (KV_REGISTER_FILE[6])
#define HSIOM_AMUXA_CTL (KV_REGISTER_FILE[7])
#define HSIOM_AMUXB_CTL (KV_REGISTER_FILE[8])
#define HSIOM_AMUX_SPLIT_CTL0 (KV_REGISTER_FILE[9])
#define ZEDO_SW_SHIELD (KV_REGISTER_FILE[10])
#define ZEDO_SENSE_SEL0 (KV_REGISTER_FILE[11])
#define ZEDO_SENSE_SEL1 (KV_REGISTER_FILE[12])
#define IOSS_ROUTE_CTL (KV_REGISTER_FILE[13])

#endif /* KV_DEVICE_HEADERS_H */
