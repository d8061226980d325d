#pragma once

#include "toolkit/projmgmt/IKvDeviceSupportLibraryFinderLink.h"

namespace orvia::config_toolkit::projmgmt {

// The tool suite's root: the nearest folder at or above the start folder (the program's folder when empty) that
// holds a "tools" folder. The walk stops at the stop folder, or at the root when the stop folder is empty.
class KvDeviceSupportLibrarySdkLink : public IKvDeviceSupportLibraryFinderLink
{
public:
    KvDeviceSupportLibrarySdkLink(const QString &startFolder, const QString &stopFolder);

    KvDeviceSupportLibrarySource source() const override { return Sdk; }
    KvResultOrError<QString> find() override;
    bool confirms(const QString &) const override { return true; }

private:
    QString m_startFolder;
    QString m_stopFolder;
};

} // namespace orvia::config_toolkit::projmgmt
