#pragma once

#include "toolkit/expressions/KvExprItem.h"
#include "toolkit/expressions/KvExprKind.h"

#include <QCoreApplication>
#include <QString>
#include <QVariant>

#include <iosfwd>
#include <optional>

namespace orvia::config_toolkit::expressions {

class KvExprTypeMgr;

// A type of the expression language: which values it holds and how items of every kind convert to it.
// Conversions never throw: what cannot be converted becomes an ERROR item carrying the reason.
class KvExprType
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::expressions::KvExprType)

public:
    KvExprType(const KvExprType &) = delete;
    KvExprType &operator=(const KvExprType &) = delete;
    virtual ~KvExprType();

    virtual bool canConvert(const QVariant &value) const = 0;
    virtual KvExprItem fromBool(const KvExprItem &item) const = 0;
    virtual KvExprItem fromEnum(const KvExprItem &item) const = 0;
    virtual KvExprItem fromFloat(const KvExprItem &item) const = 0;
    virtual KvExprItem fromInt64(const KvExprItem &item) const = 0;
    virtual KvExprItem fromUint64(const KvExprItem &item) const = 0;
    virtual KvExprItem fromString(const KvExprItem &item) const = 0;

    // The item converted to this type; an ERROR item comes back unchanged whatever this type is.
    KvExprItem convert(const KvExprItem &item) const;

    const KvExprTypeMgr *manager() const { return m_manager; }
    const QString &name() const { return m_name; }
    KvExprKind kind() const { return m_kind; }
    // Whether the value already holds the metatype of this type's kind, which every type accepts: items of
    // plain values are checked without a conversion test.
    bool holdsOwnMetaType(const QVariant &value) const
    {
        return static_cast<int>(value.data_ptr().type) == m_metaType; // userType(), without the call
    }

protected:
    KvExprType(const KvExprTypeMgr *manager, const QString &name, KvExprKind kind);

    KvExprItem make(const QVariant &value) const { return KvExprItem(this, value); }
    // "Unable to convert ..." for the source item and this type.
    KvExprItem makeConversionError(const KvExprItem &source) const;
    // Converts the item with the type `via` first, then with this type; an ERROR on the way passes through.
    KvExprItem convertVia(const KvExprType *via, const KvExprItem &item) const;

    // The source value read with the variant accessor of its kind; empty when that accessor fails.
    static std::optional<int> readInt(const KvExprItem &item);
    static std::optional<double> readDouble(const KvExprItem &item);
    static std::optional<qlonglong> readLongLong(const KvExprItem &item);
    static std::optional<qulonglong> readULongLong(const KvExprItem &item);

private:
    const KvExprTypeMgr *m_manager;
    QString m_name;
    KvExprKind m_kind;
    int m_metaType;
};

// Prints the type's name.
std::ostream &operator<<(std::ostream &out, const KvExprType &type);

} // namespace orvia::config_toolkit::expressions
