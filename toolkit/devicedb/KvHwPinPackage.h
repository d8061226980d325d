/*
 * Plain data for one die package, filled by the pins reader and also used as a header without pins
 * by the module package reader.
 */
#pragma once

#include "toolkit/devicedb/KvHwPackagePin.h"

#include <QObject>
#include <QString>

#include <vector>

namespace orvia::config_toolkit::korpa_arch {

// One package a die is sold in.
struct KvHwPinPackage
{
    Q_GADGET
public:
    // The readers match these names as text, so renaming one changes which files they accept.
    enum class LayoutType {
        PERIMETER_4_SIDE_OUTER,
        PERIMETER_4_SIDE_INNER,
        PERIMETER_2_SIDE_OUTER,
        PERIMETER_2_SIDE_INNER,
        GRID,
        SPECIAL_CASE
    };
    Q_ENUM(LayoutType)

    QString name;
    LayoutType layout = LayoutType::PERIMETER_4_SIDE_OUTER;
    int x = 0;
    int y = 0;
    std::vector<KvHwPackagePin> pins;
};

} // namespace orvia::config_toolkit::korpa_arch
