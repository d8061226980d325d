#pragma once

namespace orvia::config_toolkit::parameters {

// The kind numbers of live parameters and of the templates they are made from. Kept as plain int constants:
// parameters report them through kind() and templates carry them as a field, so that code outside this library
// can tell the kinds apart without run-time type information.
struct KvParamKind
{
    enum : int {
        String = 0,
        Bool = 1,
        Choice = 2,
        Custom = 3,
        Doc = 4,
        Mux = 5,
        Range = 6,
        Signal = 7,
        Block = 8,
    };
};

} // namespace orvia::config_toolkit::parameters
