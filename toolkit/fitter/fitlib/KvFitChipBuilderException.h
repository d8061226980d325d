#pragma once

#include "base/KvError.h"

#include <stdexcept>

namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder {

// Device data that cannot be loaded or is inconsistent; the design manager turns it into an empty chip.
class KvFitChipBuilderException : public std::runtime_error
{
public:
    explicit KvFitChipBuilderException(const KvError &error);
};

} // namespace orvia::config_toolkit::fitter::fitlib::fitchipbuilder
