/*******************************************************************************
* File Name: kvcfg_routing.h
*
* Description:
* Analog and digital routing
* This file was automatically generated and should not be modified.
* Plexa Configurator: 2.0.0.1483
*
********************************************************************************
* Copyright 2017-2019, Varnel Semiconductor Corporation. All rights reserved.
*
* This file and the software it configures are the property of Varnel
* Semiconductor Corporation and are protected by copyright law and
* international treaty provisions. Varnel grants the holder of a licence to
* its device support library the right to use, copy and compile this file
* solely for use with Varnel devices, and to distribute it in compiled form
* as part of a product built on such devices.
*
* This file is provided "as is", without warranty of any kind, express or
* implied. In no event shall Varnel be liable for any damages arising from
* its use. Varnel may change the software this file configures at any time
* without notice. Any use not expressly granted above is prohibited.
*
********************************************************************************/

#if !defined(KVCFG_ROUTING_H)
#define KVCFG_ROUTING_H

#if defined(__cplusplus)
extern "C" {
#endif

#include "kvcfg_notices.h"
void init_kvcfg_routing(void);
#define init_kvcfg_connectivity() init_kvcfg_routing()
#define ioss_0_port_0_pin_2_HSIOM AMUX_A_0
#define ioss_0_port_1_pin_5_HSIOM AMUX_A_0

#define ZEDO_CH0_SENSE_INPUT ZEDO_SENSE_SEL_AMUXA
#define ZEDO_CH0_SENSE_INPUT ZEDO_SENSE_SEL_AMUXA

#if defined(__cplusplus)
}
#endif


#endif /* KVCFG_ROUTING_H */
