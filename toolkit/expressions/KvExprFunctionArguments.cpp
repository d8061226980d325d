/*
 * Checks the arguments of a function call and converts them to the types the function declares.
 * Both public overloads reduce their list of types to a pointer and a count and share one loop,
 * which reads the list only during the call.
 */
#include "toolkit/expressions/KvExprFunctionArguments.h"

#include "toolkit/expressions/KvExprException.h"
#include "toolkit/expressions/KvExprType.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::expressions {

namespace {

std::vector<KvExprItem> convertedArguments(const QString &function, const std::vector<KvExprItem> &items,
                                           const KvExprType *const *wanted, std::size_t wantedCount)
{
    // The count is compared before the loop because wanted is indexed by the position of the item;
    // with two wanted types and one item, nothing is converted and the message names 2 and 1.
    if (items.size() != wantedCount)
        throw KvExprException(QCoreApplication::translate("orvia::config_toolkit::expressions::KvExprFunctionArguments",
                                                          "Expected %1 arguments for %2 but got %3")
                                  .arg(QString::number(wantedCount), function, QString::number(items.size())));
    std::vector<KvExprItem> converted;
    converted.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        KvExprItem item = wanted[i]->convert(items[i]);
        // A failed conversion comes back as an ERROR item, whose text becomes the message. The
        // first one ends the loop, so later arguments are not converted.
        if (item.kind() == KvExprKind::ERROR)
            throw KvExprException(item.text());
        converted.push_back(std::move(item));
    }
    return converted;
}

} // namespace

std::vector<KvExprItem> checkFunctionArguments(const QString &function, const std::vector<KvExprItem> &items,
                                               const std::vector<const KvExprType *> &wanted)
{
    return convertedArguments(function, items, wanted.data(), wanted.size());
}

std::vector<KvExprItem> checkFunctionArguments(const QString &function, const std::vector<KvExprItem> &items,
                                               std::initializer_list<const KvExprType *> wanted)
{
    return convertedArguments(function, items, wanted.begin(), wanted.size());
}

} // namespace orvia::config_toolkit::expressions
