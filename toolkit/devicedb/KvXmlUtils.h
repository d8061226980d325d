#pragma once

#include "base/KvError.h"

#include <QByteArray>
#include <QString>
#include <QStringRef>

class QFileDevice;

namespace orvia::config_toolkit::xml_utils {

// The boolean attribute rule: "true" in any letter case, or exactly "1".
bool parseXmlBool(const QString &text);
bool parseXmlBool(const QStringRef &text);

// Validates an open file under its own file name against the schema (a resource schema is compiled once per process).
KvError validateWithSchema(QFileDevice &file, const QString &schemaPath);
// Opens and validates a file as stored; "%1: %2" when it cannot be opened or declares entities.
KvError validateFileWithSchema(const QString &path, const QString &schemaPath);

// Refuses XML content that declares entities, with "%1: %2" and the path (code kLimitExceededCode): a few
// declared entities expand to gigabytes of text in attribute values and element text, and library files use none.
KvError refuseEntityDeclarations(const QString &path, const QByteArray &content);

} // namespace orvia::config_toolkit::xml_utils
