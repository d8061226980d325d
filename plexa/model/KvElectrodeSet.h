#pragma once

#include "plexa/model/KvElectrode.h"
#include "plexa/model/KvEnum.h"
#include "plexa/model/KvObjectSet.h"

namespace orvia::plexa {

class KvWidget;

// The electrodes of one widget, every column before every row.
class KvElectrodeSet : public common::KvObjectSet<KvElectrode>
{
    Q_OBJECT

public:
    explicit KvElectrodeSet(KvWidget *widget);
    ~KvElectrodeSet() override;

    KvWidget *widget() const { return m_widget; }
    int countOfKind(KvEnum::ElectrodeKind kind) const;
    // Creates an electrode: a column goes behind the last column, any other kind at the end. Throws when the
    // widget's sensing mode refuses the kind.
    KvElectrode *addElectrode(KvEnum::ElectrodeKind kind, const QString &name);
    // Deletes the last electrode of the kind, if any.
    void removeLastOfKind(KvEnum::ElectrodeKind kind);
    // Adds electrodes of the kind with their default names, numbered on from the current count, or removes
    // the last ones, until the kind has the count. The sensors are left to the caller to rebuild.
    void resize(KvEnum::ElectrodeKind kind, int count);
    // The default name of the electrode of the kind with the index: Sns0, Rx0/Col0, Tx0/Row0, or "Tx" alone
    // for the one row of a Mibo button.
    QString electrodeName(KvEnum::ElectrodeKind kind, int index) const;

private:
    KvWidget *m_widget;
};

} // namespace orvia::plexa
