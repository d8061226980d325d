/*******************************************************************************
* File Name: kvcfg_timers.h
*
* Description:
* Block configuration.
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

#if !defined(KVCFG_TIMERS_H)
#define KVCFG_TIMERS_H

#define KVPDL_REQUIRED_MAJOR 1
#define KVPDL_REQUIRED_MINOR 2
#include "kvcfg_notices.h"
#if defined(__cplusplus)
extern "C" {
#endif

#define A_ENABLED 1U
#define my_alias_ENABLED A_ENABLED
#define T1_ENABLED 1U

void start_A(void);
void start_T1(void);

void init_kvcfg_timers(void);

#if defined(__cplusplus)
}
#endif


#endif /* KVCFG_TIMERS_H */
