#pragma once

#include "toolkit/schematic/KvShapeStyle.h"

#include <string>

namespace orvia::config_toolkit::schematic {

// The four looks of one shape in one state.
struct KvShapeStyleSet
{
    KvShapeStyle styleNormal;
    KvShapeStyle styleSelected;
    KvShapeStyle styleError;
    KvShapeStyle styleSelectable;

    KvShapeStyleSet() = default;
    KvShapeStyleSet(KvShapeStyle normal, KvShapeStyle selected, KvShapeStyle error, KvShapeStyle selectable);
    // The selectable style is a copy of the normal one.
    KvShapeStyleSet(KvShapeStyle normal, KvShapeStyle selected, KvShapeStyle error);
    // One style in all four places.
    static KvShapeStyleSet uniform(const KvShapeStyle &style);

    // By the error style first, then normal, selected and selectable: the order that names the sets.
    bool operator<(const KvShapeStyleSet &other) const;
    bool operator==(const KvShapeStyleSet &other) const;
    bool operator!=(const KvShapeStyleSet &other) const { return !(*this == other); }
};

// A style set with the name a drawing's style table gives it.
struct KvNamedStyleSet : KvShapeStyleSet
{
    std::string name;

    KvNamedStyleSet() = default;
    KvNamedStyleSet(std::string name, KvShapeStyle normal, KvShapeStyle selected, KvShapeStyle error,
                    KvShapeStyle selectable);
    KvNamedStyleSet(std::string name, const KvShapeStyleSet &set);
};

} // namespace orvia::config_toolkit::schematic
