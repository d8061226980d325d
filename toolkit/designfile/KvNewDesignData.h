#pragma once

#include "toolkit/designfile/KvFileManager.h"
#include "toolkit/projmgmt/KvDeviceSupportLibrarySource.h"

#include <QString>
#include <QStringList>

namespace orvia::config_toolkit {

// What the user gave for a new design: the device part numbers (the MCU first, then the chosen companions) and the
// device support library with where it was found.
class KvNewDesignData : public KvOpenNewFileData
{
public:
    KvNewDesignData(int result, const QString &fileName, const QStringList &deviceMpns, const QString &libraryPath,
                    int librarySource);

    QStringList deviceMpns;
    QString libraryPath;
    // A projmgmt::KvDeviceSupportLibrarySource number.
    int librarySource = projmgmt::Default;
};

} // namespace orvia::config_toolkit
