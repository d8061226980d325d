#pragma once

#include "toolkit/expressions/KvExprItem.h"
#include "toolkit/expressions/KvExprKind.h"

#include <QtGlobal>

#include <optional>

namespace orvia::config_toolkit::expressions {

class KvExprType;

// The value of an item as the compiled evaluation form passes it between nodes. A bool, float, int64 or uint64
// item that holds its own kind of number is kept as that number with its type, so that arithmetic on it needs no
// variant; any other item (texts, enumerations, errors, numbers held as text) is kept whole. A string that is a
// short plain decimal number also keeps that number, which every numeric operator would read from it the same
// way. Converting back gives an item equal to the one the value was made from.
class KvExprValue
{
public:
    enum class Form : quint8 { Bool, Float, Int64, Uint64, Item, IntegerText };

    // Defined here, as every operator on numbers makes one.
    KvExprValue(const KvExprType *boolType, bool value)
        : KvExprValue(Form::Bool, boolType)
    {
        m_number.boolean = value;
    }
    KvExprValue(const KvExprType *floatType, double value)
        : KvExprValue(Form::Float, floatType)
    {
        m_number.real = value;
    }
    KvExprValue(const KvExprType *int64Type, qlonglong value)
        : KvExprValue(Form::Int64, int64Type)
    {
        m_number.int64 = value;
    }
    KvExprValue(const KvExprType *uint64Type, qulonglong value)
        : KvExprValue(Form::Uint64, uint64Type)
    {
        m_number.uint64 = value;
    }

    // Unpacks a plain number; keeps anything else as the item.
    static KvExprValue fromItem(const KvExprItem &item);
    static KvExprValue fromItem(KvExprItem &&item);
    KvExprItem toItem() const;
    // The same item, moved out of the value when it keeps one.
    KvExprItem takeItem() &&;
    // The same item, without a copy when the value keeps one; otherwise built in `scratch`.
    const KvExprItem &itemIn(std::optional<KvExprItem> &scratch) const;

    Form form() const { return m_form; }
    // A plain number, rebuilt as an item from the number alone.
    bool isNumber() const { return m_form != Form::Item && m_form != Form::IntegerText; }
    // A plain number or a string of a plain decimal number: numeric operators may read it as a number.
    bool readsAsNumber() const { return m_form != Form::Item; }
    bool isError() const { return m_form == Form::Item && m_item->kind() == KvExprKind::ERROR; }
    const KvExprType *type() const { return m_type; }

    // The number as an operand of the promoted kind reads it; only for values that read as numbers. A float is
    // never read as an integer here: the promotion makes such an operation a float one.
    bool toBool() const;
    double toDouble() const
    {
        switch (m_form) {
        case Form::Bool:
            return m_number.boolean ? 1.0 : 0.0;
        case Form::Float:
            return m_number.real;
        case Form::Int64:
        case Form::IntegerText:
            return static_cast<double>(m_number.int64);
        default:
            return static_cast<double>(m_number.uint64);
        }
    }
    qlonglong toInt64() const
    {
        switch (m_form) {
        case Form::Bool:
            return m_number.boolean ? 1 : 0;
        case Form::Int64:
        case Form::IntegerText:
            return m_number.int64;
        default:
            return static_cast<qlonglong>(m_number.uint64);
        }
    }
    qulonglong toUint64() const { return m_number.uint64; }

private:
    KvExprValue(Form form, const KvExprType *type)
        : m_form(form)
        , m_type(type)
    {
        m_number.uint64 = 0;
    }
    // Takes the item's number when it is a plain one.
    bool unpack(const KvExprItem &item);
    // Notes the number of a kept string that is a plain decimal one.
    void readIntegerText();

    Form m_form;
    const KvExprType *m_type;
    union {
        bool boolean;
        double real;
        qlonglong int64;
        qulonglong uint64;
    } m_number;
    std::optional<KvExprItem> m_item;
};

} // namespace orvia::config_toolkit::expressions
