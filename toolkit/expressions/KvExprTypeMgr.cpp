/*
 * Keeps a table of types keyed by name: the constructor registers the built-in ones, addEnum adds
 * enumerations later, and find looks up either sort. The built-in types are also held as raw
 * pointers, which stay valid because the table shares ownership and no method removes an entry.
 */
#include "toolkit/expressions/KvExprTypeMgr.h"

#include "toolkit/expressions/KvExprTypeBool.h"
#include "toolkit/expressions/KvExprTypeEnum.h"
#include "toolkit/expressions/KvExprTypeError.h"
#include "toolkit/expressions/KvExprTypeFloat.h"
#include "toolkit/expressions/KvExprTypeInt64.h"
#include "toolkit/expressions/KvExprTypeString.h"
#include "toolkit/expressions/KvExprTypeUint64.h"

#include <stdexcept>

namespace orvia::config_toolkit::expressions {

// m_types is declared before the pointers, so it is already built when add() first runs; that
// declaration order must stay. The types receive a manager still under construction, so their
// constructors must not ask it for other types.
KvExprTypeMgr::KvExprTypeMgr()
    : m_boolType(add(std::make_shared<KvExprTypeBool>(this)))
    , m_errorType(add(std::make_shared<KvExprTypeError>(this)))
    , m_floatType(add(std::make_shared<KvExprTypeFloat>(this)))
    , m_int64Type(add(std::make_shared<KvExprTypeInt64>(this)))
    , m_uint64Type(add(std::make_shared<KvExprTypeUint64>(this)))
    , m_stringType(add(std::make_shared<KvExprTypeString>(this)))
{
}

KvExprTypeMgr::~KvExprTypeMgr() = default;

void KvExprTypeMgr::addEnum(const QString &name, const QMap<QString, int> &values)
{
    // Without this check insert would replace the entry and drop the table's hold on the old type,
    // to which items or the built-in pointers may still refer.
    if (m_types.contains(name))
        throw std::runtime_error(tr("Cannot add duplicate type \"%1\"").arg(name).toStdString());
    add(std::make_shared<KvExprTypeEnum>(this, name, values));
}

const KvExprType *KvExprTypeMgr::find(const QString &name) const
{
    const auto found = m_types.constFind(name);
    return found != m_types.cend() ? found.value().get() : nullptr;
}

const KvExprType *KvExprTypeMgr::add(std::shared_ptr<KvExprType> type)
{
    const KvExprType *added = type.get();
    m_types.insert(type->name(), std::move(type));
    return added;
}

} // namespace orvia::config_toolkit::expressions
