#include "plexa/design/KvZedoPinBinding.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvPinRow.h"

#include <QSet>
#include <QSignalBlocker>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <set>
#include <stdexcept>

namespace orvia::plexa {

namespace {

const std::string sensorCountId = "SensorCount";
const std::string channelCountId = "numChannels";
const std::string peripheralClockId = "periClkFreq";
const std::string capacitorCountId = "CapacitorCount";
const std::string sensorNamePrefix = "SensorName";

// Standard string-to-int rules: leading white space allowed, trailing text ignored; no digits or a number out of
// range throws.
int countValue(const std::string &value)
{
    return std::stoi(value);
}

bool isMuxId(const std::string &id)
{
    return id.compare(0, KvZedoPinBinding::muxPrefix.size(), KvZedoPinBinding::muxPrefix) == 0;
}

bool isShieldMuxId(const std::string &id)
{
    return id.compare(0, KvZedoPinBinding::shieldMuxPrefix.size(), KvZedoPinBinding::shieldMuxPrefix) == 0;
}

bool isArmId(const std::string &id)
{
    return isMuxId(id) || isShieldMuxId(id);
}

// The value of the id among the values; empty when it has none.
std::string valueIn(const std::map<std::string, std::string> &values, const std::string &id)
{
    const auto found = values.find(id);
    return found != values.end() ? found->second : std::string();
}

// The row of a shield mux parameter: the decimal number after the prefix; -1 when there is none.
long long shieldMuxIndex(const std::string &id)
{
    const std::string number = id.substr(KvZedoPinBinding::shieldMuxPrefix.size());
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
        return -1;
    return std::stoll(number);
}

// The index of a mux parameter: its id without the prefix wherever it occurs, read as a decimal number; text that
// is no number gives 0.
long long muxIndex(std::string id)
{
    const std::string &prefix = KvZedoPinBinding::muxPrefix;
    for (std::size_t at = id.find(prefix); at != std::string::npos; at = id.find(prefix, at))
        id.erase(at, prefix.size());
    return std::strtoll(id.c_str(), nullptr, 10);
}

// Whether nothing but one final line break follows position at, which is where a pattern's "$" matches.
template<typename Text> bool isTextEnd(const Text &text, int at)
{
    return at == int(text.size()) || (at + 1 == int(text.size()) && text[at] == '\n');
}

// "SensorName" and decimal digits.
bool isSensorNameId(const std::string &id)
{
    const std::string &prefix = sensorNamePrefix;
    if (id.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::size_t at = prefix.size();
    while (at < id.size() && id[at] >= '0' && id[at] <= '9')
        ++at;
    return at > prefix.size() && isTextEnd(id, static_cast<int>(at));
}

// The index of a sensor name id (see isSensorNameId); -1 when it has too many digits to be a row's.
int sensorNameIndex(const std::string &id)
{
    std::size_t end = sensorNamePrefix.size();
    while (end < id.size() && id[end] >= '0' && id[end] <= '9')
        ++end;
    const std::string digits = id.substr(sensorNamePrefix.size(), end - sensorNamePrefix.size());
    return digits.size() > 9 ? -1 : std::stoi(digits);
}

// The kind of row the pin model gives the name: the capacitors have names of their own, the shields "Shield" and a
// number, and every electrode the name of its widget and its own joined by "_"; -1 for a name of none of them.
int kindOfRowName(const QString &name)
{
    for (const KvPinRow *capacitor : { &KvPinRow::cmod(), &KvPinRow::csh(), &KvPinRow::cintA(), &KvPinRow::cintB() }) {
        if (name == capacitor->name())
            return KvPinRow::Capacitor;
    }
    const QLatin1String shield("Shield");
    if (name.startsWith(shield) && name.size() > shield.size()
        && std::all_of(name.begin() + shield.size(), name.end(), [](QChar c) { return c.isDigit(); }))
        return KvPinRow::Shield;
    return name.contains(QLatin1Char('_')) ? int(KvPinRow::Electrode) : -1;
}

QString textOf(const std::string &value)
{
    return QString::fromStdString(value);
}

// The design shows a pin by its block ("GPIO port pin[0] [SHARED]"), the same for the pin of every port: the pad's
// package name follows, as the drawings give it ("GPIO port pin[0] [SHARED] (P1[0])").
QString withPadName(const QString &displayName, int port, int pin)
{
    const QString pad = KvPinLocation::padName(port, pin);
    if (displayName.isEmpty() || displayName.contains(pad))
        return displayName.isEmpty() ? pad : displayName;
    return QStringLiteral("%1 (%2)").arg(displayName, pad);
}

// A pin offered by its analog connection ("ioss[0].port[1].pin[2].analog[0]") or, where the device's pins have no
// analog sub-location, by the pin itself ("ioss[0].port[1].pin[2]"); the design's own text is kept either way.
KvPinLocation pinLocationOf(const QString &text, const QString &displayName)
{
    const KvPinLocation analog(text, displayName);
    if (analog.isValid())
        return KvPinLocation(analog.port(), analog.pin(), text, withPadName(displayName, analog.port(), analog.pin()));
    int port = -1;
    int pin = -1;
    int end = 0;
    if (!KvPinLocation::readPinPath(text, port, pin, end) || !isTextEnd(text, end) || port < 0 || pin < 0)
        return analog;
    return KvPinLocation(port, pin, text, withPadName(displayName, port, pin));
}

// The index of an arm's parameter, of either mux.
long long armIndex(const std::string &id)
{
    return isShieldMuxId(id) ? shieldMuxIndex(id) : muxIndex(id);
}

// The arm of the block's other mux (sense or shield) that holds the pin among the values, the lowest first, as the
// design takes a pin from the lowest arm that holds it; empty when none does.
std::string otherMuxArmOn(const std::map<std::string, std::string> &values, const std::string &arm,
                          const std::string &pin)
{
    std::string found;
    for (const auto &[id, value] : values) {
        if (value == pin && !pin.empty() && isArmId(id) && isShieldMuxId(id) != isShieldMuxId(arm)
            && (found.empty() || armIndex(id) < armIndex(found)))
            found = id;
    }
    return found;
}

} // namespace

const std::string KvZedoPinBinding::muxPrefix = "sense#MUX#";
const std::string KvZedoPinBinding::shieldMuxPrefix = "shield#MUX#";

std::string KvZedoPinBinding::shieldMuxId(int index)
{
    return shieldMuxPrefix + std::to_string(index);
}

std::string KvZedoPinBinding::muxId(int index)
{
    return muxPrefix + std::to_string(index);
}

std::string KvZedoPinBinding::sensorNameId(int index)
{
    return sensorNamePrefix + std::to_string(index);
}

void KvZedoPinBinding::reset()
{
    m_sensorCount = 0;
    m_locations.clear();
    m_channelCount = 0;
    m_channelValues.clear();
    m_paramValues.clear();
    m_keptPins.clear();
    m_rowValues.clear();
    m_storedRowPins.clear();
    m_rowLimit = -1;
    m_sensorCountMaximum = -1;
    m_sensorNameCount = 0;
    m_hasShieldMux = false;
}

void KvZedoPinBinding::read(const std::vector<config::ipc::KvParam> &params, KvConfiguration &configuration)
{
    reset();
    int muxParamCount = 0;
    for (const config::ipc::KvParam &param : params) {
        if (isMuxId(param.id))
            ++muxParamCount;
        noteRowLimit(param);
        try {
            readParam(param, configuration);
        } catch (const std::bad_alloc &) {
            throw; // memory that ran out ends the run with its own message
        } catch (const std::exception &) {
            // A value that is not a number is skipped and not cached; the rest of the personality still counts.
        }
    }
    keepChannelCount(muxParamCount);
    // The kept channel values move behind the rows; empty ones up to the last value are written too, but empty
    // ones after it need no mux parameter.
    int keptChannels = m_channelValues.size();
    while (keptChannels > 0 && m_channelValues.at(keptChannels - 1).isEmpty())
        --keptChannels;
    for (const int limit : { m_sensorCountMaximum, m_sensorNameCount > 0 ? m_sensorNameCount : -1,
                             muxParamCount > 0 ? muxParamCount - keptChannels : -1 }) {
        if (limit >= 0 && (m_rowLimit < 0 || limit < m_rowLimit))
            m_rowLimit = limit;
    }
    KvPinModel &pins = *configuration.pinModel();
    assignStoredPins(pins);
    // Before the pins are offered again, which resets the model and so shows every row anew.
    clearRowsOfEmptyArms(pins);
    pins.assignLocations(m_locations);
    applyPinPathRows(pins);
    configuration.setShieldTakesPins(m_hasShieldMux);
    emit configuration.designLoaded();
}

void KvZedoPinBinding::noteRowLimit(const config::ipc::KvParam &param)
{
    if (param.id == sensorCountId && param.__isset.range && param.range.maximum >= 0
        && param.range.maximum < double(INT_MAX))
        m_sensorCountMaximum = static_cast<int>(param.range.maximum);
    if (isSensorNameId(param.id))
        ++m_sensorNameCount;
}

void KvZedoPinBinding::readParam(const config::ipc::KvParam &param, KvConfiguration &configuration)
{
    if (param.id == sensorCountId)
        m_sensorCount = countValue(param.value);
    else if (param.id == channelCountId)
        m_channelCount = countValue(param.value);
    else if (param.id == peripheralClockId)
        configuration.setPeripheralClock(static_cast<quint32>(std::max(0, countValue(param.value))));
    else if (isMuxId(param.id))
        readMuxParam(param, muxIndex(param.id));
    else if (isShieldMuxId(param.id))
        readShieldMuxParam(param, shieldMuxIndex(param.id));
    m_paramValues.emplace(param.id, param.value);
}

void KvZedoPinBinding::readMuxParam(const config::ipc::KvParam &param, long long index)
{
    if (index == 0) {
        for (const config::ipc::KvParamChoice &choice : param.choices) {
            const KvPinLocation location = pinLocationOf(textOf(choice.id), textOf(choice.displayName));
            if (location.isValid())
                m_locations.append(location);
        }
    }
    if (index < 0)
        return;
    if (index < m_sensorCount)
        m_rowValues.append({ static_cast<int>(index), textOf(param.value) });
    else if (index < static_cast<long long>(m_sensorCount) + std::max(0, m_channelCount))
        m_channelValues.append(textOf(param.value));
}

// A shield row's pin is an arm of the shield mux, at the row's own index; an empty arm says nothing about the row.
void KvZedoPinBinding::readShieldMuxParam(const config::ipc::KvParam &param, long long index)
{
    m_hasShieldMux = true;
    if (index < 0 || index >= m_sensorCount || param.value.empty())
        return;
    m_rowValues.append({ static_cast<int>(index), textOf(param.value) });
}

QHash<int, QString> KvZedoPinBinding::storedNames() const
{
    QHash<int, QString> names;
    for (const auto &[id, value] : m_paramValues) {
        if (value.empty() || !isSensorNameId(id))
            continue;
        const int index = sensorNameIndex(id);
        if (index >= 0 && index < m_sensorCount)
            names.insert(index, textOf(value));
    }
    return names;
}

QHash<QString, int> KvZedoPinBinding::indicesOfNames(const QHash<int, QString> &names)
{
    QHash<QString, int> indices;
    for (auto name = names.constBegin(); name != names.constEnd(); ++name) {
        if (indices.value(name.value(), INT_MAX) > name.key())
            indices.insert(name.value(), name.key());
    }
    return indices;
}

QHash<int, int> KvZedoPinBinding::rowsOfStoredIndices(const KvPinModel &pins) const
{
    const QHash<int, QString> names = storedNames();
    const QHash<QString, int> indices = indicesOfNames(names);
    QSet<QString> rowNames;
    for (int row = 0; row < pins.rowCount(); ++row)
        rowNames.insert(pins.row(row).name());
    QHash<int, int> rows;
    for (int row = 0; row < pins.rowCount(); ++row) {
        int index = indices.value(pins.row(row).name(), -1);
        // A name the design does not hold: the row is the one stored at its own index when that index holds no
        // name, or a name that no row has any more (the row was renamed), and the row stored there was not of
        // another kind: a shield switched on where an electrode was removed is a new row, not that electrode.
        const QString nameThere = names.value(row);
        const int kindThere = nameThere.isEmpty() ? -1 : kindOfRowName(nameThere);
        if (index < 0 && row < m_sensorCount && !rowNames.contains(nameThere)
            && (kindThere < 0 || kindThere == pins.row(row).kind()))
            index = row;
        if (index >= 0 && !rows.contains(index))
            rows.insert(index, row);
    }
    return rows;
}

void KvZedoPinBinding::assignStoredPins(KvPinModel &pins)
{
    const QHash<int, int> rows = rowsOfStoredIndices(pins);
    QVector<QPair<int, QString>> rowValues;
    for (const auto &[index, value] : m_rowValues) {
        const int row = rows.value(index, -1);
        if (row < 0)
            continue;
        pins.setRowLocation(row, value);
        rowValues.append({ row, value });
        // The last value read for a row is the one its pin takes, as the pending location of a row is.
        m_storedRowPins.insert(row, value);
    }
    m_rowValues = rowValues;
}

// The pin model takes stored pins by their analog connection only; a row whose pin the design names by the pin
// itself gets it from the offered pins, quietly, as part of reading the design.
void KvZedoPinBinding::applyPinPathRows(KvPinModel &pins)
{
    const QSignalBlocker quiet(&pins);
    for (const auto &[row, value] : m_rowValues) {
        if (!value.isEmpty() && row < pins.rowCount() && !KvPinLocation(value, QString()).isValid()
            && pins.availableLocation(value).isValid())
            pins.setData(pins.index(row, 1), value, Qt::EditRole);
    }
    m_rowValues.clear();
}

void KvZedoPinBinding::clearRowsOfEmptyArms(KvPinModel &pins)
{
    const QSignalBlocker quiet(&pins);
    for (auto stored = m_storedRowPins.constBegin(); stored != m_storedRowPins.constEnd(); ++stored) {
        const KvPinRow &row = pins.row(stored.key());
        if (row.kind() != KvPinRow::Shield && row.location().isValid() && stored.value().isEmpty())
            pins.setData(pins.index(stored.key(), 1), QString(), Qt::EditRole);
    }
}

bool KvZedoPinBinding::showsPinsNotStored(const KvPinModel &pins) const
{
    for (int row = 0; row < pins.rowCount(); ++row) {
        const KvPinLocation &shown = pins.row(row).location();
        if (shown.isValid() && shown.location() != m_storedRowPins.value(row))
            return true;
    }
    return false;
}

// The kept values are as many as "numChannels" says, padded with empty values. A count that no personality can
// mean (negative, or more than its mux parameters) is held to what the personality has, so that a damaged
// design cannot make the tool write thousands of parameters.
void KvZedoPinBinding::keepChannelCount(int muxParamCount)
{
    m_channelCount = std::clamp(m_channelCount, 0, muxParamCount);
    while (m_channelValues.size() > m_channelCount)
        m_channelValues.removeLast();
    while (m_channelValues.size() < m_channelCount)
        m_channelValues.append(QString());
}

void KvZedoPinBinding::readState(const std::vector<config::ipc::KvParam> &params, KvConfiguration &configuration,
                                 const std::map<std::string, std::string> &takes)
{
    std::vector<config::ipc::KvParam> shown = params;
    for (config::ipc::KvParam &param : shown) {
        const auto take = takes.find(param.id);
        if (take != takes.end() && param.value.empty())
            param.value = take->second;
    }
    KvPinModel &pins = *configuration.pinModel();
    {
        // Reading resets the model once it is done.
        const QSignalBlocker quiet(&pins);
        for (int row = 0; row < pins.rowCount(); ++row)
            pins.setData(pins.index(row, 1), QString(), Qt::EditRole);
    }
    read(shown, configuration);
    for (const config::ipc::KvParam &param : params) {
        const auto take = takes.find(param.id);
        if (take != takes.end() && param.value.empty()) {
            m_paramValues[param.id] = param.value;
            m_keptPins[param.id] = take->second;
        }
    }
}

bool KvZedoPinBinding::write(const KvPinModel &pins, const ParamWriter &writer, const ParamReader &reader, Step *step)
{
    if (!fitsRows(pins.rowCount()))
        return false;
    const int sensorCount = m_sensorCount;
    Step made;
    if (reader) {
        // The design may have changed since it was read (a caller's own change of a value, or its undo): the write
        // compares against what it holds now, and keeps only the takes it still holds.
        const std::map<std::string, std::string> now = reader();
        for (const auto &[id, value] : now)
            m_paramValues[id] = value;
        made.before = snapshot(now, m_keptPins);
        m_keptPins = made.before.takes;
    }
    Takes takes;
    if (writeRows(pins, writer, made.writes, takes)) {
        // The takes the design holds now, as a read notes them: the same rows written again before the design is
        // read (the save of the file failed, and is tried again) write nothing.
        m_keptPins = snapshot(m_paramValues, takes).takes;
        if (reader)
            made.after = snapshot(reader(), takes);
        if (step)
            *step = std::move(made);
        return true;
    }
    // What the design took before the refusal goes back, so that it holds either all rows or the ones it had.
    undo(made, writer, reader);
    for (const Step::Write &written : made.writes)
        m_paramValues[written.id] = written.before;
    if (reader) {
        for (const auto &[id, value] : reader()) {
            if (isArmId(id))
                m_paramValues[id] = value;
        }
    }
    m_sensorCount = sensorCount;
    return false;
}

void KvZedoPinBinding::undo(const Step &step, const ParamWriter &writer, const ParamReader &reader) const
{
    for (auto written = step.writes.rbegin(); written != step.writes.rend(); ++written)
        writer(written->id, written->before);
    restore(step.before, writer, reader);
}

void KvZedoPinBinding::redo(const Step &step, const ParamWriter &writer, const ParamReader &reader) const
{
    for (const Step::Write &written : step.writes)
        writer(written.id, written.after);
    restore(step.after, writer, reader);
}

KvZedoPinBinding::Snapshot KvZedoPinBinding::snapshot(const std::map<std::string, std::string> &values,
                                                      const Takes &takes)
{
    Snapshot state;
    for (const auto &[id, value] : values) {
        if (isArmId(id))
            state.arms.emplace(id, value);
    }
    for (const auto &[arm, pin] : takes) {
        if (state.arms.count(arm) && state.arms.at(arm).empty() && !otherMuxArmOn(state.arms, arm, pin).empty())
            state.takes.emplace(arm, pin);
    }
    return state;
}

// Values written back leave the arms as the writes left them, but not as the design's own changes did: an arm that
// another arm took a pin from, or a take made again without the design noting it (the pin written onto the taker's
// arm while the taken arm was empty already). Each arm that differs is cleared first, and so is each arm of a take,
// then the sense arms get their values, each take is made again one at a time (the pin onto the taken arm, then
// onto the arm that takes it, as the design takes a pin from one arm at a time), and the shield arms get theirs.
void KvZedoPinBinding::restore(const Snapshot &state, const ParamWriter &writer, const ParamReader &reader)
{
    if (!reader)
        return;
    std::map<std::string, std::string> takers;
    for (const auto &[arm, pin] : state.takes)
        takers.emplace(arm, otherMuxArmOn(state.arms, arm, pin));
    std::map<std::string, std::string> now = reader();
    std::set<std::string> retaken;
    for (const auto &[arm, taker] : takers) {
        retaken.insert(arm);
        retaken.insert(taker);
    }
    for (const auto &[id, value] : state.arms) {
        const std::string held = valueIn(now, id);
        if (!held.empty() && (held != value || retaken.count(id)))
            writer(id, std::string());
    }
    const auto writeDiffering = [&](bool shield) {
        now = reader();
        for (const auto &[id, value] : state.arms) {
            if (isShieldMuxId(id) == shield && !state.takes.count(id) && valueIn(now, id) != value)
                writer(id, value);
        }
    };
    writeDiffering(false);
    for (const auto &[arm, pin] : state.takes) {
        writer(arm, pin);
        writer(takers.at(arm), pin);
    }
    writeDiffering(true);
}

bool KvZedoPinBinding::writeRows(const KvPinModel &pins, const ParamWriter &writer, Journal &journal, Takes &takes)
{
    const int rows = pins.rowCount();
    // A shield row's pin goes to the shield mux where the personality has one, so that the shield is driven by
    // its own switch and never joined to the sense input; its arm of the sense mux stays empty.
    std::map<long long, std::string> finalMuxValues;
    std::map<long long, std::string> finalShieldValues;
    for (int i = 0; i < rows; ++i) {
        const KvPinLocation &location = pins.row(i).location();
        const std::string value = location.isValid() ? location.location().toStdString() : std::string();
        const bool shield = m_hasShieldMux && pins.row(i).kind() == KvPinRow::Shield;
        finalMuxValues[i] = shield ? std::string() : value;
        if (shield)
            finalShieldValues[i] = value;
    }
    // A sensor row on a shield row's pin: the shield's arm takes the pin from the sensor's, whatever the rows'
    // order, so the sensor's arm holds it first. A take the design holds already stays as it is.
    std::map<std::string, std::string> takers;
    for (int i = 0; i < rows; ++i) {
        const std::string &value = finalMuxValues[i];
        for (const auto &[index, shieldValue] : finalShieldValues) {
            if (!value.empty() && shieldValue == value && !takes.count(muxId(i))) {
                takes.emplace(muxId(i), value);
                takers.emplace(muxId(i), shieldMuxId(static_cast<int>(index)));
            }
        }
    }
    const auto heldTake = [&](const std::string &id) {
        const auto take = takes.find(id);
        const auto kept = m_keptPins.find(id);
        return take != takes.end() && kept != m_keptPins.end() && kept->second == take->second
            && cachedValue(takers.at(id)) == take->second;
    };
    // The design takes a pin from one sensor arm at a time: a further sensor arm on a pin that another arm of the
    // write gives the shield stays empty until the shield holds the pin, then gets it, and the shield takes it
    // again, so that every sensor row on the pin is a take of its own, as after saves of one row at a time.
    std::vector<int> laterTakes;
    std::set<std::string> pinsTaken;
    for (int i = 0; i < rows; ++i) {
        const std::string id = muxId(i);
        if (!takes.count(id) || heldTake(id))
            continue;
        if (!pinsTaken.insert(takes.at(id)).second) {
            laterTakes.push_back(i);
            finalMuxValues[i].clear();
        }
    }
    for (int k = 0; k < m_channelCount; ++k)
        finalMuxValues[static_cast<long long>(rows) + k] = m_channelValues.at(k).toStdString();
    if (!giveBackEndedTakes(rows, finalMuxValues, takes, writer, journal))
        return false;

    // Clearing a mux parameter also drops the routes locked on it, so one that ends with the value it has now
    // is left alone; a row whose pin another arm took has it still. Indices the personality never had hold nothing
    // to clear.
    long long largestKnownIndex = -1;
    for (const auto &[id, value] : m_paramValues) {
        if (isMuxId(id))
            largestKnownIndex = std::max(largestKnownIndex, muxIndex(id));
    }
    const long long oldMuxCount = static_cast<long long>(std::max(0, m_sensorCount)) + m_channelCount;
    for (long long i = 0; i < std::min(oldMuxCount, largestKnownIndex + 1); ++i) {
        const std::string id = muxId(static_cast<int>(i));
        const auto kept = finalMuxValues.find(i);
        const auto taken = m_keptPins.find(id);
        const std::string held = taken != m_keptPins.end() ? taken->second : cachedValue(id);
        if (kept != finalMuxValues.end() && kept->second == held)
            continue;
        if (!writeParam(id, std::string(), writer, journal))
            return false;
    }
    std::vector<std::string> shieldIds;
    for (const auto &[id, value] : m_paramValues) {
        if (isShieldMuxId(id) && !value.empty())
            shieldIds.push_back(id);
    }
    for (const std::string &id : shieldIds) {
        const auto kept = finalShieldValues.find(shieldMuxIndex(id));
        if (kept != finalShieldValues.end() && kept->second == cachedValue(id))
            continue;
        if (!writeParam(id, std::string(), writer, journal))
            return false;
    }

    m_sensorCount = rows;
    if (!writeParam(sensorCountId, std::to_string(rows), writer, journal))
        return false;
    int capacitors = 0;
    for (int i = 0; i < rows; ++i) {
        const KvPinRow &row = pins.row(i);
        if ((!heldTake(muxId(i)) && !writeParam(muxId(i), finalMuxValues[i], writer, journal))
            || !writeParam(sensorNameId(i), row.name().toStdString(), writer, journal))
            return false;
        if (row.kind() == KvPinRow::Capacitor)
            ++capacitors;
    }
    if (!writeParam(capacitorCountId, std::to_string(capacitors), writer, journal))
        return false;
    for (int k = 0; k < m_channelCount; ++k) {
        if (!writeParam(muxId(rows + k), m_channelValues.at(k).toStdString(), writer, journal))
            return false;
    }
    for (const auto &[index, value] : finalShieldValues) {
        if (!writeParam(shieldMuxId(static_cast<int>(index)), value, writer, journal))
            return false;
    }
    for (const int i : laterTakes) {
        const std::string &pin = takes.at(muxId(i));
        if (!writeParam(muxId(i), pin, writer, journal) || !writeParam(takers.at(muxId(i)), pin, writer, journal))
            return false;
    }
    return true;
}

// A take the design holds whose sensor row is on the pin no more, while the row's arm stays empty: the design would
// still count the row on the pin. The pin goes back onto the row's arm first, which ends the take, so that the
// rest of the write leaves the arm as the row has it and the shield's arm with the pin.
bool KvZedoPinBinding::giveBackEndedTakes(int rows, const std::map<long long, std::string> &finalMuxValues,
                                          const Takes &takes, const ParamWriter &writer, Journal &journal)
{
    for (const auto &[arm, pin] : m_keptPins) {
        const long long index = armIndex(arm);
        const auto finalValue = finalMuxValues.find(index);
        if (takes.count(arm) || index >= rows || (finalValue != finalMuxValues.end() && !finalValue->second.empty()))
            continue;
        if (!writeParam(arm, pin, writer, journal))
            return false;
    }
    return true;
}

bool KvZedoPinBinding::writeParam(const std::string &id, const std::string &value, const ParamWriter &writer,
                                  Journal &journal)
{
    std::string &cached = m_paramValues[id];
    if (cached == value)
        return true;
    if (!writer(id, value))
        return false;
    journal.push_back({ id, cached, value });
    cached = value;
    // A pin written onto an arm leaves the arm of the other mux that held it, in the design and so here.
    if (isArmId(id)) {
        const std::string left = otherMuxArmOn(m_paramValues, id, value);
        if (!left.empty())
            m_paramValues[left].clear();
    }
    return true;
}

const std::string &KvZedoPinBinding::cachedValue(const std::string &id)
{
    return m_paramValues[id];
}

} // namespace orvia::plexa
