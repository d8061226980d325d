#include "toolkit/personalities/KvFixupRecord.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::personalities {

namespace {

// A fix-up of the action about the location of the device.
KvFixupRecord locatedFixup(int action, const QString &deviceId, const QString &location,
                           const QString &locationDisplayName)
{
    KvFixupRecord fixup(action);
    fixup.data.emplace(KvFixupRecord::DEVICE_ID, deviceId);
    fixup.data.emplace(KvFixupRecord::LOCATION, location);
    fixup.data.emplace(KvFixupRecord::LOCATION_DISPLAY_NAME, locationDisplayName);
    return fixup;
}

} // namespace

KvFixupRecord::KvFixupRecord()
    : KvFixupRecord(ENABLE_BLOCK)
{
}

KvFixupRecord::KvFixupRecord(int action)
    : action(action)
    , data(8)
{
    data.max_load_factor(1.0f);
}

KvFixupRecord makeEnableBlockFixup(const QString &deviceId, const QString &location, const QString &locationDisplayName,
                                   const QString &templateId, const QString &description)
{
    KvFixupRecord fixup = locatedFixup(KvFixupRecord::ENABLE_BLOCK, deviceId, location, locationDisplayName);
    fixup.data.emplace(KvFixupRecord::TEMPLATE_ID, templateId);
    fixup.description = description;
    return fixup;
}

KvFixupRecord makeDisableBlockFixup(const QString &deviceId, const QString &location,
                                    const QString &locationDisplayName, const QString &name)
{
    KvFixupRecord fixup = locatedFixup(KvFixupRecord::DISABLE_BLOCK, deviceId, location, locationDisplayName);
    fixup.description
        = QCoreApplication::translate("orvia::config_toolkit::personalities::KvFixupRecord", "Disable %1").arg(name);
    return fixup;
}

KvFixupRecord makeParameterValueFixup(const QString &deviceId, const QString &location,
                                      const QString &locationDisplayName, const QString &paramId,
                                      const QString &paramValue, const QString &paramDisplayName,
                                      const QString &description)
{
    KvFixupRecord fixup = locatedFixup(KvFixupRecord::PARAMETER_VALUE, deviceId, location, locationDisplayName);
    fixup.data.emplace(KvFixupRecord::PARAM_ID, paramId);
    fixup.data.emplace(KvFixupRecord::PARAM_VALUE, paramValue);
    fixup.data.emplace(KvFixupRecord::PARAM_DISPLAY_NAME, paramDisplayName);
    fixup.description = description;
    return fixup;
}

} // namespace orvia::config_toolkit::personalities
