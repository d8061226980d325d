/*******************************************************************************
* File Name: kvcfg_routing.c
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

#include "kvcfg_routing.h"

#include "kv_device_headers.h"

void init_kvcfg_routing(void)
{
	HSIOM_AMUXA_CTL = (1u << 13) |
		(1u << 2);
	ZEDO_SENSE_SEL0 = (ZEDO_SENSE_SEL0 & ~0x1u) | (ZEDO_SENSE_SEL_AMUXA << 0);
	ZEDO_SENSE_SEL0 = (ZEDO_SENSE_SEL0 & ~0x1u) | (ZEDO_SENSE_SEL_AMUXA << 0);
	HSIOM_AMUX_CTL |= HSIOM_AMUX_CTL_ENABLED_Msk;
}
