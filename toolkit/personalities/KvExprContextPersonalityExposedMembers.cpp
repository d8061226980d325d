/*
 * Answers expression functions about one device: whether a block is used or exists, what the
 * personality at a location exposes, and which C name a signal gets. Calls enter through
 * callFunction, which picks the function by name, converts the arguments and hands plain texts to
 * a private helper. Exposed members come from the table that addMembers and removeMembers keep by
 * location. Define names come from the stored personalities, fetched anew on each call, and the
 * check for a used block consults both.
 */
#include "toolkit/personalities/KvExprContextPersonalityExposedMembers.h"

#include "base/KvStringUtils.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/expressions/KvExprFunctionArguments.h"
#include "toolkit/expressions/KvExprTypeMgr.h"
#include "toolkit/personalities/KvPersonality.h"

namespace orvia::config_toolkit::config_hw::eval {

using expressions::KvExprItem;
using expressions::KvExprTypeMgr;

namespace {

const QString getExposedMemberName = QStringLiteral("getExposedMember");

// Replaces each "%N$s" of the message with the N-th value.
QString fillPositional(QString message, const QStringList &values)
{
    // For i = 0 the pattern "%%1$s" becomes "%1$s", because arg fills in the %1 and leaves the
    // first percent sign. Each pass replaces every occurrence, so a message may show the same
    // value twice.
    for (int i = 0; i < values.size(); ++i)
        message.replace(QStringLiteral("%%1$s").arg(i + 1), values[i]);
    return message;
}

} // namespace

KvExprContextPersonalityExposedMembers::KvExprContextPersonalityExposedMembers(
    const QString &deviceId, const QSet<QString> &blockLocations, KvStoredPersonalities storedPersonalities)
    : m_blockLocations(blockLocations)
    , m_storedPersonalities(std::move(storedPersonalities))
    , m_deviceId(deviceId)
{
}

// A second call for the same location replaces the earlier entry. The map goes from member key to
// parameter id, and the id is resolved only when a member is asked for. The personality is kept as
// a plain pointer, so it must stay alive until its entry is removed or replaced.
void KvExprContextPersonalityExposedMembers::addMembers(const QString &location,
                                                        const personalities::KvPersonality *parameters,
                                                        const std::unordered_map<QString, QString> &exposedMembers,
                                                        personalities::KvParamResultLookup results)
{
    m_members.insert(location, MemberEntry { parameters, exposedMembers, std::move(results) });
}

void KvExprContextPersonalityExposedMembers::removeMembers(const QString &location)
{
    m_members.remove(location);
}

// Arguments are checked only after the name has matched, so an unknown name gives no answer rather
// than an exception, whatever its arguments are.
std::optional<KvExprItem> KvExprContextPersonalityExposedMembers::callFunction(const KvExprTypeMgr &types,
                                                                               const QString &name,
                                                                               const std::vector<KvExprItem> &arguments)
{
    const auto *text = types.stringType();
    if (name == QLatin1String("isBlockUsed")) {
        const QString location = expressions::checkFunctionArguments(name, arguments, { text })[0].text();
        return KvExprItem(types.boolType(), isBlockUsed(location));
    }
    if (name == QLatin1String("hasBlock")) {
        const QString location = expressions::checkFunctionArguments(name, arguments, { text })[0].text();
        return KvExprItem(types.boolType(), m_blockLocations.contains(location));
    }
    if (name == QLatin1String("hasExposedMember")) {
        const auto checked = expressions::checkFunctionArguments(name, arguments, { text, text });
        return KvExprItem(types.boolType(), hasExposedMember(checked[0].text(), checked[1].text()));
    }
    if (name == getExposedMemberName) {
        const auto checked = expressions::checkFunctionArguments(name, arguments, { text, text });
        return exposedMember(types, checked[0].text(), checked[1].text());
    }
    if (name == QLatin1String("getDefineNameFromSignal")) {
        const QString signal = expressions::checkFunctionArguments(name, arguments, { text })[0].text();
        return defineNameFromSignal(types, signal);
    }
    return std::nullopt;
}

bool KvExprContextPersonalityExposedMembers::isBlockUsed(const QString &location) const
{
    if (m_members.contains(location))
        return true;
    // Storing a personality and registering its members are separate steps, so one without an
    // entry in the table still has to be found here.
    for (const personalities::KvPersonality *personality : m_storedPersonalities()) {
        if (personality->locationId() == location)
            return true;
    }
    return false;
}

// Walks the same three steps as exposedMember: location, key, then parameter. A key whose
// parameter id the personality does not know gives false, so true means that exposedMember gets as
// far as the parameter's result.
bool KvExprContextPersonalityExposedMembers::hasExposedMember(const QString &location, const QString &key) const
{
    const auto entry = m_members.constFind(location);
    if (entry == m_members.constEnd())
        return false;
    const auto member = entry->exposedMembers.find(key);
    return member != entry->exposedMembers.end() && entry->parameters->param(member->second);
}

// Each missing step gives an ERROR item with its own text instead of an exception, so a caller
// that asks several devices can go on and compare their answers.
KvExprItem KvExprContextPersonalityExposedMembers::exposedMember(const KvExprTypeMgr &types, const QString &location,
                                                                 const QString &key) const
{
    const auto entry = m_members.constFind(location);
    if (entry == m_members.constEnd())
        return KvExprItem(types.errorType(),
                          tr("Unable to evaluate %1(%2, %3). Referenced element '%2' does not appear to be enabled.")
                              .arg(getExposedMemberName, location, key));
    const auto member = entry->exposedMembers.find(key);
    if (member == entry->exposedMembers.end())
        return KvExprItem(types.errorType(),
                          tr("Unable to evaluate %1(%2, %3). Hardware element '%2' does not have a member '%3'.")
                              .arg(getExposedMemberName, location, key));
    const parameters::KvParam *param = entry->parameters->param(member->second);
    if (!param)
        return KvExprItem(types.errorType(),
                          fillPositional(tr("Unable to evaluate %1$s(%2$s, %3$s). Hardware element '%2$s' does not "
                                            "have a parameter '%4$s' referenced by '%3$s'."),
                                         { getExposedMemberName, location, key, member->second }));
    return expressions::KvExprEval::paramResultToItem(
        types, entry->results(param), [param] { return param->value(); },
        QStringLiteral("%1(%2,%3)").arg(getExposedMemberName, location, key));
}

KvExprItem KvExprContextPersonalityExposedMembers::defineNameFromSignal(const KvExprTypeMgr &types,
                                                                        const QString &signal) const
{
    // The last dot splits the signal, so a location may contain dots itself: "a[0].b[1].clock"
    // gives the location "a[0].b[1]" and the rest ".clock".
    const int dot = signal.lastIndexOf(QLatin1Char('.'));
    // -1 means there is no dot and 0 that nothing stands before it; either way there is no
    // location to look up.
    if (dot <= 0)
        return KvExprItem(types.errorType(),
                          fillPositional(tr("'%1$s' is not in a format to process as a signal."), { signal }));
    const QString location = signal.left(dot);
    for (const personalities::KvPersonality *personality : m_storedPersonalities()) {
        // The rest keeps its dot, so for a personality named UART the text "UART.clock" goes to
        // toCIdentifier. The first personality stored at the location wins.
        if (personality->locationId() == location)
            return KvExprItem(types.stringType(), toCIdentifier(personality->identifierName() + signal.mid(dot)));
    }
    return KvExprItem(types.errorType(), fillPositional(tr("No personality found for location '%1$s'."), { location }));
}

const KvExprContextNames &KvExprContextPersonalityExposedMembers::functionNames() const
{
    // Holds the same five names that callFunction answers, and the two must be kept in step. The
    // set is built on the first call and shared by all instances.
    static const KvExprContextNames names({ QStringLiteral("isBlockUsed"), QStringLiteral("hasBlock"),
                                            QStringLiteral("hasExposedMember"), QStringLiteral("getExposedMember"),
                                            QStringLiteral("getDefineNameFromSignal") });
    return names;
}

} // namespace orvia::config_toolkit::config_hw::eval
