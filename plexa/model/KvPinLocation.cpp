/*
 * Converts between pin numbers and path texts such as "ioss[0].port[9].pin[3].analog[0]". Parsing
 * chains readWord() and readIndex(), which share a position that advances only on success;
 * formatting goes through pinText(). The constructors that take numbers delegate to one another
 * until the last one stores the fields.
 */
#include "plexa/model/KvPinLocation.h"

#include <QCoreApplication>

#include <charconv>
#include <climits>

namespace orvia::plexa {

namespace {

// Reads the literal word at text[at], moving past it.
bool readWord(const QString &text, int &at, QLatin1String word)
{
    // midRef() yields a shorter or empty piece near the end of the text, so a truncated text fails
    // the comparison and needs no length check.
    if (text.midRef(at, word.size()) != word)
        return false;
    at += word.size();
    return true;
}

// Reads "[digits]" at text[at], moving past it; value is -1 for a number beyond the int range.
bool readIndex(const QString &text, int &at, int &value)
{
    if (at >= text.size() || text.at(at) != QLatin1Char('['))
        return false;
    int next = at + 1;
    qint64 number = 0;
    for (; next < text.size() && text.at(next) >= QLatin1Char('0') && text.at(next) <= QLatin1Char('9'); ++next) {
        // Adding digits stops once the number exceeds INT_MAX, so it peaks at 21474836479 and
        // qint64 cannot overflow however many digits follow.
        if (number <= INT_MAX)
            number = number * 10 + (text.at(next).unicode() - '0');
    }
    // The first test rejects "[]" and "[-1]", where no digit follows the bracket. On failure at
    // and value are untouched.
    if (next == at + 1 || next >= text.size() || text.at(next) != QLatin1Char(']'))
        return false;
    value = number <= INT_MAX ? static_cast<int>(number) : -1;
    at = next + 1;
    return true;
}

// before, the port, middle, the pin and after, the numbers written as QString::number writes them. Pin texts are
// made for every offered pin; this makes each with one allocation.
QString pinText(const char *before, int port, const char *middle, int pin, const char *after)
{
    // The longest text made here takes 52 characters: 30 of fixed text and two numbers of up to
    // 11, sign included. put() does not check the space, so longer pieces need a larger buffer.
    char buffer[80];
    char *end = buffer;
    const auto put = [&end](const char *text) {
        while (*text)
            *end++ = *text++;
    };
    put(before);
    end = std::to_chars(end, end + 12, port).ptr;
    put(middle);
    end = std::to_chars(end, end + 12, pin).ptr;
    put(after);
    return QString::fromLatin1(buffer, static_cast<int>(end - buffer));
}

} // namespace

KvPinLocation::KvPinLocation() = default;

KvPinLocation::KvPinLocation(const QString &location, const QString &displayName)
    : m_location(location)
    , m_displayName(displayName)
{
    // The numbers are read into locals so that a text failing halfway, such as one without
    // ".analog[0]", leaves both members at their initial values. The text and display name are
    // kept either way.
    int port = -1;
    int pin = -1;
    int at = 0;
    int analog = -1;
    if (!readPinPath(location, port, pin, at) || !readWord(location, at, QLatin1String(".analog"))
        || !readIndex(location, at, analog) || at != location.size())
        return;
    m_port = port;
    m_pin = pin;
}

bool KvPinLocation::readPinPath(const QString &text, int &port, int &pin, int &end)
{
    // Text after the pin is allowed, and end tells where it starts: 22 for
    // "ioss[0].port[9].pin[3].analog[0]". On failure port may already be overwritten, so callers
    // must ignore it.
    int at = 0;
    int ioss = -1;
    if (!readWord(text, at, QLatin1String("ioss")) || !readIndex(text, at, ioss)
        || !readWord(text, at, QLatin1String(".port")) || !readIndex(text, at, port)
        || !readWord(text, at, QLatin1String(".pin")) || !readIndex(text, at, pin))
        return false;
    end = at;
    return true;
}

KvPinLocation::KvPinLocation(int port, int pin)
    : KvPinLocation(port, pin, pinText("ioss[0].port[", port, "].pin[", pin, "].analog[0]"))
{
}

KvPinLocation::KvPinLocation(int port, int pin, const QString &location)
    : KvPinLocation(port, pin, location, padName(port, pin))
{
}

// Nothing is parsed here, so the caller has to pass numbers and a location that agree.
KvPinLocation::KvPinLocation(int port, int pin, const QString &location, const QString &displayName)
    : m_port(port)
    , m_pin(pin)
    , m_location(location)
    , m_displayName(displayName)
{
}

QString KvPinLocation::padName(int port, int pin)
{
    return pinText("P", port, "[", pin, "]");
}

KvPinLocation KvPinLocation::unassigned()
{
    // Built once, on the first call, so the translated text keeps the language installed at that
    // moment.
    static const KvPinLocation location(-1, -1, QString(),
                                        QCoreApplication::translate("orvia::plexa::KvPinLocation", "<unassigned>"));
    return location;
}

QString KvPinLocation::pinPath() const
{
    // Built from the numbers and not cut from m_location, so the ioss index is 0 whatever the
    // stored text says.
    return pinText("ioss[0].port[", m_port, "].pin[", m_pin, "]");
}

} // namespace orvia::plexa
