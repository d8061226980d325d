#include "shell/KvSettingsStore.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace orvia::config_toolkit {

std::unique_ptr<QSettings> openSettingsStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QCoreApplication::organizationName(),
                                       QGuiApplication::applicationDisplayName());
}

} // namespace orvia::config_toolkit
