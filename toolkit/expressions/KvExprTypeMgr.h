#pragma once

#include "toolkit/expressions/KvExprType.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QString>

#include <memory>

namespace orvia::config_toolkit::expressions {

// The registry of the types of the expression language: the six built-in types and the enumerations added
// to it. It owns every type; items point into it and must not outlive it.
class KvExprTypeMgr
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::expressions::KvExprTypeMgr)

public:
    KvExprTypeMgr();
    KvExprTypeMgr(const KvExprTypeMgr &) = delete;
    KvExprTypeMgr &operator=(const KvExprTypeMgr &) = delete;
    virtual ~KvExprTypeMgr();

    const KvExprType *boolType() const { return m_boolType; }
    const KvExprType *errorType() const { return m_errorType; }
    const KvExprType *floatType() const { return m_floatType; }
    const KvExprType *int64Type() const { return m_int64Type; }
    const KvExprType *uint64Type() const { return m_uint64Type; }
    const KvExprType *stringType() const { return m_stringType; }

    // Throws std::runtime_error when a type of that name exists already, built-in ones included.
    void addEnum(const QString &name, const QMap<QString, int> &values);
    // The type of exactly that name, or null.
    const KvExprType *find(const QString &name) const;

private:
    const KvExprType *add(std::shared_ptr<KvExprType> type);

    QHash<QString, std::shared_ptr<KvExprType>> m_types;
    const KvExprType *m_boolType;
    const KvExprType *m_errorType;
    const KvExprType *m_floatType;
    const KvExprType *m_int64Type;
    const KvExprType *m_uint64Type;
    const KvExprType *m_stringType;
};

} // namespace orvia::config_toolkit::expressions
