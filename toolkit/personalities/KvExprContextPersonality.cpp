/*
 * Resolves identifiers and functions of expressions for one personality at one chip location. An
 * identifier is tried as INST_NAME, then as a known choice or signal value standing for its own
 * text, then as a parameter. callFunctionValue has a short path for two functions with a lone text
 * argument and passes other known names to the item path, where callFunction checks arguments and
 * picks a helper. Identifiers and getParamValue take parameter results from m_results, while
 * hasConnection reads the parameter directly. The set of choice values is completed lazily, by the
 * first identifier that is not INST_NAME.
 */
#include "toolkit/personalities/KvExprContextPersonality.h"

#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/expressions/KvExprFunctionArguments.h"
#include "toolkit/expressions/KvExprTypeMgr.h"
#include "toolkit/personalities/KvExprContextNames.h"
#include "toolkit/personalities/KvParamChoice.h"
#include "toolkit/personalities/KvParamMux.h"
#include "toolkit/personalities/KvParamMuxArm.h"
#include "toolkit/personalities/KvParamSignal.h"
#include "toolkit/personalities/KvPersonality.h"

namespace orvia::config_toolkit::config_hw::eval {

using expressions::KvExprArguments;
using expressions::KvExprItem;
using expressions::KvExprKind;
using expressions::KvExprName;
using expressions::KvExprTypeMgr;
using expressions::KvExprValue;

namespace {

const KvExprName &instanceNameName()
{
    static const KvExprName name(QStringLiteral("INST_NAME"));
    return name;
}

const KvExprName &instNumberName()
{
    static const KvExprName name(QStringLiteral("getInstNumber"));
    return name;
}

const KvExprName &paramValueName()
{
    static const KvExprName name(QStringLiteral("getParamValue"));
    return name;
}

// The names callFunction answers; a function added there is added here.
const KvExprContextNames &functionNames()
{
    static const KvExprContextNames names({ QStringLiteral("getDisplayName"), QStringLiteral("getParamValue"),
                                            QStringLiteral("getInstNumber"), QStringLiteral("getBlockType"),
                                            QStringLiteral("getMuxArmSignal"), QStringLiteral("getBlockFromSignal"),
                                            QStringLiteral("getBlockFromSignalValue"),
                                            QStringLiteral("hasVisibleOption"), QStringLiteral("hasConnection") });
    return names;
}

// The lone argument when it is a text already, which the check of a text argument passes unchanged; null for
// anything the check would convert or refuse.
const KvExprItem *soleTextArgument(const KvExprArguments &arguments, std::optional<KvExprItem> &scratch)
{
    // Numbers are turned away before itemIn, so no item is made for them here; they go to the
    // checking path in callFunction.
    if (arguments.size() != 1 || arguments[0].isNumber())
        return nullptr;
    // The item may live in scratch, so the returned pointer is good only while both scratch and
    // arguments exist.
    const KvExprItem &item = arguments[0].itemIn(scratch);
    return item.kind() == KvExprKind::STRING ? &item : nullptr;
}

// The block of one signal text: the text up to its last "."; an ERROR when it has none.
KvExprItem blockOfSignal(const KvExprTypeMgr &types, const QString &signal)
{
    // Only the last dot separates: "a.b.c" gives "a.b", and ".c" gives an empty block rather than
    // an error, because a dot at position 0 is accepted.
    const int dot = signal.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return KvExprItem(types.errorType(),
                          KvExprContextPersonality::tr("'%1' is not in a format to process as a signal.").arg(signal));
    return KvExprItem(types.stringType(), signal.left(dot));
}

} // namespace

// parameters must not be null, as the body walks it at once, and it has to outlive the context
// together with its parameter objects, since pointers to them are kept. instanceName is called at
// each INST_NAME look-up, not here, so the answer is whatever it gives at that time.
KvExprContextPersonality::KvExprContextPersonality(const fitter::fitlib::KvFitChipLocation &location,
                                                   const personalities::KvPersonality *parameters,
                                                   std::function<QString()> instanceName,
                                                   personalities::KvParamResultLookup results)
    : m_location(location)
    , m_parameters(parameters)
    , m_instanceName(std::move(instanceName))
    , m_results(std::move(results))
{
    for (const parameters::KvParam *param : m_parameters->params()) {
        // Signals are tested first: for a parameter that passes this cast the choices are not read
        // here, only its connected values now and its reachable values later, in choiceValues.
        if (const auto *signal = qobject_cast<const parameters::KvParamSignal *>(param)) {
            for (const QString &value : signal->connectedValues())
                m_choiceValues.insert(value);
            m_unreachedSignals.push_back(signal);
        } else if (const auto *choice = qobject_cast<const parameters::KvParamChoice *>(param)) {
            // Kept in a local: values() refers into the choices, which must outlive the loop.
            const parameters::KvParamChoices choices = choice->choices();
            for (const QString &value : choices.values())
                m_choiceValues.insert(value);
        }
    }
}

std::optional<KvExprItem> KvExprContextPersonality::lookupIdentifier(const KvExprTypeMgr &types, const QString &name)
{
    // The caller settles whether the name is INST_NAME, because here it takes a text comparison
    // and in lookupValue a comparison of interned names.
    return identifier(types, name, name == instanceNameName().text());
}

std::optional<KvExprValue> KvExprContextPersonality::lookupValue(const KvExprTypeMgr &types, const KvExprName &name)
{
    if (auto answer = identifier(types, name.text(), name == instanceNameName()))
        return KvExprValue::fromItem(std::move(*answer));
    return std::nullopt;
}

std::optional<KvExprValue> KvExprContextPersonality::callFunctionValue(const KvExprTypeMgr &types,
                                                                       const KvExprName &name,
                                                                       const KvExprArguments &arguments)
{
    std::optional<KvExprItem> scratch;
    // This short path must give what callFunction gives for the same two names. A number, a second
    // argument or a non-text item falls through to the checked path below. scratch is declared
    // outside the if because text may point into it.
    if (const KvExprItem *text = soleTextArgument(arguments, scratch)) {
        if (name == instNumberName())
            return KvExprValue::fromItem(instNumber(types, text->text()));
        if (name == paramValueName())
            return KvExprValue::fromItem(paramValue(types, text->text()));
    }
    return functionNames().callIfKnown(*this, types, name, arguments);
}

std::optional<KvExprItem> KvExprContextPersonality::identifier(const KvExprTypeMgr &types, const QString &name,
                                                               bool isInstanceName) const
{
    if (isInstanceName)
        return KvExprItem(types.stringType(), m_instanceName());
    // Values come before parameters: when a choice value and a parameter share a name, the
    // identifier gives the name itself as text, and the parameter's value is reached with
    // getParamValue.
    if (choiceValues().contains(name))
        return KvExprItem(types.stringType(), name);
    // The raw value is handed over as a function, so value() runs only if paramResultToItem calls
    // it.
    if (const parameters::KvParam *param = m_parameters->param(name))
        return expressions::KvExprEval::paramResultToItem(
            types, m_results(param), [param] { return param->value(); }, param->name());
    return std::nullopt;
}

const QSet<QString> &KvExprContextPersonality::choiceValues() const
{
    // Taken off the list one by one, so that a signal whose ports cannot be listed is asked again next time.
    while (!m_unreachedSignals.empty()) {
        for (const QString &value : m_unreachedSignals.front()->reachableValues())
            m_choiceValues.insert(value);
        // The erase comes after the inserts: if reachableValues() throws, the signal is still at
        // the front, and the values of the signals before it are kept.
        m_unreachedSignals.erase(m_unreachedSignals.begin());
    }
    return m_choiceValues;
}

std::optional<KvExprItem> KvExprContextPersonality::callFunction(const KvExprTypeMgr &types, const QString &name,
                                                                 const std::vector<KvExprItem> &arguments)
{
    const auto *text = types.stringType();
    const auto *integer = types.int64Type();
    // Kept as a lambda so that the arguments are checked against one text only in the branches
    // that take one; running it up front would apply that rule to getBlockType or an unknown name
    // too.
    const auto textArgument = [&] { return expressions::checkFunctionArguments(name, arguments, { text })[0].text(); };
    if (name == QLatin1String("getDisplayName")) {
        const QString id = textArgument();
        if (const parameters::KvParam *param = m_parameters->param(id))
            return KvExprItem(text, param->name());
        return KvExprItem(types.errorType(), tr("Parameter with id '%1' not found.").arg(id));
    }
    if (name == QLatin1String("getParamValue"))
        return paramValue(types, textArgument());
    if (name == QLatin1String("getInstNumber"))
        return instNumber(types, textArgument());
    if (name == QLatin1String("getBlockType"))
        return blockType(types,
                         expressions::checkFunctionArguments(name, arguments, { integer })[0].value().toLongLong());
    if (name == QLatin1String("getMuxArmSignal")) {
        const auto checked = expressions::checkFunctionArguments(name, arguments, { text, integer });
        return muxArmSignal(types, checked[0].text(), checked[1].value().toLongLong());
    }
    if (name == QLatin1String("getBlockFromSignal")) {
        const KvExprItem value = paramValue(types, textArgument());
        if (value.kind() == KvExprKind::ERROR)
            return value;
        return blockFromSignalValue(types, value.text());
    }
    if (name == QLatin1String("getBlockFromSignalValue"))
        return blockFromSignalValue(types, textArgument());
    if (name == QLatin1String("hasVisibleOption"))
        return hasVisibleOption(types, textArgument());
    if (name == QLatin1String("hasConnection")) {
        const auto checked = expressions::checkFunctionArguments(name, arguments, { text, integer });
        return hasConnection(types, checked[0].text(), checked[1].value().toLongLong());
    }
    return std::nullopt;
}

KvExprItem KvExprContextPersonality::paramValue(const KvExprTypeMgr &types, const QString &id) const
{
    const parameters::KvParam *param = m_parameters->param(id);
    if (!param)
        return KvExprItem(types.errorType(), tr("Parameter with id '%1' not found.").arg(id));
    return expressions::KvExprEval::paramResultToItem(
        types, m_results(param), [param] { return param->value(); }, param->name());
}

KvExprItem KvExprContextPersonality::instNumber(const KvExprTypeMgr &types, const QString &segment) const
{
    // Walks names and indices in step and takes the first match, as getInstFromLocation does for a
    // location given as text.
    for (std::size_t i = 0; i < m_location.names.size(); ++i) {
        if (m_location.names[i] == segment)
            return KvExprItem(types.int64Type(), static_cast<qlonglong>(m_location.indices[i]));
    }
    return KvExprItem(types.errorType(), tr("Resource hierarchy '%1' not found.").arg(segment));
}

KvExprItem KvExprContextPersonality::blockType(const KvExprTypeMgr &types, qlonglong level) const
{
    // Signed, like level, so that both comparisons are between like types. Levels count from 0:
    // with 3 names 0 to 2 are valid, and 3 or -1 gives an ERROR item.
    const auto levels = static_cast<qlonglong>(m_location.names.size());
    if (level < 0 || level >= levels)
        return KvExprItem(types.errorType(),
                          tr("Unable to get block at level %1. Only %2 levels exist").arg(level).arg(levels));
    return KvExprItem(types.stringType(), m_location.names[static_cast<std::size_t>(level)]);
}

KvExprItem KvExprContextPersonality::muxArmSignal(const KvExprTypeMgr &types, const QString &id, qlonglong arm) const
{
    const parameters::KvParam *param = m_parameters->param(id);
    if (!param)
        return KvExprItem(types.errorType(), tr("Unable to find mux parameter: %1").arg(id));
    const auto *mux = qobject_cast<const parameters::KvParamMux *>(param);
    if (!mux)
        return KvExprItem(types.errorType(), tr("Mux eval function called for non mux parameter"));
    // Arms count from 0: a mux with 4 arms accepts 0 to 3. The test has to precede the cast below,
    // which would turn -1 into a huge index.
    if (arm < 0 || arm >= mux->armCount())
        return KvExprItem(types.errorType(),
                          tr("Requested arm '%1' is not valid for a mux with %2 arms.").arg(arm).arg(mux->armCount()));
    return KvExprItem(types.stringType(), mux->arms()[static_cast<std::size_t>(arm)]->value());
}

KvExprItem KvExprContextPersonality::hasVisibleOption(const KvExprTypeMgr &types, const QString &id) const
{
    const parameters::KvParam *param = m_parameters->param(id);
    if (!param)
        return KvExprItem(types.errorType(), tr("Unable to find choice based parameter: %1").arg(id));
    const auto *choice = qobject_cast<const parameters::KvParamChoice *>(param);
    if (!choice)
        return KvExprItem(types.errorType(), tr("Parameter %1 is not a choice based param.").arg(id));
    for (const auto &entry : choice->choices().entries()) {
        if (entry.visible && !entry.value.isEmpty())
            return KvExprItem(types.boolType(), true);
    }
    return KvExprItem(types.boolType(), false);
}

KvExprItem KvExprContextPersonality::hasConnection(const KvExprTypeMgr &types, const QString &name,
                                                   qlonglong index) const
{
    // Builds the id of an indexed parameter: name "in" and index 2 give "in[2]". The two-text form
    // of arg fills both places in one pass, so a "%2" inside name stays as it is.
    const QString id = QStringLiteral("%1[%2]").arg(name, QString::number(index));
    const parameters::KvParam *param = m_parameters->param(id);
    if (!param)
        return KvExprItem(types.errorType(), tr("Unable to find connection for %1").arg(id));
    return KvExprItem(types.boolType(), !param->value().isEmpty());
}

KvExprItem KvExprContextPersonality::blockFromSignalValue(const KvExprTypeMgr &types, const QString &text)
{
    // Without this, split would give one empty part and blockOfSignal would answer an ERROR for
    // lack of a dot.
    if (text.isEmpty())
        return KvExprItem(types.stringType(), QString());
    const QStringList parts = text.split(QLatin1Char(';'));
    // The first block is the candidate that the rest must match: "a.b.x;a.b.y" gives "a.b".
    KvExprItem result = blockOfSignal(types, parts.first());
    // The loop goes on after a mismatch, because a later part without a dot must still make the
    // answer an ERROR: "a.x;b.y" gives an empty text, "a.x;b.y;c" an ERROR. A later match cannot
    // bring the block back, since result is then empty: "a.x;b.y;a.z" stays empty.
    for (int i = 1; i < parts.size() && result.kind() != KvExprKind::ERROR; ++i) {
        const KvExprItem block = blockOfSignal(types, parts[i]);
        if (block.kind() == KvExprKind::ERROR)
            result = block;
        else if (block.text() != result.text())
            result = KvExprItem(types.stringType(), QString());
    }
    return result;
}

} // namespace orvia::config_toolkit::config_hw::eval
