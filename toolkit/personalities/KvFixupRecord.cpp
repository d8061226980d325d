/*
 * Builds fix-up records and translates their numbers into the service's numbering. The three make
 * functions share one helper that stores the device and location entries, then add the entries and
 * description of their own action. The action and key numbers in a record are the local ones, so
 * they have to pass through serviceAction and serviceDataKey before they are used as service
 * numbers.
 */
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
    // With at least 8 buckets and a load factor of 1, eight entries fit without a rehash; the
    // largest record built here, a parameter value, has six.
    data.max_load_factor(1.0f);
}

int KvFixupRecord::serviceAction(int action)
{
    // The service's enumeration adds REMOVE_HW_REFERENCE 3, which other parts of the system create.
    return action == ENABLE_BLOCK || action == DISABLE_BLOCK || action == 3 ? action : PARAMETER_VALUE;
}

// Most keys differ between the two numberings: local DEVICE_ID 0 becomes 10, while LOCATION 1
// becomes 0. A key missing from the table, such as 42, also gives 0, so the result alone does not
// tell an unknown key from LOCATION.
int KvFixupRecord::serviceDataKey(int key)
{
    static const std::unordered_map<int, int> serviceKeys = {
        { DEVICE_ID, 10 },    { LOCATION, 0 },           { LOCATION_DISPLAY_NAME, 1 }, { PARAM_ID, 2 },
        { PARAM_VALUE, 3 },   { PARAM_DISPLAY_NAME, 4 }, { TEMPLATE_ID, 5 },           { KIT_ID, 7 },
        { PERFORM_MERGE, 8 }, { HW_REFERENCE_TYPE, 9 },
    };
    const auto found = serviceKeys.find(key);
    return found == serviceKeys.end() ? 0 : found->second;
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
    // The name is filled in after the lookup, because the translation is found by the literal text
    // "Disable %1".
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
