#pragma once

#include "shell/KvResultOrError.h"
#include "toolkit/devicedb/KvHwBlockProfile.h"

#include <QRegularExpression>
#include <QString>

#include <memory>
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
};

KvResultOrError<std::shared_ptr<KvKorpaStudioArchView>> readKorpaStudioArchView(const QString &path, bool validate);

} // namespace orvia::config_toolkit::devicedb
