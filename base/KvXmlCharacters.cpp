/*
 * Finds the first character an XML 1.0 document cannot hold, in UTF-16 text or in raw UTF-8 bytes,
 * and words a message about it. Both searches share one test of code points; the byte search
 * decodes first and turns malformed input into a value that test refuses. The index returned
 * counts UTF-16 units for a QString and bytes for a QByteArray, with -1 when nothing is found.
 */
#include "base/KvXmlCharacters.h"

#include <QCoreApplication>

namespace orvia::config_toolkit {

namespace {

bool isXmlCharacter(uint codePoint)
{
    if (codePoint < 0x20)
        return codePoint == 0x9 || codePoint == 0xA || codePoint == 0xD;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
        return false;
    // The upper limit also refuses 0xFFFFFFFF, the mark decodeUtf8At returns for malformed bytes.
    return codePoint != 0xFFFE && codePoint != 0xFFFF && codePoint <= 0x10FFFF;
}

// The length of a UTF-8 sequence from its lead byte; 0 for a byte that cannot start one.
int utf8SequenceLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could start only overlong forms, and leads above 0xF4 only values beyond
    // 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The code point of the sequence at index, or 0xFFFFFFFF when the sequence is not well formed UTF-8.
uint decodeUtf8At(const QByteArray &bytes, int index, int length)
{
    // Checked before any byte is read, so a sequence cut off at the end counts as malformed.
    if (length == 0 || index + length > bytes.size())
        return 0xFFFFFFFF;
    const auto byteAt = [&bytes, index](int offset) { return uchar(bytes.at(index + offset)); };
    if (length == 1)
        return byteAt(0);
    // The mask keeps the payload bits of the lead byte, 0x0F for length 3. E2 82 AC grows from 0x2
    // through 0x82 to 0x20AC.
    uint codePoint = byteAt(0) & (0x7F >> length);
    for (int offset = 1; offset < length; ++offset) {
        if ((byteAt(offset) & 0xC0) != 0x80)
            return 0xFFFFFFFF;
        codePoint = (codePoint << 6) | (byteAt(offset) & 0x3F);
    }
    // Overlong forms: the shortest sequence is the only valid one.
    static const uint smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    // E0 82 A9 decodes to 0xA9, below the 0x800 that three bytes must reach, and is refused.
    return codePoint < smallest[length] ? 0xFFFFFFFF : codePoint;
}

} // namespace

int KvXmlCharacters::firstInvalid(const QString &text)
{
    const int size = text.size();
    for (int index = 0; index < size; ++index) {
        const QChar character = text.at(index);
        // A proper pair encodes 0x10000 to 0x10FFFF, which is all allowed, so both halves are
        // skipped. A lone half falls through to the test and is refused.
        if (character.isHighSurrogate() && index + 1 < size && text.at(index + 1).isLowSurrogate()) {
            ++index;
            continue;
        }
        if (!isXmlCharacter(character.unicode()))
            return index;
    }
    return -1;
}

int KvXmlCharacters::firstInvalid(const QByteArray &utf8)
{
    const int size = utf8.size();
    for (int index = 0; index < size;) {
        const uchar lead = uchar(utf8.at(index));
        // Most of a document is ASCII above the control characters.
        if (lead >= 0x20 && lead < 0x80) {
            ++index;
            continue;
        }
        const int length = utf8SequenceLength(lead);
        // A length of 0 always returns here, so the step below moves the index forward.
        if (!isXmlCharacter(decodeUtf8At(utf8, index, length)))
            return index;
        index += length;
    }
    return -1;
}

QString KvXmlCharacters::describe(const QString &text, int index)
{
    uint codePoint = text.at(index).unicode();
    if (text.at(index).isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        codePoint = QChar::surrogateToUcs4(text.at(index), text.at(index + 1));
    // Pads to at least four digits: 0x1 gives "U+0001", and 0x1F600 keeps its five.
    return QStringLiteral("U+") + QString::number(codePoint, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString KvXmlCharacters::refusal(const QString &text)
{
    const int index = firstInvalid(text);
    // An empty result means no objection; the list overload relies on this to go on to the next
    // text.
    if (index < 0)
        return QString();
    return QCoreApplication::translate("KvXmlCharacters",
                                       "The text holds the character %1, which an XML file cannot hold.")
        .arg(describe(text, index));
}

QString KvXmlCharacters::refusal(const QStringList &texts)
{
    for (const QString &text : texts) {
        const QString refused = refusal(text);
        if (!refused.isEmpty())
            return refused;
    }
    return QString();
}

} // namespace orvia::config_toolkit
