#pragma once

#include <QString>

namespace orvia::plexa {

// Makes text from the configuration safe where it lands in generated C: names and messages are the user's
// and may hold anything, yet they must never end a comment, break a line or form a broken identifier.
class KvCText
{
public:
    // The text with every character outside [A-Za-z0-9_] replaced by "_", and "_" put in front when it is
    // empty or starts with a digit. Valid identifiers come back unchanged.
    static QString identifier(const QString &text);
    // The text with every character outside [A-Za-z0-9_] replaced by "_", for a part inside an identifier.
    static QString identifierPart(const QString &text);
    // The text with line breaks and other control characters made blanks, and "/*", "*/" and "??" split by a
    // blank, so that it stays inside one line and one comment.
    static QString comment(const QString &text);
    // The comment form without trailing backslashes, for the end of an "#error" line.
    static QString errorText(const QString &text);
};

} // namespace orvia::plexa
