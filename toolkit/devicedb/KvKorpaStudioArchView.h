#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvHwBlockProfile.h"

#include <QMutex>
#include <QRegularExpression>
#include <QString>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::devicedb {

// A device family's studio arch view: where its connectivity and wounding files lie, how pins and ports are
// named, and which hardware-block profiles the configurator offers.
struct KvKorpaStudioArchView
{
    QString connectivityDir;
    QString woundingFile;
    QString pinResourceType;
    QString portResourceType;
    bool hasUserControllableMcu = true;
    // Each profile with its anchored resource pattern, in document order.
    std::vector<std::pair<KvHwBlockProfile, QRegularExpression>> profiles;

    // The index in profiles of the first profile whose pattern matches the location, or -1. The answer for each
    // location is kept: an open design asks for the same few locations many times.
    int profileIndexOf(const QString &location) const;

private:
    mutable QMutex m_profileIndexLock;
    mutable std::unordered_map<QString, int> m_profileIndexOfLocation;
};

KvResultOrError<std::shared_ptr<KvKorpaStudioArchView>> readKorpaStudioArchView(const QString &path, bool validate);

} // namespace orvia::config_toolkit::devicedb
