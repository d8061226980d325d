/*
 * Presents the application as a location: its display name is the text, its path is empty and a
 * clone is new.
 */
#include "base/KvApplicationLocation.h"

#include <QGuiApplication>

namespace orvia::config_toolkit {

QString KvApplicationLocation::displayText() const
{
    return QGuiApplication::applicationDisplayName();
}

QStringList KvApplicationLocation::path() const
{
    return {};
}

KvLocation *KvApplicationLocation::clone() const
{
    return new KvApplicationLocation;
}

} // namespace orvia::config_toolkit
