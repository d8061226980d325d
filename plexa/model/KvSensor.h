#pragma once

#include "plexa/model/KvSensorProperties.h"

#include <QObject>

namespace orvia::plexa {

class KvWidget;

// One measured channel of a widget, derived from its electrodes; rebuilt whenever the electrodes change.
class KvSensor : public QObject
{
    Q_OBJECT

public:
    KvSensor(KvWidget *widget, const QString &name, QObject *parent = nullptr);

    KvWidget *widget() const { return m_widget; }
    const QString &name() const { return m_name; }
    KvSensorProperties &properties() { return m_properties; }
    const KvSensorProperties &properties() const { return m_properties; }
    // The widget's name and the sensor's, joined by "_".
    QString fullName() const;

private:
    KvWidget *m_widget;
    QString m_name;
    KvSensorProperties m_properties;
};

} // namespace orvia::plexa
