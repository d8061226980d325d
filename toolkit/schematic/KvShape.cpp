#include "toolkit/schematic/KvShape.h"

#include "toolkit/schematic/KvSchematicStyles.h"

#include <utility>

namespace orvia::config_toolkit::schematic {

KvShape::KvShape(std::string id, std::string tooltip, double zOrder, std::string tags)
    : id(std::move(id))
    , tooltip(std::move(tooltip))
    , zOrder(zOrder)
    , tags(std::move(tags))
{
    // Room for the three states a shape-file shape gets, so that giving them never rehashes.
    stateStyles.reserve(3);
}

KvShape::~KvShape() = default;

void KvShape::setStyleSet(const std::string &state, const KvShapeStyleSet &set)
{
    stateStyles[state] = set;
}

const KvShapeStyleSet &KvShape::styleSet(const std::string &state) const
{
    const auto found = stateStyles.find(state);
    return found == stateStyles.end() ? emptyStyleSet() : found->second;
}

} // namespace orvia::config_toolkit::schematic
