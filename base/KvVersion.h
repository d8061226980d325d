#pragma once

#include "base/KvResultOrError.h"

#include <QString>

namespace orvia::config_toolkit {

// A dotted version of up to four components; -1 marks a component that is not given.
struct KvVersion
{
    int major = 0;
    int minor = 0;
    int patch = -1;
    int build = -1;

    KvVersion() = default;
    KvVersion(int major, int minor, int patch = -1, int build = -1);

    static KvResultOrError<KvVersion> fromString(const QString &text);
    // A copy of value with every component cleared where the pattern leaves it out.
    static KvVersion maskedBy(const KvVersion &pattern, const KvVersion &value);

    QString toString(bool full = true) const;

    bool operator==(const KvVersion &other) const;
    bool operator!=(const KvVersion &other) const { return !(*this == other); }
    bool operator<(const KvVersion &other) const;
    bool operator<=(const KvVersion &other) const { return *this == other || *this < other; }
    bool operator>(const KvVersion &other) const { return !(*this <= other); }
    bool operator>=(const KvVersion &other) const { return !(*this < other); }
};

} // namespace orvia::config_toolkit
