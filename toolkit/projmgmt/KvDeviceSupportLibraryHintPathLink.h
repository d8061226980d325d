/*
 * Declares the link that takes its path from a design file at each find, and counts it as
 * confirmed only if KvConfirmedLibrary reports it as the last confirmed one.
 */
#pragma once

#include "toolkit/projmgmt/IKvDeviceSupportLibraryFinderLink.h"

namespace orvia::config_toolkit::projmgmt {

// The library hint stored in the design file.
class KvDeviceSupportLibraryHintPathLink : public IKvDeviceSupportLibraryFinderLink
{
public:
    explicit KvDeviceSupportLibraryHintPathLink(const QString &designFilePath);

    KvDeviceSupportLibrarySource source() const override { return DesignFileHint; }
    KvResultOrError<QString> find() override;
    bool confirms(const QString &foundPath) const override;

private:
    QString m_designFilePath;
};

} // namespace orvia::config_toolkit::projmgmt
