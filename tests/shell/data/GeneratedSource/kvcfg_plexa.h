/* Plexa configuration: generated header. */
#ifndef KVCFG_PLEXA_H
#define KVCFG_PLEXA_H

/*
PLEXA_CONFIG_START
<?xml version="1.0"?>
<Configuration app="Plexa" major="2" minor="0">
    <Item name="legacy"/>
</Configuration>
PLEXA_CONFIG_END
*/

#endif
