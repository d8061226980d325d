#include "toolkit/fitter/fitlib/KvSelectValue.h"

#include <QRegularExpression>

namespace orvia::config_toolkit::fitter::fitlib {

namespace {

// A C integer constant: hexadecimal, octal (a leading 0) or decimal digits, and an unsigned and a long suffix in
// either order. The digits are captured.
const QRegularExpression &integerConstant()
{
    static const QRegularExpression constant(
        QStringLiteral("^(0[xX][0-9a-fA-F]+|0[0-7]*|[1-9][0-9]*)(?:[uU](?:ll|LL|l|L)?|(?:ll|LL|l|L)[uU]?)?$"));
    return constant;
}

} // namespace

KvSelectValue::KvSelectValue(const QString &text)
    : m_text(text.trimmed())
{
    const QRegularExpressionMatch match = integerConstant().match(m_text);
    if (!match.hasMatch())
        return;
    // Base 0 reads the digits as C does; a number beyond 64 bits stays a text.
    bool isNumber = false;
    m_number = match.captured(1).toULongLong(&isNumber, 0);
    m_isNumber = isNumber;
}

bool KvSelectValue::operator==(const KvSelectValue &other) const
{
    if (m_isNumber != other.m_isNumber)
        return false;
    return m_isNumber ? m_number == other.m_number : m_text == other.m_text;
}

bool KvSelectValue::operator<(const KvSelectValue &other) const
{
    if (m_isNumber != other.m_isNumber)
        return m_isNumber;
    return m_isNumber ? m_number < other.m_number : m_text < other.m_text;
}

} // namespace orvia::config_toolkit::fitter::fitlib
