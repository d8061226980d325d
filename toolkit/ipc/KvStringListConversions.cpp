/*
 * Converts text lists between QString and UTF-8 std::string in both directions, keeping order,
 * duplicates and empty entries; bytes that are not valid UTF-8 do not survive the round trip.
 */
#include "toolkit/ipc/KvStringListConversions.h"

namespace orvia::config::ipc {

QStringList toQStringList(const std::vector<std::string> &strings)
{
    QStringList list;
    for (const std::string &string : strings)
        list.append(QString::fromStdString(string));
    return list;
}

std::vector<std::string> toStdStringVector(const QStringList &strings)
{
    std::vector<std::string> vector;
    vector.reserve(static_cast<std::size_t>(strings.size()));
    for (const QString &string : strings)
        vector.push_back(string.toStdString());
    return vector;
}

} // namespace orvia::config::ipc
