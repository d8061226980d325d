/*
 * Walks a folder tree and files each readable connectivity definition under its sas name and
 * version. One element budget is passed by pointer through the whole walk, so the files draw on it
 * together, and a file count is kept beside it. Exceeding a limit ends the walk with an error,
 * while other read failures merely skip the file.
 */
#include "toolkit/devicedb/KvIpConnectivityTable.h"

#include "toolkit/devicedb/KvDeviceDbLimits.h"
#include "toolkit/devicedb/KvRegularFile.h"

#include <QCoreApplication>
#include <QDirIterator>

#include <stdexcept>

namespace orvia::config_toolkit::devicedb {

KvResultOrError<std::shared_ptr<KvIpConnectivityTable>> readIpConnectivityTable(const QString &folder, bool validate)
{
    auto table = std::make_shared<KvIpConnectivityTable>();
    // An empty folder text would walk the current directory; a family without a connectivity folder has none.
    if (folder.isEmpty())
        return table;
    const KvDeviceDbLimits &limits = KvDeviceDbLimits::current();
    qint64 elementBudget = limits.maxConnectivityElements;
    qint64 fileCount = 0;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Counted before reading, so files that turn out unreadable count too. With a limit of 3,
        // three files pass and the fourth fails the table.
        if (++fileCount > limits.maxConnectivityFiles)
            return limitExceeded(folder,
                                 KvDeviceDbLimits::refusal(QCoreApplication::translate(
                                                               "orvia::config_toolkit::devicedb::KvIpConnectivityTable",
                                                               "The folder holds more than %1 files")
                                                               .arg(limits.maxConnectivityFiles),
                                                           KvDeviceDbLimits::settingName("maxConnectivityFiles")));
        const auto definition = korpa_orvia::readIpConnectivity(path, validate, &elementBudget);
        // This test must come before isFailure(), whose continue would otherwise pass over an
        // exceeded limit and return a partial table.
        if (definition.code == kLimitExceededCode)
            return definition.error();
        if (definition.isFailure())
            continue;
        // A success without a record breaks what the lines below rely on, so it throws instead of
        // being skipped.
        if (!definition.value())
            throw std::runtime_error(definition.message().toStdString());
        auto &versions = (*table)[definition.value()->sasName];
        // The first one kept is the first that QDirIterator yields, and it promises no sorted
        // order.
        if (!versions.contains(definition.value()->sasVersion))
            versions.insert(definition.value()->sasVersion, definition.value());
    }
    return table;
}

} // namespace orvia::config_toolkit::devicedb
