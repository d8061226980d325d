#pragma once

#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/personalities/KvPersonalityFirmware.h"

#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::config_hw::codegen {

// The firmware of one placed personality as the section writers take it: the template's items, the
// instance's expression context (not owned) and the instance's aliases.
struct KvFirmwareRecord
{
    personalities::KvPersonalityFirmware items;
    expressions::IKvExprContext *context = nullptr;
    QStringList aliases;
};

// A configuration tool to start: the program and its arguments.
using KvToolInvocation = std::pair<std::string, std::vector<std::string>>;

} // namespace orvia::config_toolkit::config_hw::codegen
