#pragma once

#include "toolkit/projmgmt/KvDeviceSupportLibrarySource.h"

#include <QString>
#include <QStringList>

namespace orvia::config_toolkit {

// What the new-design dialog offers for the file name and library typed so far: the devices the library
// supports and where that library was found. The design-file manager computes it each time either changes.
struct KvNewDesignDataUpdate
{
    QStringList mcuDevices;
    QStringList companionDevices;
    QString libraryPath;
    int librarySource = projmgmt::Default;
};

} // namespace orvia::config_toolkit
