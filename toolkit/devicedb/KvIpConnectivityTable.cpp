#include "toolkit/devicedb/KvIpConnectivityTable.h"

#include <QDirIterator>

#include <stdexcept>

namespace orvia::config_toolkit::devicedb {

KvResultOrError<std::shared_ptr<KvIpConnectivityTable>> readIpConnectivityTable(const QString &folder, bool validate)
{
    auto table = std::make_shared<KvIpConnectivityTable>();
    // An empty folder text would walk the current directory; a family without a connectivity folder has none.
    if (folder.isEmpty())
        return table;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const auto definition = korpa_orvia::readIpConnectivity(files.next(), validate);
        if (definition.isFailure())
            continue;
        if (!definition.value())
            throw std::runtime_error(definition.message().toStdString());
        auto &versions = (*table)[definition.value()->sasName];
        if (!versions.contains(definition.value()->sasVersion))
            versions.insert(definition.value()->sasVersion, definition.value());
    }
    return table;
}

} // namespace orvia::config_toolkit::devicedb
