#include "plexa/design/KvDesignManager.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvPinModel.h"

namespace orvia::plexa {

KvDesignManager::KvDesignManager(KvConfiguration *configuration, QObject *parent)
    : QObject(parent)
    , m_configuration(configuration)
{
}

void KvDesignManager::applyDesignData(quint32 peripheralClock, const QStringList &storedLocations,
                                      const QVector<KvPinLocation> &availablePins)
{
    m_configuration->setPeripheralClock(peripheralClock);
    KvPinModel &pins = *m_configuration->pinModel();
    for (int row = 0; row < storedLocations.size() && row < pins.rowCount(); ++row)
        pins.setRowLocation(row, storedLocations.at(row));
    pins.assignLocations(availablePins);
    emit m_configuration->designLoaded();
}

QVector<KvPinRow> KvDesignManager::pinRows() const
{
    const KvPinModel &pins = *m_configuration->pinModel();
    QVector<KvPinRow> rows;
    rows.reserve(pins.rowCount());
    for (int row = 0; row < pins.rowCount(); ++row)
        rows.append(pins.row(row));
    return rows;
}

} // namespace orvia::plexa
