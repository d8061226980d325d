#pragma once

#include "base/KvVersion.h"

#include <QHash>
#include <QString>

namespace orvia::config_toolkit {

// The toolkit's own version and product texts, read from a key=value text (by default the toolkit's
// ":/resources/version.txt"). The first line of a key wins; a missing or unreadable "Version" reads as 0.0.0.0.
class KvVersionInfo
{
public:
    KvVersionInfo();
    explicit KvVersionInfo(const QString &path);

    // The value of the key, or a null text when the key is absent.
    QString value(const QString &key) const;
    const KvVersion &version() const { return m_version; }

    static QString suiteName();
    static QString ideName();
    // The years of the maker's rights notice in generated file headers.
    static int noticeFirstYear();
    static int noticeLastYear();

private:
    void read(const QString &path);

    KvVersion m_version { 0, 0, 0, 0 };
    QHash<QString, QString> m_values;
};

// The application's display name, a blank and its version, such as "Plexa Configurator 2.0.0.1483".
QString applicationNameAndVersion();

} // namespace orvia::config_toolkit
