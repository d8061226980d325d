/*
 * Passes a KvError's message on as a standard runtime_error, with the text converted to UTF-8
 * bytes.
 */
#include "toolkit/fitter/fitlib/KvFitChipBuilderException.h"

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

KvFitChipBuilderException::KvFitChipBuilderException(const KvError &error)
    : std::runtime_error(error.message().toUtf8().toStdString())
{
}

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
