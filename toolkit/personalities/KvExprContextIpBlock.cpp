/*
 * Serves the parameters of one hardware instance as int64 identifiers and answers two functions,
 * getVersion and lookupExpression. The identifier look-up exists twice, once by text and
 * KvExprItem and once by KvExprName and KvExprValue; both read the same parameters table and must
 * keep agreeing. callFunctionValue checks the name against a fixed set, then leaves the work to
 * the base class's answer by items. Unknown names give nullopt, while misuse of a known function
 * gives an ERROR item.
 */
#include "toolkit/personalities/KvExprContextIpBlock.h"

#include "toolkit/devicedb/KvHwIpBlocks.h"
#include "toolkit/expressions/KvExprTypeMgr.h"
#include "toolkit/personalities/KvExprContextNames.h"

namespace orvia::config_toolkit::config_hw::eval {

using expressions::KvExprItem;
using expressions::KvExprKind;

KvExprContextIpBlock::KvExprContextIpBlock(const korpa_arch::KvHwIpParameter *instance)
    : m_instance(instance)
{
}

std::optional<KvExprItem> KvExprContextIpBlock::lookupIdentifier(const expressions::KvExprTypeMgr &types,
                                                                 const QString &name)
{
    // constFind keeps a missing parameter apart from one whose value is 0: the first gives
    // nullopt, the second the number 0.
    const auto parameter = m_instance->parameters.constFind(name);
    if (parameter == m_instance->parameters.constEnd())
        return std::nullopt;
    return KvExprItem(types.int64Type(), static_cast<qlonglong>(*parameter));
}

std::optional<KvExprItem> KvExprContextIpBlock::callFunction(const expressions::KvExprTypeMgr &types,
                                                             const QString &name,
                                                             const std::vector<KvExprItem> &arguments)
{
    if (name == QLatin1String("getVersion")) {
        if (!arguments.empty())
            return KvExprItem(types.errorType(),
                              tr("%1: Expected 0 arguments but got %2").arg(name).arg(arguments.size()));
        return KvExprItem(types.int64Type(), static_cast<qlonglong>(m_instance->version));
    }
    if (name == QLatin1String("lookupExpression"))
        return lookupExpression(types, name, arguments);
    return std::nullopt;
}

KvExprItem KvExprContextIpBlock::lookupExpression(const expressions::KvExprTypeMgr &types, const QString &name,
                                                  const std::vector<KvExprItem> &arguments)
{
    if (arguments.empty() || arguments.size() > 2)
        return KvExprItem(types.errorType(),
                          tr("%1: Expected 1 or 2 arguments but got %2").arg(name).arg(arguments.size()));
    const KvExprItem identifier = arguments[0].toString();
    if (identifier.kind() == KvExprKind::ERROR)
        return identifier;
    // Goes through lookupIdentifier so that the function and the bare identifier give the same
    // value; a stored 0 counts as found and beats the default.
    if (const auto found = lookupIdentifier(types, identifier.text()))
        return *found;
    // The default comes back as it was passed, with no conversion, so its type need not be int64:
    // a call with ("X", "none") gives the text none when X is absent.
    if (arguments.size() == 2)
        return arguments[1];
    return KvExprItem(types.errorType(), tr("%1: Parameter \"%2\" not found").arg(name, identifier.text()));
}

std::optional<expressions::KvExprValue> KvExprContextIpBlock::lookupValue(const expressions::KvExprTypeMgr &types,
                                                                          const expressions::KvExprName &name)
{
    const auto parameter = m_instance->parameters.constFind(name.text());
    if (parameter == m_instance->parameters.constEnd())
        return std::nullopt;
    return expressions::KvExprValue(types.int64Type(), static_cast<qlonglong>(*parameter));
}

std::optional<expressions::KvExprValue>
KvExprContextIpBlock::callFunctionValue(const expressions::KvExprTypeMgr &types, const expressions::KvExprName &name,
                                        const expressions::KvExprArguments &arguments)
{
    // The names callFunction answers; a function added there is added here.
    static const KvExprContextNames names({ QStringLiteral("getVersion"), QStringLiteral("lookupExpression") });
    return names.callIfKnown(*this, types, name, arguments);
}

} // namespace orvia::config_toolkit::config_hw::eval
