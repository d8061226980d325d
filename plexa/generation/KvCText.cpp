#include "plexa/generation/KvCText.h"

namespace orvia::plexa {

namespace {

bool isIdentifierCharacter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool breaksLine(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

} // namespace

QString KvCText::identifierPart(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (!isIdentifierCharacter(c))
            c = QLatin1Char('_');
    }
    return result;
}

QString KvCText::identifier(const QString &text)
{
    QString result = identifierPart(text);
    if (result.isEmpty() || result.at(0).isDigit())
        result.prepend(QLatin1Char('_'));
    return result;
}

QString KvCText::comment(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (breaksLine(c))
            c = QLatin1Char(' ');
        if (!result.isEmpty()) {
            const QChar last = result.back();
            const bool opensOrCloses = (last == QLatin1Char('*') && c == QLatin1Char('/'))
                || (last == QLatin1Char('/') && c == QLatin1Char('*'));
            const bool trigraph = last == QLatin1Char('?') && c == QLatin1Char('?');
            if (opensOrCloses || trigraph)
                result += QLatin1Char(' ');
        }
        result += c;
    }
    return result;
}

QString KvCText::errorText(const QString &text)
{
    QString result = comment(text);
    while (result.endsWith(QLatin1Char('\\')))
        result.chop(1);
    return result;
}

} // namespace orvia::plexa
