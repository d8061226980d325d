/* Memory of the example part TVK52A-32QFN (a Cortex-M0+): 32 KiB of flash at address 0 and 4 KiB of SRAM. An example
 * written for the example library's parts; the sizes are plausible, not those of any real chip. */
MEMORY
{
    FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 32K
    RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 4K
}

ENTRY(Reset_Handler)

SECTIONS
{
    .text :
    {
        KEEP(*(.vectors))
        *(.text*)
        *(.rodata*)
        . = ALIGN(4);
    } > FLASH

    /* The C library's unwinding tables, kept apart as the tools expect. */
    .ARM.exidx :
    {
        *(.ARM.exidx*)
    } > FLASH

    .data :
    {
        . = ALIGN(4);
        __data_start__ = .;
        *(.data*)
        . = ALIGN(4);
        __data_end__ = .;
    } > RAM AT > FLASH
    __data_load__ = LOADADDR(.data);

    .bss (NOLOAD) :
    {
        . = ALIGN(4);
        __bss_start__ = .;
        *(.bss*)
        *(COMMON)
        . = ALIGN(4);
        __bss_end__ = .;
    } > RAM

    /* The C library's heap (malloc, and printf of newlib-nano) starts after the data and grows towards the stack. */
    PROVIDE(end = __bss_end__);
    PROVIDE(_end = __bss_end__);

    __stack_top__ = ORIGIN(RAM) + LENGTH(RAM);
}
