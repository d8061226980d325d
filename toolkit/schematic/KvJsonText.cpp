#include "toolkit/schematic/KvJsonText.h"

#include <QByteArray>
#include <QLocale>

#include <cmath>

namespace orvia::config_toolkit::schematic {

void KvJsonText::separate()
{
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (!first)
        text += ',';
    first = false;
}

void KvJsonText::key(const char *name)
{
    separate();
    text += '"';
    text += name;
    text += "\":";
    afterKey = true;
}

void KvJsonText::string(const std::string &value)
{
    static const char hex[] = "0123456789abcdef";
    separate();
    text += '"';
    // Runs of characters that need no escape are copied whole.
    size_t run = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20)
            continue;
        text.append(value, run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            text += "\\\"";
            break;
        case '\\':
            text += "\\\\";
            break;
        case '\b':
            text += "\\b";
            break;
        case '\f':
            text += "\\f";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\t':
            text += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                text += "\\u00";
                text += hex[(c >> 4) & 0xf];
                text += hex[c & 0xf];
            }
        }
    }
    text.append(value, run, value.size() - run);
    text += '"';
}

void KvJsonText::number(double value)
{
    separate();
    if (!std::isfinite(value)) {
        text += "null";
        return;
    }
    // Qt keeps a whole number below 2^53 as an integer and writes its digits; a larger whole number below 2^64
    // in its shortest digits padded with zeros (2^62 reads 4611686018427388000); anything else in the shorter of
    // the plain and exponent forms.
    const double magnitude = std::abs(value);
    const bool whole = value == std::trunc(value);
    if (whole && magnitude < 9007199254740992.0) {
        text += std::to_string(static_cast<long long>(value));
        return;
    }
    const char format = whole && magnitude < 18446744073709551616.0 ? 'f' : 'g';
    text += QByteArray::number(value, format, QLocale::FloatingPointShortest).toStdString();
}

void KvJsonText::null()
{
    separate();
    text += "null";
}

void KvJsonText::emptyObject()
{
    separate();
    text += "{}";
}

} // namespace orvia::config_toolkit::schematic
