#pragma once

#include <QString>

namespace orvia::plexa {

// One pin of the chip: port and pin numbers, the design's location text of its analog connection and the
// text shown to the user.
class KvPinLocation
{
public:
    KvPinLocation();
    // Port and pin are taken from a text of the form ioss[i].port[p].pin[n].analog[a]; -1 otherwise.
    KvPinLocation(const QString &location, const QString &displayName);
    KvPinLocation(int port, int pin);
    KvPinLocation(int port, int pin, const QString &location);
    KvPinLocation(int port, int pin, const QString &location, const QString &displayName);

    // Reads "ioss[i].port[p].pin[n]" (decimal digits only) at the start of text: port and pin are the numbers, -1
    // for one beyond the int range, and end is where the pin path ends. False when the text does not start so.
    static bool readPinPath(const QString &text, int &port, int &pin, int &end);
    // The pad's package name, as the package drawings label it: "P1[2]" for port 1, pin 2.
    static QString padName(int port, int pin);
    // The location of no pin, shown as "<unassigned>".
    static KvPinLocation unassigned();

    bool isValid() const { return m_port != -1 && m_pin != -1; }
    int port() const { return m_port; }
    int pin() const { return m_pin; }
    const QString &location() const { return m_location; }
    const QString &displayName() const { return m_displayName; }
    // "ioss[0].port[p].pin[n]".
    QString pinPath() const;

private:
    int m_port = -1;
    int m_pin = -1;
    QString m_location;
    QString m_displayName;
};

} // namespace orvia::plexa
