/*
 * Collects generated C code and report text in one string buffer that a text stream writes into.
 * The line functions are built from the part functions, which append without a line end, so a line
 * can be put together from several calls. The define functions add the current prefix and align
 * the value; the pin and check functions expand whole blocks from one name. All output is appended
 * in call order, and text() flushes the stream before it hands out the buffer.
 */
#include "plexa/generation/KvDefineWriter.h"

#include "plexa/generation/KvCText.h"
#include "plexa/model/KvProperties.h"
#include "plexa/model/KvProperty.h"

#include <algorithm>

namespace orvia::plexa {

namespace {

// Both widths are minimums, and longer texts are never cut. The prefix is not counted in the name
// width, so a four-character prefix moves the value column four places to the right.
constexpr int nameWidth = 40;
constexpr int valueWidth = 6;

// True when the format holds place markers and every '%' in it starts the marker "%1" (not "%10" or another):
// writing the value in place of each marker then gives what QString::arg gives, without building the text.
bool hasOnlyFirstMarkers(const char *format)
{
    // Stays false for a format without markers, which sends such a format down the QString::arg
    // path as well.
    bool found = false;
    for (const char *c = format; *c; ++c) {
        if (*c != '%')
            continue;
        // The tests run left to right and stay within the string: after a '%' at the very end,
        // c[1] is the terminator and ends the test, and c[2] is read only once c[1] is known to be
        // '1'.
        if (c[1] != '1' || (c[2] >= '0' && c[2] <= '9'))
            return false;
        found = true;
    }
    return found;
}

} // namespace

KvDefineWriter::KvDefineWriter(int capacity)
{
    // The capacity only reserves room, and the string still grows beyond it. The stream keeps a
    // pointer to this member, so the buffer must outlive the stream, as the declaration order in
    // the class ensures.
    m_buffer.reserve(capacity);
    m_stream.setString(&m_buffer, QIODevice::WriteOnly);
}

void KvDefineWriter::setPrefix(const char *prefix)
{
    // Applies to the defines added from now on, until the next call; lines already written keep
    // their old prefix.
    m_prefix = QLatin1String(prefix);
}

void KvDefineWriter::addDefine(const char *name, const QVariant &value)
{
    addDefine(QString::fromLatin1(name), value);
}

void KvDefineWriter::addDefine(const QString &name, const QVariant &value)
{
    const QString text = value.toString();
    m_stream << "#define " << m_prefix << name;
    // A name of 8 characters gets 32 blanks here and then the separating one; the value "(12u)"
    // has 5 characters and gets one more in front. With a name over 40 characters the count is
    // negative and writes nothing, so the single blank is what still keeps name and value apart.
    writeIndent(nameWidth - int(name.size()));
    m_stream << ' ';
    writeIndent(valueWidth - int(text.size()));
    m_stream << text << '\n';
}

void KvDefineWriter::addNumberDefine(const char *name, quint64 value)
{
    // The number 12 becomes "(12u)": unsigned for the C compiler, and in parentheses so that it
    // stays one operand wherever the macro is expanded.
    addDefine(name, QStringLiteral("(%1u)").arg(value));
}

void KvDefineWriter::addNumberDefine(const QString &name, quint64 value)
{
    addDefine(name, QStringLiteral("(%1u)").arg(value));
}

void KvDefineWriter::addPropertyDefines(const common::KvProperties &properties)
{
    // The id is turned into a C identifier first, and the current prefix is put in front of it as
    // with any other define.
    for (const common::KvProperty *property : properties.properties())
        addDefine(KvCText::identifier(property->id()), QStringLiteral("(%1)").arg(property->codeText()));
}

void KvDefineWriter::writeText(const char *text)
{
    m_stream << QLatin1String(text);
}

void KvDefineWriter::writeText(const QString &text)
{
    m_stream << text;
}

void KvDefineWriter::writeIndent(int count)
{
    static const char blanks[] = "                ";
    // The array size includes the terminating null, hence the minus one. A count larger than the
    // array is written in several pieces, the last one cut to what remains.
    constexpr int step = int(sizeof(blanks)) - 1;
    for (; count > 0; count -= step)
        m_stream << QLatin1String(blanks, std::min(count, step));
}

void KvDefineWriter::writeUnsigned(quint64 value)
{
    m_stream << value;
}

void KvDefineWriter::writeFormatted(const char *format, const QVariant &value)
{
    // Formats with other markers, or with none, need the full rules of QString::arg; the rest are
    // written piece by piece without a temporary string.
    if (!hasOnlyFirstMarkers(format)) {
        m_stream << QString::fromLatin1(format).arg(value.toString());
        return;
    }
    const QString text = value.toString();
    const char *segment = format;
    for (const char *c = format; *c; ++c) {
        if (*c != '%')
            continue;
        // For "%1_PORT," and the value "Key", the first segment is empty, then "Key" is written,
        // and "_PORT," is left for the write after the loop. The value goes straight to the
        // stream, so a '%' inside it is never taken for a marker.
        m_stream << QLatin1String(segment, int(c - segment)) << text;
        // The next segment starts behind the two characters of the marker; the extra step of c,
        // together with the loop's own, moves past the '1'.
        segment = c + 2;
        ++c;
    }
    m_stream << QLatin1String(segment);
}

void KvDefineWriter::writeFormatted2(const char *format, const QVariant &first, const QVariant &second)
{
    // Both texts go into one arg call, which replaces the markers in a single pass. With two
    // chained calls, a "%2" inside the first text would be replaced by the second.
    m_stream << QString::fromLatin1(format).arg(first.toString(), second.toString());
}

void KvDefineWriter::writeLineEnd()
{
    m_stream << '\n';
}

void KvDefineWriter::writeIndentedText(int indent, const char *text)
{
    writeIndent(indent);
    writeText(text);
}

void KvDefineWriter::writeIndentedFormatted(int indent, const char *format, const QVariant &value)
{
    writeIndent(indent);
    writeFormatted(format, value);
}

void KvDefineWriter::writeTextLine(const char *text)
{
    writeText(text);
    writeLineEnd();
}

void KvDefineWriter::writeTextLine(const QString &text)
{
    writeText(text);
    writeLineEnd();
}

void KvDefineWriter::writeIndentedLine(int indent, const char *text)
{
    writeIndentedText(indent, text);
    writeLineEnd();
}

void KvDefineWriter::writeIndentedFormattedLine(int indent, const char *format, const QVariant &value)
{
    writeIndentedFormatted(indent, format, value);
    writeLineEnd();
}

void KvDefineWriter::writeFormattedLine(const char *format, const QVariant &value)
{
    writeFormatted(format, value);
    writeLineEnd();
}

void KvDefineWriter::writeFormatted2Line(const char *format, const QVariant &first, const QVariant &second)
{
    writeFormatted2(format, first, second);
    writeLineEnd();
}

void KvDefineWriter::writePinEntry(const QString &name, int indent)
{
    // The macro names use the identifier form of the name, while the comment in the entry shows
    // the name itself, passed through KvCText::comment.
    const QString macro = KvCText::identifier(name);
    writeIndentedFormattedLine(indent, "{ /* %1 */", KvCText::comment(name));
    writeIndentedFormattedLine(indent + 4, "%1_PORT,", macro);
    writeIndentedFormattedLine(indent + 4, "%1_PIN,", macro);
    writeIndentedLine(indent, "},");
}

QString KvDefineWriter::writeCapacitorCheck(const QString &name)
{
    const QString macro = KvCText::identifier(name);
    writeFormattedLine("#if !defined(%1_PORT) || !defined(%1_PIN) || !defined(%1_PORT_NUM)", macro);
    // The macro name replaces all four markers. The finished message is used twice, in the #error
    // line and as the return value, so a caller can report exactly what the C compiler would
    // print.
    const QString message
        = QStringLiteral("%1 Capacitor is not assigned: missing #define %1_PORT, #define %1_PIN, #define %1_PORT_NUM")
              .arg(macro);
    writeFormattedLine("#error %1", message);
    writeTextLine("#endif");
    writeLineEnd();
    return message;
}

QString KvDefineWriter::writeSensorCheck(const QString &name)
{
    const QString macro = KvCText::identifier(name);
    writeFormattedLine("#if !defined(%1_PORT) || !defined(%1_PIN)", macro);
    // Unlike a capacitor, a sensor needs only the port and pin macros, so _PORT_NUM is neither
    // tested nor mentioned.
    const QString message
        = QStringLiteral("%1 Sensor is not assigned: missing #define %1_PORT, #define %1_PIN").arg(macro);
    writeFormattedLine("#error %1", message);
    writeTextLine("#endif");
    writeLineEnd();
    return message;
}

void KvDefineWriter::writeDefineCheck(const char *macro, const char *message)
{
    writeFormattedLine("#if !defined(%1)", QString::fromLatin1(macro));
    // The message comes first and the macro second, giving "#error message: missing #define
    // MACRO".
    writeFormatted2Line("#error %1: missing #define %2", QString::fromLatin1(message), QString::fromLatin1(macro));
    writeTextLine("#endif");
    writeLineEnd();
}

const QString &KvDefineWriter::text()
{
    // The flush makes sure the buffer holds everything written before the call. The result refers
    // to the live buffer: later writes change it, and it must not be used after the writer is
    // gone.
    m_stream.flush();
    return m_buffer;
}

} // namespace orvia::plexa
