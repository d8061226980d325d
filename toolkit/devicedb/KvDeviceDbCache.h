#pragma once

#include "base/KvResultOrError.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>

#include <boost/any.hpp>
#include <memory>
#include <stdexcept>

namespace orvia::config_toolkit::devicedb {

// The outcome of every device-database load, failures included, kept under the file's path (or another key for
// objects built in memory) for the cache's life. Each key is loaded at most once.
class KvDeviceDbCache
{
public:
    template<typename T> using Result = KvResultOrError<std::shared_ptr<T>>;
    template<typename T> using Loader = Result<T> (*)(const QString &path, bool validate);

    // The result stored for the key, loading it on first use; "Incorrect file type while parsing '%1'." when the
    // key holds another type. The validate flag of the first load is the one that counts.
    template<typename T> KvResultOrError<const T *> getOrLoad(const QString &key, bool validate, Loader<T> loader)
    {
        return getOrLoadWith<T>(key, validate, loader);
    }

    // As getOrLoad with any callable (key, validate) -> Result<T>. An exception of the loader stores nothing.
    template<typename T, typename Load>
    KvResultOrError<const T *> getOrLoadWith(const QString &key, bool validate, Load &&loader)
    {
        auto found = m_entries.find(key);
        if (found == m_entries.end())
            found = m_entries.insert(key, boost::any(Result<T>(loader(key, validate))));
        const auto *stored = boost::any_cast<Result<T>>(&found.value());
        if (!stored)
            return KvError(QCoreApplication::translate("orvia::config_toolkit::devicedb::KvDeviceDbCache",
                                                       "Incorrect file type while parsing '%1'.")
                               .arg(key));
        if (stored->isFailure())
            return stored->error();
        if (!stored->value())
            throw std::runtime_error(stored->message().toStdString());
        return KvResultOrError<const T *>(stored->value().get());
    }

    int size() const { return m_entries.size(); }

private:
    QHash<QString, boost::any> m_entries;
};

} // namespace orvia::config_toolkit::devicedb
