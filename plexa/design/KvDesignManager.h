#pragma once

#include "plexa/model/KvPinLocation.h"
#include "plexa/model/KvPinRow.h"

#include <QObject>
#include <QStringList>
#include <QVector>

namespace orvia::plexa {

class KvConfiguration;

// The tool's side of a design: it applies the data of the design's Zedo personality to the configuration (the
// peripheral clock, the stored pin of each pin-table row by position, the pins the design offers) and reads the
// pin rows back for a design save.
class KvDesignManager : public QObject
{
    Q_OBJECT

public:
    KvDesignManager(KvConfiguration *configuration, QObject *parent = nullptr);

    KvConfiguration *configuration() const { return m_configuration; }

    // Applies one design's data, then announces it with the configuration's designLoaded. Stored locations are
    // given in pin-table row order; invalid available pins are ignored.
    void applyDesignData(quint32 peripheralClock, const QStringList &storedLocations,
                         const QVector<KvPinLocation> &availablePins);
    // Every pin-table row in order: what a design save writes back (name, kind, location text).
    QVector<KvPinRow> pinRows() const;

private:
    KvConfiguration *m_configuration;
};

} // namespace orvia::plexa
