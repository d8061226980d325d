/*
 * Converts an item by the kind it comes from: convert() picks the matching from...() override of
 * the target type, and the override reads the value with a read helper or goes through another
 * type with convertVia(). A failed reading becomes an ERROR item from makeConversionError(). Later
 * conversions hand that item on unchanged, so the first reason survives a chain.
 */
#include "toolkit/expressions/KvExprType.h"

#include "toolkit/expressions/KvExprTypeMgr.h"

#include <ostream>

namespace orvia::config_toolkit::expressions {

namespace {

// The metatype in which each kind holds its values.
int metaTypeOfKind(KvExprKind kind)
{
    switch (kind) {
    case KvExprKind::BOOL:
        return QMetaType::Bool;
    case KvExprKind::ENUM:
        return QMetaType::Int;
    case KvExprKind::FLOAT:
        return QMetaType::Double;
    case KvExprKind::INT64:
        return QMetaType::LongLong;
    case KvExprKind::UINT64:
        return QMetaType::ULongLong;
    case KvExprKind::ERROR:
    case KvExprKind::STRING:
        return QMetaType::QString;
    }
    return QMetaType::UnknownType;
}

} // namespace

KvExprType::KvExprType(const KvExprTypeMgr *manager, const QString &name, KvExprKind kind)
    : m_manager(manager)
    , m_name(name)
    , m_kind(kind)
    , m_metaType(metaTypeOfKind(kind))
{
}

KvExprType::~KvExprType() = default;

KvExprItem KvExprType::convert(const KvExprItem &item) const
{
    switch (item.kind()) {
    case KvExprKind::BOOL:
        return fromBool(item);
    case KvExprKind::ENUM:
        return fromEnum(item);
    // Returned before any override sees it, so the from...() methods need no case for ERROR items.
    case KvExprKind::ERROR:
        return item;
    case KvExprKind::FLOAT:
        return fromFloat(item);
    case KvExprKind::INT64:
        return fromInt64(item);
    case KvExprKind::UINT64:
        return fromUint64(item);
    case KvExprKind::STRING:
        return fromString(item);
    }
    return makeConversionError(item);
}

KvExprItem KvExprType::makeConversionError(const KvExprItem &source) const
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the source text is
    // not replaced.
    return KvExprItem(m_manager->errorType(), tr("Unable to convert \"%1\" to %2.").arg(source.text(), m_name));
}

// Both steps dispatch by kind: for bool, the text "2.5" becomes a FLOAT item, which then reaches
// fromFloat(). The first step must yield another kind than the calling override handles, or the
// two would call each other without end.
KvExprItem KvExprType::convertVia(const KvExprType *via, const KvExprItem &item) const
{
    return convert(via->convert(item));
}

std::optional<int> KvExprType::readInt(const KvExprItem &item)
{
    bool ok = false;
    const int value = item.value().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> KvExprType::readDouble(const KvExprItem &item)
{
    bool ok = false;
    const double value = item.value().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<qlonglong> KvExprType::readLongLong(const KvExprItem &item)
{
    bool ok = false;
    const qlonglong value = item.value().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

std::optional<qulonglong> KvExprType::readULongLong(const KvExprItem &item)
{
    bool ok = false;
    const qulonglong value = item.value().toULongLong(&ok);
    return ok ? std::optional<qulonglong>(value) : std::nullopt;
}

std::ostream &operator<<(std::ostream &out, const KvExprType &type)
{
    return out << type.name().toStdString();
}

} // namespace orvia::config_toolkit::expressions
