#pragma once

#include <QIcon>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace orvia::config_toolkit {

// The kind of a notice; a lower level is more severe. Two types are the same when level and name are equal.
struct KvNoticeType
{
    int level = -1;
    QString name;
    QString pluralName;
    QIcon icon;

    KvNoticeType() = default;
    KvNoticeType(int level, const QString &name, const QString &pluralName, const QIcon &icon);

    // The type of a backend notice severity (ERROR 0, WARNING 1, INFO 2); any other value throws.
    static const KvNoticeType &fromSeverity(int severity);
    static int metaTypeId();
    // The type held by the variant, or the default type (level -1) when it holds something else.
    static KvNoticeType fromVariant(const QVariant &variant);
    QVariant toVariant() const;

    bool operator==(const KvNoticeType &other) const { return level == other.level && name == other.name; }
    bool operator!=(const KvNoticeType &other) const { return !(*this == other); }
};

const KvNoticeType &errorNoticeType();
const KvNoticeType &warningNoticeStyle();
const KvNoticeType &taskNoticeStyle();
const KvNoticeType &infoNoticeStyle();
const KvNoticeType &sideEffectNoticeStyle();

} // namespace orvia::config_toolkit

Q_DECLARE_METATYPE(orvia::config_toolkit::KvNoticeType)
