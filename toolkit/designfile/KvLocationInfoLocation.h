#pragma once

#include "base/KvLocation.h"

#include <QString>
#include <QStringList>

namespace orvia::config_toolkit {

// The owner of a design notice: a device, a hardware location in it, the personality template there and one of its
// parameters, each possibly empty, with the text shown for the owner.
class KvLocationInfoLocation : public KvLocation
{
public:
    KvLocationInfoLocation(QString deviceId, QString locationId, QString templateId, QString paramId,
                           QString displayText);

    QString displayText() const override;
    // Always four entries: device, location, template and parameter, empty ones included.
    QStringList path() const override;
    KvLocation *clone() const override;

    const QString &deviceId() const { return m_deviceId; }
    const QString &locationId() const { return m_locationId; }
    const QString &templateId() const { return m_templateId; }
    const QString &paramId() const { return m_paramId; }

private:
    QString m_deviceId;
    QString m_locationId;
    QString m_templateId;
    QString m_paramId;
    QString m_displayText;
};

} // namespace orvia::config_toolkit
