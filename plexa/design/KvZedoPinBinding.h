#pragma once

#include "plexa/model/KvPinLocation.h"
#include "toolkit/ipc/KvConfiguratorBackend_types.h"

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvia::plexa {

class KvConfiguration;
class KvPinModel;

// The parameters of the design's Zedo personality as the tool sees them: "SensorCount" rows whose pins are the
// values of the mux parameters "sense#MUX#0" onwards, the pins the block reaches (the choices of the first mux
// parameter), the peripheral clock, and "numChannels" mux values behind the rows that the tool keeps unchanged.
// Where the personality has a shield mux, a shield row's pin is the arm of that mux at the row's index instead, so
// that the shield reaches the shield driver and never the sense input.
// Reading applies them to the configuration's pin model; writing puts the pin rows back, parameter by parameter,
// touching only values that differ from the ones last read or written.
// Each row's "SensorName" is stored beside its pin: where the configuration's rows no longer lie at the indices the
// design stored them at (rows added, removed or reordered since the design was saved), a stored pin goes to the row
// of its stored name. A row whose name the design does not hold takes the pin at its own index only when the name
// stored there is no row's (a rename) and the row stored there was of the row's own kind (electrode, shield or
// capacitor, as its stored name tells); otherwise it gets none, so that a pin never goes to a row of another kind
// (an electrode's pad driven as a shield). Where the names agree or are absent (designs saved without them), the
// index alone decides.
class KvZedoPinBinding
{
public:
    // Writes one parameter into the design; false when the design refused the value.
    using ParamWriter = std::function<bool(const std::string &id, const std::string &value)>;
    // The values of the personality's parameters as the design holds them now, by id.
    using ParamReader = std::function<std::map<std::string, std::string>()>;

    static const std::string muxPrefix;
    // The shield mux: row n of kind shield has its pin in "shield#MUX#" followed by n.
    static const std::string shieldMuxPrefix;
    static std::string shieldMuxId(int index);
    static std::string muxId(int index);
    static std::string sensorNameId(int index);

    // Forgets everything read or written: the state of a binding that never saw a personality.
    void reset();
    // Reads the parameters in the personality's order into the configuration and its pin model and announces the
    // design's data with the configuration's designLoaded. A parameter whose value cannot be read is skipped.
    void read(const std::vector<config::ipc::KvParam> &params, KvConfiguration &configuration);
    // Writes the pin model's rows into the design: every old pin cleared that does not end up with its current
    // value, the counts, each row's pin and name, then the kept channel values behind the rows. Writes nothing
    // when the rows do not fit the personality. Stops at the first value the design refuses, writes the values
    // written before it back to what they were, newest first, and returns false: the design is never left half
    // written. A pin written onto an arm may take it from an arm of another of the block's muxes that was not
    // written (the shield set onto a sensor's pin); where the design's values can be read, every arm whose value
    // the design changed so is put back too, so that the design holds what it held before the write. So is each
    // pin that an arm held before the write by taking it from the arm of a row that keeps it (the shield set onto a
    // sensor's pin in an earlier step): a write onto the row's arm ends that take, and with it the design's warning
    // of the two rows on one pin, so the pin is taken from the row's arm again.
    bool write(const KvPinModel &pins, const ParamWriter &writer, const ParamReader &reader = {});
    // Whether the personality last read has room for that many rows.
    bool fitsRows(int rows) const { return m_rowLimit < 0 || rows <= m_rowLimit; }
    // The most rows the personality last read takes: the least of the largest "SensorCount" it allows, its sensor
    // names and its mux parameters less those the kept channel values need; -1 when it says nothing about it.
    int rowLimit() const { return m_rowLimit; }

    int sensorCount() const { return m_sensorCount; }
    const QVector<KvPinLocation> &locations() const { return m_locations; }
    int channelCount() const { return m_channelCount; }
    const QStringList &channelValues() const { return m_channelValues; }
    // The parameter values as last read or written: what a write compares against.
    const std::map<std::string, std::string> &paramValues() const { return m_paramValues; }

private:
    void readParam(const config::ipc::KvParam &param, KvConfiguration &configuration);
    void readMuxParam(const config::ipc::KvParam &param, long long index);
    void readShieldMuxParam(const config::ipc::KvParam &param, long long index);
    void keepChannelCount(int muxParamCount);
    // The sensor names the design stores, by index, as last read or written; empty names are left out.
    QHash<int, QString> storedNames() const;
    // The first index at which each of the names is stored.
    static QHash<QString, int> indicesOfNames(const QHash<int, QString> &names);
    // The row that takes the pin stored at each index, by the stored names; indices that no row takes are absent.
    QHash<int, int> rowsOfStoredIndices(const KvPinModel &pins) const;
    // Records the stored pins with the rows that take them, as pending pins of the pin model.
    void assignStoredPins(KvPinModel &pins);
    void applyPinPathRows(KvPinModel &pins);
    // Notes the pins the rows keep where the design stores none for them (see m_keptPins).
    void noteKeptPins(const KvPinModel &pins);
    // The values a write changed, each with the value it had before, in the order written.
    using WriteJournal = std::vector<std::pair<std::string, std::string>>;
    bool writeRows(const KvPinModel &pins, const ParamWriter &writer, WriteJournal &journal);
    bool writeParam(const std::string &id, const std::string &value, const ParamWriter &writer, WriteJournal &journal);
    // Writes back the arms whose values the design no longer holds as it did: each mux parameter's value as before.
    void putArmsBack(const std::map<std::string, std::string> &before, const std::map<std::string, std::string> &now,
                     const ParamWriter &writer);
    // Makes the design take each kept pin again from its row's arm for the arm that held it before the write:
    // the pin is written onto the row's arm once more, then onto the arm that held it.
    void putTakesBack(const std::map<std::string, std::string> &before, const ParamWriter &writer);
    void noteRowLimit(const config::ipc::KvParam &param);
    const std::string &cachedValue(const std::string &id);

    int m_sensorCount = 0;
    QVector<KvPinLocation> m_locations;
    int m_channelCount = 0;
    QStringList m_channelValues;
    std::map<std::string, std::string> m_paramValues;
    // The pins that rows keep while the design, as last read, leaves their arms empty, by the arm's parameter id:
    // another arm of the block took each from the row's arm, and the next write gives it back.
    std::map<std::string, std::string> m_keptPins;
    // The stored pin of each index as read, then of each row that takes it, until the offered pins are known.
    QVector<QPair<int, QString>> m_rowValues;
    int m_rowLimit = -1;
    // What the personality said about its room while it was read; -1 for what it did not say.
    int m_sensorCountMaximum = -1;
    int m_sensorNameCount = 0;
    // Whether the personality has a shield mux of its own; without one, shield rows stay arms of the sense mux.
    bool m_hasShieldMux = false;
};

} // namespace orvia::plexa
