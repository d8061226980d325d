#pragma once

#include "base/KvResultOrError.h"
#include "base/KvVersion.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace orvia::config_toolkit {

// "true" or "false".
const QString &boolToString(bool value);
// True exactly when the text is "true" in any letter case.
bool stringToBool(const QString &text);

// A name and a version joined by one dash, such as "abc-1.2".
QString rangeToString(const QString &first, const QString &second);
KvResultOrError<std::pair<QString, KvVersion>> parseRange(const QString &text);

// Letters and numbers kept; every run of other characters between them becomes one "_"; a leading "_" when
// the text starts with a digit or another character.
QString toCIdentifier(const QString &text);

// Makes a text safe inside a C block comment: "*" and every non-ASCII character become character references.
void escapeForComment(QString &text);

// The whole file as UTF-8 with line feeds only; an empty text when it cannot be read.
QString readTextFile(const QString &path);

bool isIntegerText(const QString &text);
bool isFloatText(const QString &text);
bool isHexText(const QString &text);

// The value in the base with at least width upper-case digits padded with "0" (a negative width pads on the
// right), after "0" for base 8 and "0x" for base 16.
QString formatInteger(unsigned int value, int base, int width);

// Replaces every "${KvMark<name>}" in the text by the value.
void replaceMarker(const char *name, const QString &value, QString &text);
void replaceMarkers(const std::vector<std::pair<const char *, QString>> &markers, QString &text);

// The text lowered byte by byte through the global locale's ctype, which the program leaves at the classic C
// locale.
std::string lowerCased(std::string text);

} // namespace orvia::config_toolkit
