/*******************************************************************************
* File Name: kvcfg_tcpwm.c
*
* Description:
* Timer, counter and PWM blocks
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

#include "kvcfg_tcpwm.h"

#ifndef TimerA_CC1
	#define TimerA_CC1 750U
#endif

const kv_tcpwm_config_t TimerA_config = 
{
	.period = TimerA_PERIOD,
	.compare0 = TimerA_CC0,
	.compare1 = TimerA_CC1,
};
static uint32_t TimerA_count = 0;

void TimerA_start(void)
{
	TimerA_count++;
	kv_tcpwm_start(&TimerA_config);
}


void init_kvcfg_tcpwm(void)
{
	TimerA_start();
}
