/*
 * Answers exposed-member calls across all registered devices. A call by location goes to each
 * device's context under the same function name, and the separate answers are merged into one,
 * which yields a value only if a single device has the member. A call by identifier name first
 * asks the design for the personality's device and location, then goes to that device alone. Both
 * ways work on the shared device list, so a context must be added before a call can reach it.
 */
#include "toolkit/personalities/KvExprContextPersonalityGloballyExposedMembers.h"

#include "toolkit/personalities/IKvGlobalDesignContext.h"
#include "toolkit/expressions/KvExprFunctionArguments.h"
#include "toolkit/expressions/KvExprTypeMgr.h"
#include "toolkit/personalities/KvExprContextPersonalityExposedMembers.h"

#include <algorithm>

namespace orvia::config_toolkit::config_hw::eval {

using expressions::KvExprItem;
using expressions::KvExprKind;
using expressions::KvExprTypeMgr;

namespace {

// No answer, an ERROR and any kind other than BOOL all count as false.
bool isTrue(const std::optional<KvExprItem> &answer)
{
    return answer && answer->kind() == KvExprKind::BOOL && answer->value().toBool();
}

bool sameAnswer(const KvExprItem &a, const KvExprItem &b)
{
    return a.kind() == b.kind() && a.value() == b.value();
}

} // namespace

KvExprContextPersonalityGloballyExposedMembers::KvExprContextPersonalityGloballyExposedMembers(
    IKvGlobalDesignContext *design)
    : m_design(design)
{
}

// A context added twice is asked twice, and its members then no longer count as held by one
// device.
void KvExprContextPersonalityGloballyExposedMembers::addDeviceContext(KvExprContextPersonalityExposedMembers *context)
{
    m_devices.push_back(context);
}

void KvExprContextPersonalityGloballyExposedMembers::removeDeviceContext(
    KvExprContextPersonalityExposedMembers *context)
{
    // Drops every entry equal to the pointer; a context that was not added leaves the list as it
    // is.
    m_devices.erase(std::remove(m_devices.begin(), m_devices.end(), context), m_devices.end());
}

std::optional<KvExprItem> KvExprContextPersonalityGloballyExposedMembers::callFunction(
    const KvExprTypeMgr &types, const QString &name, const std::vector<KvExprItem> &arguments)
{
    if (name == QLatin1String("hasExposedMember"))
        return hasExposedMember(types, name, arguments);
    if (name == QLatin1String("getExposedMember"))
        return exposedMember(types, name, arguments);
    if (name == QLatin1String("hasExposedMemberFromIdentifierName"))
        return byIdentifierName(types, name, arguments, false);
    if (name == QLatin1String("getExposedMemberFromIdentifierName"))
        return byIdentifierName(types, name, arguments, true);
    return std::nullopt;
}

KvExprItem KvExprContextPersonalityGloballyExposedMembers::hasExposedMember(const KvExprTypeMgr &types,
                                                                            const QString &name,
                                                                            const std::vector<KvExprItem> &arguments)
{
    // One device saying yes gives true, while none or two give false, as the location alone would
    // not tell which device is meant.
    const auto count = std::count_if(m_devices.begin(), m_devices.end(), [&](auto *device) {
        return isTrue(device->callFunction(types, name, arguments));
    });
    return KvExprItem(types.boolType(), count == 1);
}

KvExprItem KvExprContextPersonalityGloballyExposedMembers::exposedMember(const KvExprTypeMgr &types,
                                                                         const QString &name,
                                                                         const std::vector<KvExprItem> &arguments)
{
    // Suppose device A answers 5 and device B an ERROR: that makes two distinct answers, one value
    // and one device with the member, so 5 is returned. If both answer 5, there is one distinct
    // answer but two devices have the member, so the result is an ERROR.
    std::vector<KvExprItem> distinct;
    int valueCount = 0;
    std::optional<KvExprItem> lastValue;
    int devicesWithMember = 0;
    for (KvExprContextPersonalityExposedMembers *device : m_devices) {
        const std::optional<KvExprItem> answer = device->callFunction(types, name, arguments);
        if (answer
            && std::none_of(distinct.begin(), distinct.end(), [&](const auto &kept) { return sameAnswer(kept, *answer); })) {
            distinct.push_back(*answer);
            if (answer->kind() != KvExprKind::ERROR) {
                ++valueCount;
                lastValue = answer;
            }
        }
        // Asked separately because equal values collapse into one entry above, which would hide
        // the second device.
        if (isTrue(device->callFunction(types, QStringLiteral("hasExposedMember"), arguments)))
            ++devicesWithMember;
    }
    // A lone answer is passed on even when it is an ERROR, which keeps the device's own text when
    // no device has the member.
    if (devicesWithMember <= 1 && distinct.size() == 1)
        return distinct.front();
    if (valueCount == 1 && devicesWithMember == 1)
        return *lastValue;
    return KvExprItem(types.errorType(), tr("Unable to evaluate '%1' call. Too many exposed members found.").arg(name));
}

KvExprItem KvExprContextPersonalityGloballyExposedMembers::byIdentifierName(const KvExprTypeMgr &types,
                                                                            const QString &name,
                                                                            const std::vector<KvExprItem> &arguments,
                                                                            bool get)
{
    const auto checked
        = expressions::checkFunctionArguments(name, arguments, { types.stringType(), types.stringType() });
    const QString identifier = checked[0].text();
    const QString key = checked[1].text();
    const auto found = m_design->getPersonalityByName(identifier);
    // A failed lookup gives an ERROR in both variants, so even the one that asks for presence does
    // not answer false here.
    if (found.isFailure())
        return KvExprItem(types.errorType(),
                          tr("Unable to evaluate %1(%2, %3). %4").arg(name, identifier, key, found.message()));
    const KvPersonalityRecord &record = found.value();
    for (KvExprContextPersonalityExposedMembers *device : m_devices) {
        if (device->deviceId() != record.deviceId)
            continue;
        // The device knows its personalities by location, so the location text takes the place of
        // the identifier; the key goes on as already converted.
        const std::vector<KvExprItem> forwarded { KvExprItem(types.stringType(), record.location.text), checked[1] };
        const auto answer = device->callFunction(
            types, get ? QStringLiteral("getExposedMember") : QStringLiteral("hasExposedMember"), forwarded);
        if (answer)
            return *answer;
    }
    // Reached when no registered device has the record's id: reading a member then gives an ERROR,
    // while asking for its presence is simply false.
    if (get)
        return KvExprItem(types.errorType(),
                          tr("Unable to evaluate %1(%2, %3). Cannot find device.").arg(name, identifier, key));
    return KvExprItem(types.boolType(), false);
}

const KvExprContextNames &KvExprContextPersonalityGloballyExposedMembers::functionNames() const
{
    static const KvExprContextNames names({ QStringLiteral("hasExposedMember"), QStringLiteral("getExposedMember"),
                                            QStringLiteral("hasExposedMemberFromIdentifierName"),
                                            QStringLiteral("getExposedMemberFromIdentifierName") });
    return names;
}

} // namespace orvia::config_toolkit::config_hw::eval
