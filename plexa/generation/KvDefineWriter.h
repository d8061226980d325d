#pragma once

#include <QString>
#include <QTextStream>
#include <QVariant>

namespace orvia::plexa {

namespace common {
class KvProperties;
}

// The text accumulator every generated section, the register map and the report write into: line operations
// with blanks for indentation and aligned "#define" lines with an optional macro-name prefix.
class KvDefineWriter
{
public:
    explicit KvDefineWriter(int capacity);

    KvDefineWriter(const KvDefineWriter &) = delete;
    KvDefineWriter &operator=(const KvDefineWriter &) = delete;

    void setPrefix(const char *prefix);
    const QString &prefix() const { return m_prefix; }

    // "#define ", the prefix, the name padded to 40 characters, one blank, the value right-aligned in 6.
    void addDefine(const char *name, const QVariant &value);
    void addDefine(const QString &name, const QVariant &value);
    // A define whose value is "(%1u)" with the number.
    void addNumberDefine(const char *name, quint64 value);
    void addNumberDefine(const QString &name, quint64 value);
    // One define per property of the set, valued "(" + its code text + ")".
    void addPropertyDefines(const common::KvProperties &properties);

    void writeText(const char *text);
    void writeText(const QString &text);
    // Blanks; none when the count is not positive.
    void writeIndent(int count);
    // The number in decimal.
    void writeUnsigned(quint64 value);
    void writeFormatted(const char *format, const QVariant &value);
    void writeFormatted2(const char *format, const QVariant &first, const QVariant &second);
    void writeLineEnd();

    void writeIndentedText(int indent, const char *text);
    void writeIndentedFormatted(int indent, const char *format, const QVariant &value);
    void writeTextLine(const char *text);
    void writeTextLine(const QString &text);
    void writeIndentedLine(int indent, const char *text);
    void writeIndentedFormattedLine(int indent, const char *format, const QVariant &value);
    void writeFormattedLine(const char *format, const QVariant &value);
    void writeFormatted2Line(const char *format, const QVariant &first, const QVariant &second);

    // Four lines naming a pin's port and pin macros.
    void writePinEntry(const QString &name, int indent);
    // Stops the C compiler when the pin macros of a capacitor or a sensor, or another macro, are missing. The
    // capacitor and sensor checks return the message they stop it with.
    QString writeCapacitorCheck(const QString &name);
    QString writeSensorCheck(const QString &name);
    void writeDefineCheck(const char *macro, const char *message);

    // The text written so far.
    const QString &text();

private:
    QString m_buffer;
    QTextStream m_stream;
    QString m_prefix;
};

} // namespace orvia::plexa
