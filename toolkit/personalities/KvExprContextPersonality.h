#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/personalities/KvParamResultLookup.h"

#include <QCoreApplication>
#include <QSet>

#include <functional>
#include <vector>

namespace orvia::config_toolkit::parameters {
class KvParam;
class KvParamSignal;
} // namespace orvia::config_toolkit::parameters

namespace orvia::config_toolkit::personalities {
class KvPersonality;
}

namespace orvia::config_toolkit::config_hw::eval {

// One personality as expressions see it: INST_NAME, the values of its choice-like parameters as their own
// texts, its parameters by id, and functions over its location and parameters. The choice values are taken
// when the context is made; only the ports a signal reaches, which stay as they are while the device lives and
// cost a search of the routing graph each, are asked for when a name is first looked up.
class KvExprContextPersonality : public expressions::IKvExprContext
{
    Q_DECLARE_TR_FUNCTIONS(orvia::config_toolkit::config_hw::eval::KvExprContextPersonality)

public:
    KvExprContextPersonality(const fitter::fitlib::KvFitChipLocation &location,
                             const personalities::KvPersonality *parameters, std::function<QString()> instanceName,
                             personalities::KvParamResultLookup results);

    std::optional<expressions::KvExprItem> lookupIdentifier(const expressions::KvExprTypeMgr &types,
                                                            const QString &name) override;
    // Arguments that do not convert to the declared kinds throw KvExprException.
    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &types, const QString &name,
                                                        const std::vector<expressions::KvExprItem> &arguments) override;
    // The same answers by interned name; getInstNumber and getParamValue of a text read it without items.
    std::optional<expressions::KvExprValue> lookupValue(const expressions::KvExprTypeMgr &types,
                                                        const expressions::KvExprName &name) override;
    std::optional<expressions::KvExprValue> callFunctionValue(const expressions::KvExprTypeMgr &types,
                                                              const expressions::KvExprName &name,
                                                              const expressions::KvExprArguments &arguments) override;

    // The block of a ";"-joined list of signals when all lie in one block, an empty text when they do not.
    static expressions::KvExprItem blockFromSignalValue(const expressions::KvExprTypeMgr &types, const QString &text);

private:
    std::optional<expressions::KvExprItem> identifier(const expressions::KvExprTypeMgr &types, const QString &name,
                                                      bool isInstanceName) const;
    const QSet<QString> &choiceValues() const;
    expressions::KvExprItem paramValue(const expressions::KvExprTypeMgr &types, const QString &id) const;
    expressions::KvExprItem instNumber(const expressions::KvExprTypeMgr &types, const QString &segment) const;
    expressions::KvExprItem blockType(const expressions::KvExprTypeMgr &types, qlonglong level) const;
    expressions::KvExprItem muxArmSignal(const expressions::KvExprTypeMgr &types, const QString &id,
                                         qlonglong arm) const;
    expressions::KvExprItem hasVisibleOption(const expressions::KvExprTypeMgr &types, const QString &id) const;
    expressions::KvExprItem hasConnection(const expressions::KvExprTypeMgr &types, const QString &name,
                                          qlonglong index) const;

    fitter::fitlib::KvFitChipLocation m_location;
    const personalities::KvPersonality *m_parameters;
    mutable QSet<QString> m_choiceValues;
    // The signals whose reachable ports are not among the choice values yet.
    mutable std::vector<const parameters::KvParamSignal *> m_unreachedSignals;
    std::function<QString()> m_instanceName;
    personalities::KvParamResultLookup m_results;
};

} // namespace orvia::config_toolkit::config_hw::eval
