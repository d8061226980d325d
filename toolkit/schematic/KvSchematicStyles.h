/*
 * Declares accessors that hand out read-only references, so callers share one object and copy it
 * when they need a variant.
 */
#pragma once

#include "toolkit/schematic/KvShapeStyleSet.h"

#include <string>

namespace orvia::config_toolkit::schematic {

// The colours and styles every drawing shares, made once on first use.
const std::string &colorGreen();
const std::string &colorBlack();
const std::string &colorGrey();
const std::string &colorLightGrey();
const std::string &colorOrange();
const std::string &colorRed();
const std::string &colorWhite();
const std::string &colorYellow();
const std::string &colorNone();
const KvShapePen &penGrey();
const KvShapePen &penBlack();
const KvShapePen &penNone();
const KvShapeStyle &errorStyle();
const KvShapeStyle &greyFillStyle();
const KvShapeStyle &blackFillStyle();
const KvShapeStyle &emptyStyle();
// KvShape can point at this object without owning it, so it must stay a lasting object and not
// become a temporary.
const KvShapeStyleSet &emptyStyleSet();

} // namespace orvia::config_toolkit::schematic
