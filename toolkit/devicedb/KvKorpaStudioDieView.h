#pragma once

#include "base/KvResultOrError.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace orvia::config_toolkit::devicedb {

// The schematic files of one diagram.
struct KvSchematicPaths
{
    QString visPath;
    QString semPath;
    QString ipPath;
};

// A die's studio view: diagram schematics, module package files by module name, the SVD file, and an optional
// override of the family's user-controllable-MCU flag.
struct KvKorpaStudioDieView
{
    KvSchematicPaths clocks;
    KvSchematicPaths analog;
    QHash<QString, QString> modules;
    QString svdPath;
    std::optional<bool> hasUserControllableMcu;
};

KvResultOrError<std::shared_ptr<KvKorpaStudioDieView>> readKorpaStudioDieView(const QString &path, bool validate);

} // namespace orvia::config_toolkit::devicedb
