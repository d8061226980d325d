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

    // The values of the block's mux arms (sense and shield) as the design holds them, and the arms whose pin an arm
    // of the other mux took (the shield set onto a sensor's pin), each with that pin: the design leaves such an arm
    // empty, while its row is on the pin beside the row that took it.
    struct Snapshot
    {
        std::map<std::string, std::string> arms;
        std::map<std::string, std::string> takes;
    };
    // One write the design took: each value written, in order, with the value it replaced and the one it got, and
    // the block's arms before and after it.
    struct Step
    {
        struct Write
        {
            std::string id;
            std::string before;
            std::string after;
        };
        std::vector<Write> writes;
        Snapshot before;
        Snapshot after;
    };

    static const std::string muxPrefix;
    // The shield mux: row n of kind shield has its pin in "shield#MUX#" followed by n.
    static const std::string shieldMuxPrefix;
    static std::string shieldMuxId(int index);
    static std::string muxId(int index);
    static std::string sensorNameId(int index);

    // Forgets everything read or written: the state of a binding that never saw a personality.
    void reset();
    // Reads the parameters in the personality's order into the configuration and its pin model and announces the
    // design's data with the configuration's designLoaded. A parameter whose value cannot be read is skipped. The
    // design holds no take then (it has just been opened): each row the design stores shows its arm's pin, and a
    // sensor row whose arm is empty shows none (a shield's arm may hold the pin the row had), as the design gives it
    // none.
    void read(const std::vector<config::ipc::KvParam> &params, KvConfiguration &configuration);
    // Writes the pin model's rows into the design: every old pin cleared that does not end up with its current
    // value, the counts, each row's pin and name, the kept channel values behind the rows, then the shield rows'
    // pins. The design follows from the rows alone: a shield row's pin is written last, so that where a sensor row
    // is on the same pin the shield's arm takes it from the sensor's, which the design then leaves empty and warns
    // of, one take for each sensor row on the pin; a take already made is left as it is, so that a write of the same
    // rows writes nothing, and one whose sensor row left the pin is given back first, so that it ends. Writes nothing
    // when the rows do not fit the personality. Stops at the first value the design refuses, gives the design back
    // what it held before (see undo) and returns false: the design is never left half written. With a reader, the
    // values are compared with what the design holds at that moment (a caller may have changed them since they were
    // read), and the step it made is recorded in step, for undo and redo.
    bool write(const KvPinModel &pins, const ParamWriter &writer, const ParamReader &reader = {}, Step *step = nullptr);
    // Gives the design back the state before the step: its values written back, newest first, then every arm as it
    // was, with each take made again (the pin written onto the taken arm, then onto the arm that took it): a value
    // written back may leave an arm another arm emptied, or make a take without the design's note of it.
    void undo(const Step &step, const ParamWriter &writer, const ParamReader &reader) const;
    // Gives the design the state after the step again: its values written in order, then every arm as it was.
    void redo(const Step &step, const ParamWriter &writer, const ParamReader &reader) const;
    // Reads as read does, but the pin model shows what the design holds and nothing it kept: each row gets the pin
    // stored for it, none where none is, and a row whose arm was taken (see Snapshot) the pin taken from it. The
    // takes are the ones the design holds (those a write or a step left), which the binding then holds alone.
    void readState(const std::vector<config::ipc::KvParam> &params, KvConfiguration &configuration,
                   const std::map<std::string, std::string> &takes);
    // Whether a row of the pin model shows a pin that the design, as last read, does not store for it: an edit that
    // a read kept (a shield row's pin, a row the design does not store yet), which the next write would store.
    bool showsPinsNotStored(const KvPinModel &pins) const;
    // Whether the personality last read has room for that many rows.
    bool fitsRows(int rows) const { return m_rowLimit < 0 || rows <= m_rowLimit; }
    // The most rows the personality last read takes: the least of the largest "SensorCount" it allows, its sensor
    // names and its mux parameters less those the kept channel values need; -1 when it says nothing about it.
    int rowLimit() const { return m_rowLimit; }

    int sensorCount() const { return m_sensorCount; }
    const QVector<KvPinLocation> &locations() const { return m_locations; }
    int channelCount() const { return m_channelCount; }
    const QStringList &channelValues() const { return m_channelValues; }
    // The parameter values as last read, written or found in the design at a write, an arm that a pin written onto
    // the other mux left empty included: what a write compares against.
    const std::map<std::string, std::string> &paramValues() const { return m_paramValues; }
    // The takes the design holds, as the last read or write left them: each sensor arm the design leaves empty, with
    // the pin its row is on beside the shield row that took it.
    const std::map<std::string, std::string> &takes() const { return m_keptPins; }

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
    // A row of the design whose arm the design leaves empty shows no pin, whatever the pin model showed before the
    // read: the design gives it none (a shield's arm may hold the pin the row had). Only a read of a take the design
    // holds (see readState) shows the row on the pin. A shield row's empty arm says nothing about the row, so a pin
    // edited for it and not saved stays, as do the pins of rows the design does not store (see showsPinsNotStored).
    void clearRowsOfEmptyArms(KvPinModel &pins);
    using Journal = std::vector<Step::Write>;
    // The sensor arms that the rows put on a shield row's pin, each with that pin: the shield's arm takes it.
    using Takes = std::map<std::string, std::string>;
    bool writeRows(const KvPinModel &pins, const ParamWriter &writer, Journal &journal, Takes &takes);
    bool giveBackEndedTakes(int rows, const std::map<long long, std::string> &finalMuxValues, const Takes &takes,
                            const ParamWriter &writer, Journal &journal);
    bool writeParam(const std::string &id, const std::string &value, const ParamWriter &writer, Journal &journal);
    // The block's arms as the design holds them now, with the takes of these that it still holds.
    static Snapshot snapshot(const std::map<std::string, std::string> &values, const Takes &takes);
    // Makes every arm of the design as the snapshot has it, and each of its takes again.
    static void restore(const Snapshot &state, const ParamWriter &writer, const ParamReader &reader);
    void noteRowLimit(const config::ipc::KvParam &param);
    const std::string &cachedValue(const std::string &id);

    int m_sensorCount = 0;
    QVector<KvPinLocation> m_locations;
    int m_channelCount = 0;
    QStringList m_channelValues;
    std::map<std::string, std::string> m_paramValues;
    // The pins that rows keep while the design leaves their arms empty, by the arm's parameter id: an arm of the
    // block's other mux took each from the row's arm and holds it. Never guessed from the rows: a read is given the
    // takes the design holds (none when it is opened), and a write notes the ones it made.
    Takes m_keptPins;
    // The stored pin of each index as read, then of each row that takes it, until the offered pins are known.
    QVector<QPair<int, QString>> m_rowValues;
    // The pin the design stores for each row it stores, by the row's number in the pin model as last read: its
    // arm's value (a take's pin where the read was given the take), empty for an empty arm.
    QHash<int, QString> m_storedRowPins;
    int m_rowLimit = -1;
    // What the personality said about its room while it was read; -1 for what it did not say.
    int m_sensorCountMaximum = -1;
    int m_sensorNameCount = 0;
    // Whether the personality has a shield mux of its own; without one, shield rows stay arms of the sense mux.
    bool m_hasShieldMux = false;
};

} // namespace orvia::plexa
