#pragma once

#include "toolkit/projmgmt/IKvDeviceSupportLibraryFinderLink.h"

namespace orvia::config_toolkit::projmgmt {

// A path the user gave, on the command line or in a prompt.
class KvDeviceSupportLibraryOverrideLink : public IKvDeviceSupportLibraryFinderLink
{
public:
    KvDeviceSupportLibraryOverrideLink(const QString &path, KvDeviceSupportLibrarySource source);

    KvDeviceSupportLibrarySource source() const override { return m_source; }
    KvResultOrError<QString> find() override;
    bool confirms(const QString &) const override { return true; }

private:
    QString m_path;
    KvDeviceSupportLibrarySource m_source;
};

} // namespace orvia::config_toolkit::projmgmt
