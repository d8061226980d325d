/*
 * Converts between texts and the values they stand for, and escapes or fills in texts for
 * generated output. The functions keep no state between calls beyond constant texts and
 * expressions built on first use; readTextFile also depends on the file system, and lowerCased on
 * the global locale. The number tests share two helpers: one anchors a pattern, and the other
 * relies on that anchoring to judge the whole text.
 */
#include "base/KvStringUtils.h"

#include <QFile>
#include <QRegularExpression>

#include <locale>

namespace orvia::config_toolkit {

namespace {

bool matchesWhole(const QRegularExpression &expression, const QString &text)
{
    return expression.match(text).hasMatch();
}

QRegularExpression wholeTextExpression(const char *pattern)
{
    // Without the anchors a match anywhere would do, and "12ab" would pass as an integer.
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
}

QString characterReference(QChar character)
{
    // Only the digits are raised, because XML wants the "x" in lower case: U+00E9 gives "&#xE9;".
    return QStringLiteral("&#x") + QString::number(character.unicode(), 16).toUpper() + QLatin1Char(';');
}

QString basePrefix(int base)
{
    switch (base) {
    case 8:
        return QStringLiteral("0");
    case 16:
        return QStringLiteral("0x");
    default:
        return QString();
    }
}

} // namespace

const QString &boolToString(bool value)
{
    static const QString trueText = QStringLiteral("true");
    static const QString falseText = QStringLiteral("false");
    return value ? trueText : falseText;
}

bool stringToBool(const QString &text)
{
    static const QString trueText = QStringLiteral("true");
    return text.compare(trueText, Qt::CaseInsensitive) == 0;
}

QString rangeToString(const QString &first, const QString &second)
{
    static const QString format = QStringLiteral("%1-%2");
    // Both places are filled in one pass, so a "%2" inside first stays as it is.
    return format.arg(first, second);
}

KvResultOrError<std::pair<QString, KvVersion>> parseRange(const QString &text)
{
    // Empty parts count: "-1.2" gives an empty name with version 1.2, while "a-b-1.2" has three
    // parts and fails.
    const QStringList parts = text.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return KvError(QStringLiteral("Exactly 1 dash should be in the string."));
    const KvResultOrError<KvVersion> version = KvVersion::fromString(parts.at(1));
    if (version.isFailure())
        return version.error();
    return std::make_pair(parts.at(0), version.value());
}

QString toCIdentifier(const QString &text)
{
    QString identifier;
    // The empty test comes first because at(0) needs a character. A leading digit counts as if a
    // separator stood before it: "3.3 V" becomes "_3_3_V".
    bool separatorPending = text.isEmpty() || text.at(0).isDigit();
    for (const QChar character : text) {
        if (!character.isLetterOrNumber()) {
            // The "_" is written only once another kept character follows, so "abc--" ends as
            // "abc".
            separatorPending = true;
            continue;
        }
        if (separatorPending) {
            identifier += QLatin1Char('_');
            separatorPending = false;
        }
        identifier += character;
    }
    return identifier;
}

void escapeForComment(QString &text)
{
    text.replace(QLatin1Char('*'), QStringLiteral("&#x2A;"));
    for (int i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        // The replacement is pure ASCII, so the scan passes over it without escaping it again. One
        // replace() covers every later occurrence of the character too.
        if (character.unicode() > 127)
            text.replace(character, characterReference(character));
    }
}

QString readTextFile(const QString &path)
{
    QFile file(path);
    // The caller cannot tell an unreadable file from an empty one.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool isIntegerText(const QString &text)
{
    static const QRegularExpression expression = wholeTextExpression("[0-9]+");
    return matchesWhole(expression, text);
}

bool isFloatText(const QString &text)
{
    // Accepts "5", "1.5" and ".5", but not "5.", a sign or an exponent.
    static const QRegularExpression expression = wholeTextExpression("([0-9]*[.])?[0-9]+");
    return matchesWhole(expression, text);
}

bool isHexText(const QString &text)
{
    static const QRegularExpression expression = wholeTextExpression("0[xX][0-9a-fA-F]+");
    return matchesWhole(expression, text);
}

QString formatInteger(unsigned int value, int base, int width)
{
    // toUpper() applies to the digits alone, and the width does not count the prefix: 255 in base
    // 16 with width 4 gives "0x00FF".
    return basePrefix(base) + QStringLiteral("%1").arg(value, width, base, QLatin1Char('0')).toUpper();
}

void replaceMarker(const char *name, const QString &value, QString &text)
{
    const QString marker = QStringLiteral("${KvMark") + QString::fromUtf8(name) + QLatin1Char('}');
    text.replace(marker, value, Qt::CaseSensitive);
}

void replaceMarkers(const std::vector<std::pair<const char *, QString>> &markers, QString &text)
{
    // The order matters: a marker inside an inserted value is replaced too when its own pair comes
    // later.
    for (const auto &[name, value] : markers)
        replaceMarker(name, value, text);
}

std::string lowerCased(std::string text)
{
    const auto &ctype = std::use_facet<std::ctype<char>>(std::locale());
    // The facet takes a plain char, so bytes above 127 need no cast, as the C library's tolower()
    // would.
    for (char &c : text)
        c = ctype.tolower(c);
    return text;
}

} // namespace orvia::config_toolkit
