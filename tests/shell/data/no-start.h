/*
<Configuration app="Plexa" major="2" minor="0"/>
PLEXA_CONFIG_END
*/
