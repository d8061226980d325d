#pragma once

#include "toolkit/codegen/KvDesignRoutingData.h"

#include <QString>

#include <vector>

namespace orvia::config_toolkit::config_hw::codegen {

// One source of the connectivity files' text: from the routes of one device it derives the headers its statements
// need, lines for the header file and statements for the init function. Before the first generate, and for an
// empty route map, all three are empty; each generate replaces what the previous one gave.
class IKvConnectivityGenContributor
{
public:
    virtual ~IKvConnectivityGenContributor() = default;

    // Header base names without ".h".
    virtual std::vector<QString> includes() const = 0;
    // Header lines without line ends.
    virtual std::vector<QString> headerText() const = 0;
    // Init function statements without the leading tab and the line end.
    virtual std::vector<QString> sourceText() const = 0;
    virtual void generate(const KvDeviceRoutes &routes) = 0;
};

} // namespace orvia::config_toolkit::config_hw::codegen
