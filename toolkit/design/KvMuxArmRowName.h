#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"

#include <QCoreApplication>
#include <QString>

#include <set>

namespace orvia::config_toolkit::personalities {
class KvPersonality;
}

namespace orvia::config_toolkit::validation {

// How the notices about a mux's arms name what an arm carries: the row the user knows it by, and its pin. A
// personality whose arms are rows of a table (a touch block's sensors) keeps each row's name in the parameter
// "SensorName" followed by the arm's index, whichever of its muxes the arm belongs to, and counts its rows in
// "SensorCount": the names of rows removed from the end of the table stay stored beyond the count.
class KvMuxArmRowName
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::validation::KvMuxArmRowName)

public:
    // Whether the personality stores names for its rows.
    static bool namesRows(const personalities::KvPersonality &personality);
    // The row's stored name when the personality has one for the arm's index; else the arm's own name in the mux;
    // else "arm" and its index.
    static QString rowName(const personalities::KvPersonality &personality, const QString &muxId, int arm);
    // The arm's own name in the mux; else "arm" and its index.
    static QString armName(const personalities::KvPersonality &personality, const QString &muxId, int arm);
    // Whether an arm of the mux is the row of that name.
    static bool isRow(const personalities::KvPersonality &personality, const QString &muxId, const QString &row);
    // The names of the mux's arms that are rows of the personality now (see isCountedRow).
    static std::set<QString> rowNames(const personalities::KvPersonality &personality, const QString &muxId);
    // Whether the arm's index is one of the personality's rows now: below the count where it counts its rows, any
    // where it does not.
    static bool isCountedRow(const personalities::KvPersonality &personality, int arm);
    // The pin or pins of an arm, as the design names them.
    static QString pinName(const std::set<fitter::fitlib::KvFitChipLocation> &ports);
};

} // namespace orvia::config_toolkit::validation
