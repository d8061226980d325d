/*
PLEXA_CONFIG_END
PLEXA_CONFIG_START
<Configuration app="Plexa" major="2" minor="0"/>
*/
