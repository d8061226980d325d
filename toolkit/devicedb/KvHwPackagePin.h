#pragma once

#include <QString>

#include <vector>

namespace orvia::config_toolkit::korpa_arch {

// One pin of a package: its place, its name and the names of the die pads it bonds.
struct KvHwPackagePin
{
    QString position;
    QString name;
    QString position2;
    std::vector<QString> pads;
};

} // namespace orvia::config_toolkit::korpa_arch
