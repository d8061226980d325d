#pragma once

#include "toolkit/projmgmt/IKvDeviceSupportLibraryFinderLink.h"

namespace orvia::config_toolkit::projmgmt {

// The library inside the application project (the nearest folder at or above the start path's folder that
// holds a "Makefile") that contains the start path.
class KvDeviceSupportLibraryDefaultLink : public IKvDeviceSupportLibraryFinderLink
{
public:
    explicit KvDeviceSupportLibraryDefaultLink(const QString &startPath);

    KvDeviceSupportLibrarySource source() const override { return Default; }
    KvResultOrError<QString> find() override;
    bool confirms(const QString &foundPath) const override;

private:
    QString m_startPath;
};

// The first "devicesupport.xml" file at or below the folder, nearest first and in name order, following no
// symbolic link; empty when there is none.
QString findDeviceSupportFile(const QString &folder);

} // namespace orvia::config_toolkit::projmgmt
