/*
 * Carries the ids and the display text of a notice's owner, fixed at construction apart from
 * whole-object assignment.
 */
#include "toolkit/designfile/KvLocationInfoLocation.h"

#include <utility>

namespace orvia::config_toolkit {

KvLocationInfoLocation::KvLocationInfoLocation(QString deviceId, QString locationId, QString templateId,
                                               QString paramId, QString displayText)
    : m_deviceId(std::move(deviceId))
    , m_locationId(std::move(locationId))
    , m_templateId(std::move(templateId))
    , m_paramId(std::move(paramId))
    , m_displayText(std::move(displayText))
{
}

QString KvLocationInfoLocation::displayText() const
{
    return m_displayText;
}

QStringList KvLocationInfoLocation::path() const
{
    // Empty ids keep their place, so the last entry is the parameter even without a template.
    return { m_deviceId, m_locationId, m_templateId, m_paramId };
}

KvLocation *KvLocationInfoLocation::clone() const
{
    // Copies the full object behind the base pointer.
    return new KvLocationInfoLocation(*this);
}

} // namespace orvia::config_toolkit
