/* An obsolete generated header that still carries its configuration. */
#if !defined(KVCFG_PLEXA_H)
#define KVCFG_PLEXA_H
/*
PLEXA_CONFIG_START
<?xml version="1.0"?>
<KvPlexaConfiguration app="Plexa" major="2" minor="0">
    <ZedoProperties>
        <Property id="ZEDO_AUTOTUNE" value="DISABLE"/>
    </ZedoProperties>
    <Widgets>
        <Widget id="OldPad" type="ZEDO_TOUCHPAD">
            <WidgetProperties>
                <Property id="NOISE_TH" value="55"/>
            </WidgetProperties>
        </Widget>
    </Widgets>
</KvPlexaConfiguration>
PLEXA_CONFIG_END
*/
#endif
