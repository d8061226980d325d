#pragma once

#include <QString>

#include <stdexcept>

namespace orvia::config_toolkit::fitter::fitlib {

// Thrown when a location text does not parse; the message is the parser's failure text.
class KvFitChipLocationParseException : public std::runtime_error
{
public:
    explicit KvFitChipLocationParseException(const QString &message);
};

} // namespace orvia::config_toolkit::fitter::fitlib
