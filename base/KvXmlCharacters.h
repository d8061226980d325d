#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvia::config_toolkit {

// The characters an XML 1.0 document can hold: tab, line feed, carriage return, and the code points from
// U+0020 up, without the surrogates and U+FFFE, U+FFFF. Anything else, written into a file, makes the whole
// file unreadable, so a text bound for an XML file is checked before it is taken.
class KvXmlCharacters
{
public:
    // The index of the first character of the text that XML cannot hold (a lone surrogate included); -1 when
    // there is none.
    static int firstInvalid(const QString &text);
    // The same for UTF-8 bytes; bytes that are not valid UTF-8 count as invalid. -1 when there is none.
    static int firstInvalid(const QByteArray &utf8);

    // "U+000B" for the character at that index of the text (the whole code point of a pair).
    static QString describe(const QString &text, int index);
    // "The text holds the character U+000B, which an XML file cannot hold." for the first such character, or
    // an empty text when there is none.
    static QString refusal(const QString &text);
    // The refusal of the first text that holds such a character; empty when every text can be written.
    static QString refusal(const QStringList &texts);
};

} // namespace orvia::config_toolkit
