/*
 * Carries a Qt message through std::runtime_error, so what() returns it as UTF-8 bytes.
 */
#include "toolkit/devicedb/KvFitChipLocationParseException.h"

namespace orvia::config_toolkit::fitter::fitlib {

KvFitChipLocationParseException::KvFitChipLocationParseException(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

} // namespace orvia::config_toolkit::fitter::fitlib
