#pragma once

#include <QString>

#include <stdexcept>

class QXmlStreamReader;

namespace orvia::config_toolkit::xml_utils {

// The exception of the XML readers; the file, line and column forms read "%1(%2,%3): %4".
class KvXmlParseException : public std::runtime_error
{
public:
    explicit KvXmlParseException(const QString &message);
    KvXmlParseException(const QString &file, int line, int column, const QString &message);
    KvXmlParseException(QXmlStreamReader &reader, const QString &message);
};

} // namespace orvia::config_toolkit::xml_utils
