#pragma once

#include <QString>

#include <unordered_map>

namespace orvia::config_toolkit::personalities {

// A fix-up that a notice offers: what to do and the data it needs, keyed by the numbers below.
struct KvFixupRecord
{
    enum Action : int { ENABLE_BLOCK = 0, DISABLE_BLOCK = 1, PARAMETER_VALUE = 2 };
    enum DataKey : int {
        DEVICE_ID = 0,
        LOCATION = 1,
        LOCATION_DISPLAY_NAME = 2,
        PARAM_ID = 3,
        PARAM_VALUE = 4,
        PARAM_DISPLAY_NAME = 5,
        TEMPLATE_ID = 6,
        KIT_ID = 7,
        PERFORM_MERGE = 8,
        HW_REFERENCE_TYPE = 9,
    };

    KvFixupRecord();
    explicit KvFixupRecord(int action);

    // The numbers the service's fix-up record uses for an action and a data key; an unknown key becomes the
    // service's location key, an unknown action its parameter-value action.
    static int serviceAction(int action);
    static int serviceDataKey(int key);

    int action = ENABLE_BLOCK;
    std::unordered_map<int, QString> data;
    QString description;
};

KvFixupRecord makeEnableBlockFixup(const QString &deviceId, const QString &location, const QString &locationDisplayName,
                                   const QString &templateId, const QString &description);
// Described as "Disable %1" with the name.
KvFixupRecord makeDisableBlockFixup(const QString &deviceId, const QString &location,
                                    const QString &locationDisplayName, const QString &name);
KvFixupRecord makeParameterValueFixup(const QString &deviceId, const QString &location,
                                      const QString &locationDisplayName, const QString &paramId,
                                      const QString &paramValue, const QString &paramDisplayName,
                                      const QString &description);

} // namespace orvia::config_toolkit::personalities
