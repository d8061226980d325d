#pragma once

#include "plexa/model/KvElectrodeProperties.h"
#include "plexa/model/KvEnum.h"

#include <QObject>

namespace orvia::plexa {

class KvWidget;

// A conductive pad of a widget with its own parameters and pin: a plain sensing pad, a column or a row.
class KvElectrode : public QObject
{
    Q_OBJECT

public:
    // Throws a runtime error for a kind the widget's sensing mode cannot hold (a Sensor pad of a Mibo widget).
    KvElectrode(KvEnum::ElectrodeKind kind, KvWidget *widget, const QString &name, QObject *parent);

    // The electrode type that a kind takes in a sensing mode; throws for a combination that cannot exist.
    static KvEnum::ElectrodeType typeOf(KvEnum::ElectrodeKind kind, KvEnum::SensingMode mode);

    KvEnum::ElectrodeKind kind() const { return m_kind; }
    KvEnum::ElectrodeType type() const { return m_type; }
    KvWidget *widget() const { return m_widget; }
    const QString &name() const { return m_name; }
    KvElectrodeProperties &properties() { return m_properties; }
    const KvElectrodeProperties &properties() const { return m_properties; }
    // The widget's name and the electrode's, joined by "_": the electrode's name in pin tables and code.
    QString fullName() const;

private:
    KvEnum::ElectrodeKind m_kind;
    KvEnum::ElectrodeType m_type;
    KvWidget *m_widget;
    QString m_name;
    KvElectrodeProperties m_properties;
};

} // namespace orvia::plexa
