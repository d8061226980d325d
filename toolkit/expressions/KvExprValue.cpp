/*
 * Moves values between whole items and a compact number form. Both fromItem overloads try unpack
 * first and, when it fails, keep the item and let readIntegerText note a number beside it. As a
 * result m_item is set for the Item and IntegerText forms and empty for the plain numbers. The
 * functions that give an item back rely on this to choose between the kept item and a rebuilt one.
 */
#include "toolkit/expressions/KvExprValue.h"

#include "toolkit/expressions/KvExprTextClass.h"
#include "toolkit/expressions/KvExprType.h"

#include <QVariant>

#include <cmath>

namespace orvia::config_toolkit::expressions {

namespace {

// The bool type's reading of a float: values this close to zero are false.
constexpr double valueFalseBelow = 1e-8;

} // namespace

bool KvExprValue::unpack(const KvExprItem &item)
{
    // The variant keeps these numbers in place (never shared); reading them there saves a call per value.
    const QVariant::DataPtr &data = item.value().data_ptr();
    // Both tests guard the union reads below: a variant of another type, or one with shared
    // storage, would have its bits misread.
    if (!item.type()->holdsOwnMetaType(item.value()) || data.is_shared)
        return false;
    switch (item.kind()) {
    case KvExprKind::BOOL:
        m_form = Form::Bool;
        m_number.boolean = data.data.b;
        return true;
    case KvExprKind::FLOAT:
        m_form = Form::Float;
        m_number.real = data.data.d;
        return true;
    case KvExprKind::INT64:
        m_form = Form::Int64;
        m_number.int64 = data.data.ll;
        return true;
    case KvExprKind::UINT64:
        m_form = Form::Uint64;
        m_number.uint64 = data.data.ull;
        return true;
    default:
        return false;
    }
}

void KvExprValue::readIntegerText()
{
    const QVariant &value = m_item->value();
    // The exact type test is needed because constData() is cast to a QString below, without any
    // conversion.
    if (m_item->kind() != KvExprKind::STRING || value.userType() != QMetaType::QString)
        return;
    // The number is stored next to the kept item and does not replace it, so toItem() still
    // returns the original text.
    if (const std::optional<qlonglong> number = plainDecimalValue(*static_cast<const QString *>(value.constData()))) {
        m_form = Form::IntegerText;
        m_number.int64 = *number;
    }
}

KvExprValue KvExprValue::fromItem(const KvExprItem &item)
{
    KvExprValue result(Form::Item, item.type());
    if (!result.unpack(item)) {
        result.m_item = item;
        result.readIntegerText();
    }
    return result;
}

KvExprValue KvExprValue::fromItem(KvExprItem &&item)
{
    KvExprValue result(Form::Item, item.type());
    // unpack reads the item and must finish before the move; the type pointer was likewise taken
    // above, while the item was intact.
    if (!result.unpack(item)) {
        result.m_item = std::move(item);
        result.readIntegerText();
    }
    return result;
}

KvExprItem KvExprValue::toItem() const
{
    switch (m_form) {
    case Form::Bool:
        return KvExprItem(m_type, m_number.boolean);
    case Form::Float:
        return KvExprItem(m_type, m_number.real);
    case Form::Int64:
        return KvExprItem(m_type, m_number.int64);
    case Form::Uint64:
        return KvExprItem(m_type, m_number.uint64);
    case Form::Item:
    case Form::IntegerText:
        break;
    }
    return *m_item;
}

KvExprItem KvExprValue::takeItem() &&
{
    // The value must not be used for its item afterwards: m_item stays set but its content has
    // been moved out.
    if (m_item)
        return std::move(*m_item);
    return toItem();
}

const KvExprItem &KvExprValue::itemIn(std::optional<KvExprItem> &scratch) const
{
    // The reference points into this value or into scratch, so both must outlive its use. When the
    // item is kept, scratch is left untouched.
    if (m_item)
        return *m_item;
    scratch = toItem();
    return *scratch;
}

bool KvExprValue::toBool() const
{
    switch (m_form) {
    case Form::Bool:
        return m_number.boolean;
    case Form::Float:
        // The sign is ignored and the limit itself counts as false: -0.5 is true, while 1e-8 and
        // 1e-9 are false. NaN compares false and so reads as false.
        return std::fabs(m_number.real) > valueFalseBelow;
    case Form::Int64:
    case Form::IntegerText:
        return m_number.int64 != 0;
    default:
        // An Item form also lands here and reads as false, since the private constructor zeroed
        // the number and a failed unpack leaves it so.
        return m_number.uint64 != 0;
    }
}

} // namespace orvia::config_toolkit::expressions
