/* The system code of the example part TVK52A-32QFN, as a board project keeps it beside the part's start-up: the core
 * clock that the board's own code reads and the system set-up that the reset handler runs before the program. */
#ifndef SYSTEM_TVK52A_H
#define SYSTEM_TVK52A_H

#include <stdint.h>

extern uint32_t SystemCoreClock;

void SystemInit(void);

#endif
