/*
 * Evaluates the personalities stored for one device in a set order and turns evaluation errors and
 * validation issues into design notices. Each personality is answered from the notice cache or has
 * its parameters evaluated against a chain of expression contexts, and the results are kept where
 * the chains can look them up. Chains, results, notices and the order are cached apart: markDirty
 * keeps the chains and drops the rest, while invalidatePersonality also drops the chains of one
 * personality. A change that outdates a chain therefore has to go through invalidatePersonality
 * before the next evaluation.
 */
#include "toolkit/personalities/KvPersonalityExprEval.h"

#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/devicedb/KvHwBlockProfileLookup.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/expressions/KvExprContextChain.h"
#include "toolkit/expressions/KvExprContextFormatting.h"
#include "toolkit/expressions/KvExprContextMath.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/personalities/KvExprContextExternalTool.h"
#include "toolkit/personalities/KvExprContextFitter.h"
#include "toolkit/personalities/KvExprContextIpBlock.h"
#include "toolkit/personalities/KvExprContextMpnCharacteristics.h"
#include "toolkit/personalities/KvExprContextPersonality.h"
#include "toolkit/personalities/KvExprContextPersonalityGloballyExposedMembers.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityNames.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <QSet>

#include <algorithm>
#include <new>

namespace orvia::config_toolkit::personalities {

using config_hw::eval::KvExprContextExternalTool;
using config_hw::eval::KvExprContextFitter;
using config_hw::eval::KvExprContextIpBlock;
using config_hw::eval::KvExprContextMpnCharacteristics;
using config_hw::eval::KvExprContextPersonality;
using config_hw::eval::KvExprContextPersonalityExposedMembers;
using devicedb::KvLocationNode;
using expressions::KvExprItem;
using expressions::KvExprKind;

namespace {

// The location texts of every node below the root, each built from its parent's.
void collectLocations(const KvLocationNode &node, const QString &parentText, QSet<QString> &texts)
{
    // The root adds no segment of its own, because its children start from an empty parent text. A
    // child A with index 0 gives A[0], and its child B with index 2 gives A[0].B[2]; both texts go
    // into the set.
    for (const auto &child : node.children) {
        const QString segment = QStringLiteral("%1[%2]").arg(child->name).arg(child->index);
        const QString text = parentText.isEmpty() ? segment : parentText + QLatin1Char('.') + segment;
        texts.insert(text);
        collectLocations(*child, text, texts);
    }
}

QSet<QString> blockLocations(const KvLocationNode *root)
{
    QSet<QString> texts;
    if (root)
        collectLocations(*root, QString(), texts);
    return texts;
}

KvLocationNode *nodeOf(KvLocationNode *root, const KvPersonality &personality)
{
    return root ? KvLocationNode::find(*root, personality.location()) : nullptr;
}

} // namespace

// The exposed-members context is built from the member m_storedPersonalities, because the
// parameter it came from has been moved from by then. This works only while m_storedPersonalities
// is declared before m_exposedMembers in the class, since members are initialised in declaration
// order.
KvPersonalityExprEval::KvPersonalityExprEval(
    KvLocationNode *locationTree, const devicedb::KvDcDevice *device, const QString &deviceId, const QString &mpn,
    KvBackendEnvironment *environment, const IpBlockTable &ipBlocks, const QFileInfo &designFile,
    config_hw::eval::KvStoredPersonalities storedPersonalities,
    config_hw::eval::KvExprContextPersonalityGloballyExposedMembers *globalMembers)
    : m_locationTree(locationTree)
    , m_device(device)
    , m_deviceId(deviceId)
    , m_mpn(mpn)
    , m_environment(environment)
    , m_storedPersonalities(std::move(storedPersonalities))
    , m_ipBlocks(ipBlocks)
    , m_designFile(designFile)
    , m_mpnCharacteristics(std::make_unique<KvExprContextMpnCharacteristics>(device))
    , m_exposedMembers(std::make_unique<KvExprContextPersonalityExposedMembers>(
          deviceId, blockLocations(locationTree), m_storedPersonalities))
    , m_globalMembers(globalMembers)
{
    // The shared context receives a bare pointer to an object this evaluator owns, so the
    // destructor has to take it out again, and the shared context must outlive the evaluator.
    if (m_globalMembers)
        m_globalMembers->addDeviceContext(m_exposedMembers.get());
}

KvPersonalityExprEval::~KvPersonalityExprEval()
{
    if (m_globalMembers)
        m_globalMembers->removeDeviceContext(m_exposedMembers.get());
}

QList<KvDesignNotice> KvPersonalityExprEval::notices()
{
    return evaluateAll();
}

QList<KvDesignNotice> KvPersonalityExprEval::evaluateAll()
{
    QList<KvDesignNotice> result;
    if (!m_order)
        m_order = orderedPersonalities();
    for (KvPersonality *personality : *m_order) {
        if (nodeOf(m_locationTree, *personality))
            result += evaluatePersonality(personality);
    }
    return result;
}

// Groups the stored personalities by hardware block profile, lower evalPriority first, and sorts
// by dependency depth only inside a group. A personality in a profile of priority 1 at depth 3
// thus comes before one of priority 2 at depth 0. Without a device the order is empty, and a
// personality whose profile is not found gets no place in it.
std::vector<KvPersonality *> KvPersonalityExprEval::orderedPersonalities()
{
    std::vector<KvPersonality *> ordered;
    if (!m_device)
        return ordered;
    QList<devicedb::KvHwBlockProfile> profiles;
    devicedb::appendArchViewProfiles(profiles, *m_device);
    std::stable_sort(profiles.begin(), profiles.end(),
                     [](const auto &a, const auto &b) { return a.evalPriority < b.evalPriority; });
    const std::vector<const KvPersonality *> stored = m_storedPersonalities();
    // Each location's profile once, not once per profile.
    std::vector<std::optional<devicedb::KvHwBlockProfile>> profileOf;
    for (const KvPersonality *personality : stored) {
        const auto profile = devicedb::findHwBlockProfile(*m_device, personality->locationId());
        profileOf.push_back(profile.hasValue() ? std::optional(profile.value()) : std::nullopt);
    }
    for (const devicedb::KvHwBlockProfile &profile : profiles) {
        std::vector<KvPersonality *> inProfile;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            if (profileOf[i] && *profileOf[i] == profile)
                inProfile.push_back(const_cast<KvPersonality *>(stored[i]));
        }
        sortByDependencyDepth(inProfile);
        ordered.insert(ordered.end(), inProfile.begin(), inProfile.end());
    }
    return ordered;
}

// Sorts by the pair of dependency depth and number of names in the location: depth 0 with 3 names
// comes before depth 1 with 1 name, and at equal depth the shorter location comes first. Equal
// pairs keep their stored order. A personality without a node gets the lowest key; evaluateAll
// passes it over later.
void KvPersonalityExprEval::sortByDependencyDepth(std::vector<KvPersonality *> &personalities)
{
    std::map<const KvPersonality *, std::pair<int, int>> keys;
    for (const KvPersonality *personality : personalities) {
        KvLocationNode *node = nodeOf(m_locationTree, *personality);
        if (!node) {
            keys[personality] = { 0, 0 };
            continue;
        }
        std::vector<KvLocationNode *> path;
        const int depth = depthOf(node, path);
        auto level = m_levelMemo.find(node);
        if (level == m_levelMemo.end())
            level = m_levelMemo.emplace(node, int(personality->location().names.size())).first;
        keys[personality] = { depth, level->second };
    }
    std::stable_sort(personalities.begin(), personalities.end(),
                     [&](const KvPersonality *a, const KvPersonality *b) { return keys[a] < keys[b]; });
}

// A node that is already on the path closes a cycle; it counts as having no dependencies there, so the walk ends.
int KvPersonalityExprEval::depthOf(KvLocationNode *node, std::vector<KvLocationNode *> &path)
{
    const auto known = m_depthMemo.find(node);
    if (known != m_depthMemo.end())
        return known->second;
    if (std::find(path.begin(), path.end(), node) != path.end())
        return 0;
    // A node without dependencies has depth 0; otherwise it lies one above its deepest dependency.
    // If A depends on B and B on C, C gets 0, B 1 and A 2. In a cycle of A and B entered at A, the
    // walk meets A again and counts 0 there, which leaves B at 1 and A at 2.
    int depth = 0;
    const auto dependencies = m_locationTree->forwardDependencies.find(node);
    if (dependencies != m_locationTree->forwardDependencies.end() && !dependencies->second.empty()) {
        path.push_back(node);
        for (KvLocationNode *dependency : dependencies->second)
            depth = std::max(depth, 1 + depthOf(dependency, path));
        path.pop_back();
    }
    if (path.empty() || std::find(path.begin(), path.end(), node) == path.end())
        m_depthMemo[node] = depth;
    return depth;
}

QList<KvDesignNotice> KvPersonalityExprEval::evaluatePersonality(KvPersonality *personality)
{
    const auto cached = m_noticeCache.constFind(personality);
    if (cached != m_noticeCache.constEnd())
        return *cached;
    ++m_evaluationCount;
    // The empty entry goes in first: a request for the same personality that arrives while it is
    // being evaluated gets no notices instead of starting the evaluation again. The finished list
    // replaces it at the end.
    m_noticeCache.insert(personality, {});
    m_results[personality];
    QList<KvDesignNotice> notices;
    try {
        notices = evaluateParameters(personality);
    } catch (const std::bad_alloc &) {
        throw; // memory that ran out ends the run with its own message
    } catch (const std::exception &exception) {
        // Whatever a context or parameter throws stays with this personality; the others are still evaluated.
        KvDesignNotice notice;
        notice.ownerPath = personality->noticeOwnerPath(m_deviceId);
        notice.ownerPathDisplay = formatPersonalityOwnerDisplay(m_mpn, *personality, QString());
        notice.message = tr("Unable to evaluate the personality: %1").arg(QString::fromUtf8(exception.what()));
        notices.append(notice);
    }
    m_noticeCache.insert(personality, notices);
    return notices;
}

// A parameter is validated only if its evaluation succeeded, and a failed one does not stop the
// next. Only an exception leaves the loop; the notices gathered here are then lost, and
// evaluatePersonality reports the exception alone.
QList<KvDesignNotice> KvPersonalityExprEval::evaluateParameters(KvPersonality *personality)
{
    QList<KvDesignNotice> notices;
    expressions::IKvExprContext *chain = contextChain(personality, true);
    // Equal expression texts are evaluated once per pass. The kind belongs to the key because the
    // same text can be asked for as different kinds. The map lives only for this call, so nothing
    // carries over to a pass with changed values.
    std::map<std::pair<QString, int>, KvExprItem> cache;
    const parameters::KvParamEvaluator evaluator = [&](const QString &text, KvExprKind kind) {
        const auto key = std::make_pair(text, int(kind));
        const auto found = cache.find(key);
        if (found != cache.end())
            return found->second;
        return cache.emplace(key, expressions::KvExprEval::evaluate(*chain, text, kind)).first->second;
    };
    Results &results = m_results[personality];
    for (parameters::KvParam *param : personality->params()) {
        const KvError evaluated = param->evaluate(evaluator);
        if (evaluated.code != 0) {
            if (!results.contains(param))
                results.insert(param, KvParamEvaluationResultObj(evaluated));
            notices.append(makeNotice(*personality, param, evaluated.message(), param->id(), {}));
            continue;
        }
        const std::vector<parameters::KvParamIssue> issues = param->validate();
        if (issues.empty()) {
            results.insert(param, KvParamEvaluationResultObj(KvError::success()));
            continue;
        }
        // There is one result per parameter but one notice per issue: two issues store a single
        // result with both messages on separate lines, without the last line break, and append two
        // notices.
        QString messages;
        for (const parameters::KvParamIssue &issue : issues)
            messages += issue.message + QLatin1Char('\n');
        results.insert(param, KvParamEvaluationResultObj(KvError(messages.trimmed())));
        for (const parameters::KvParamIssue &issue : issues)
            notices.append(makeNotice(*personality, param, issue.message, issue.paramId, issue.choices));
    }
    return notices;
}

// The element id and the parameter can differ: an issue may name another element for the owner
// path, while the display text and the fixups still refer to the validated parameter. Each pair
// becomes one fixup that sets the first text and shows the second.
KvDesignNotice KvPersonalityExprEval::makeNotice(const KvPersonality &personality, const parameters::KvParam *param,
                                                 const QString &message, const QString &elementId,
                                                 const std::vector<std::pair<QString, QString>> &pairs) const
{
    KvDesignNotice notice;
    notice.ownerPath = personality.noticeOwnerPath(m_deviceId) << elementId;
    notice.ownerPathDisplay = formatParamOwnerDisplay(m_mpn, personality, param);
    notice.message = message;
    const QString displayName = personality.locationDisplayName();
    for (const auto &[value, display] : pairs) {
        notice.fixups.append(makeParameterValueFixup(m_deviceId, personality.locationId(), displayName, param->id(),
                                                     value, param->name(),
                                                     tr("Set parameter value to '%1'").arg(display)));
    }
    return notice;
}

// The returned function looks into m_results when it is called, not when it is made. A chain built
// before the evaluation therefore sees results stored later, and after the cache is cleared it
// yields a default result instead of an old one. The function must not outlive this evaluator.
KvParamResultLookup KvPersonalityExprEval::resultLookup(const KvPersonality *personality)
{
    return [this, personality](const parameters::KvParam *param) {
        const auto results = m_results.constFind(personality);
        return results == m_results.constEnd() ? KvParamEvaluationResultObj() : results->value(param);
    };
}

expressions::IKvExprContext *KvPersonalityExprEval::contextChain(const KvPersonality *personality, bool local)
{
    const auto known = m_chains.find({ local, personality });
    if (known != m_chains.end())
        return known->second.chain.get();
    ChainEntry &localEntry = buildLocalChain(personality);
    if (local)
        return localEntry.chain.get();
    // localEntry stays valid across this insertion because a std::map does not move its elements.
    // The full chain points to the local one, so the two must be dropped together.
    ChainEntry &entry = m_chains[{ false, personality }];
    std::vector<expressions::IKvExprContext *> contexts;
    if (m_globalMembers)
        contexts.push_back(m_globalMembers);
    contexts.push_back(localEntry.chain.get());
    entry.chain = std::make_unique<expressions::KvExprContextChain>(contexts);
    return entry.chain.get();
}

KvPersonalityExprEval::ChainEntry &KvPersonalityExprEval::buildLocalChain(const KvPersonality *personality)
{
    const auto known = m_chains.find({ true, personality });
    if (known != m_chains.end())
        return known->second;
    // Built aside and stored only when complete: a context whose construction throws must not leave an entry
    // without a chain behind, which every later evaluation of the personality would follow.
    ChainEntry entry;
    const QString location = personality->locationId();
    if (const korpa_arch::KvHwIpParameter *block = m_ipBlocks.value(location))
        entry.contexts.push_back(std::make_unique<KvExprContextIpBlock>(block));
    entry.contexts.push_back(std::make_unique<KvExprContextPersonality>(
        personality->location(), personality, [personality] { return personality->identifierName(); },
        resultLookup(personality)));
    m_exposedMembers->addMembers(location, personality, personality->templateData()->exposedMembers(),
                                 resultLookup(personality));
    entry.contexts.push_back(std::make_unique<KvExprContextExternalTool>(
        m_designFile, personality->templateData()->fileInfo().absoluteDir(), m_environment));
    entry.contexts.push_back(std::make_unique<expressions::KvExprContextMath>());
    entry.contexts.push_back(std::make_unique<expressions::KvExprContextFormatting>());
    entry.contexts.push_back(std::make_unique<KvExprContextFitter>());
    // The chain gets bare pointers. The entry owns the contexts made above, and moving the entry
    // into the map leaves them in place; the last two belong to the evaluator and are shared
    // between its chains.
    std::vector<expressions::IKvExprContext *> chain;
    for (const auto &context : entry.contexts)
        chain.push_back(context.get());
    chain.push_back(m_mpnCharacteristics.get());
    chain.push_back(m_exposedMembers.get());
    entry.chain = std::make_unique<expressions::KvExprContextChain>(chain);
    if (!m_chainedPersonalities.contains(location))
        m_chainedPersonalities.insert(location, const_cast<KvPersonality *>(personality));
    return m_chains[{ true, personality }] = std::move(entry);
}

// The index is filled on first use, and of several personalities at one location the first stored
// is kept. An unknown location gives null. While nothing is stored, the index stays empty and each
// call asks again.
KvPersonality *KvPersonalityExprEval::personalityById(const QString &location)
{
    if (m_locationIndex.isEmpty()) {
        for (const KvPersonality *personality : m_storedPersonalities()) {
            if (!m_locationIndex.contains(personality->locationId()))
                m_locationIndex.insert(personality->locationId(), const_cast<KvPersonality *>(personality));
        }
    }
    return m_locationIndex.value(location);
}

QStringList KvPersonalityExprEval::aliases(const QString &location)
{
    return m_aliases ? m_aliases(location) : QStringList();
}

// The chains can stay because their result lookups read the emptied table anew. The signal comes
// last, so a receiver that asks for notices gets fresh ones.
void KvPersonalityExprEval::markDirty()
{
    clearCaches();
    m_locationIndex.clear();
    m_order.reset();
    emit markedDirty();
}

void KvPersonalityExprEval::notifyPersonalityChanged(const KvPersonality *personality, bool invalidate)
{
    if (invalidate) {
        invalidatePersonality(personality);
        emit personalityChanged(personality);
    }
    markDirty();
}

void KvPersonalityExprEval::clearCaches()
{
    m_noticeCache.clear();
    m_results.clear();
}

// The personality must still exist, since its location is read here, and that location must be the
// one it was chained under, because the exposed members are removed by it. The full chain is
// erased before the local chain it points to.
void KvPersonalityExprEval::invalidatePersonality(const KvPersonality *personality)
{
    m_noticeCache.remove(personality);
    m_chains.erase({ false, personality });
    m_chains.erase({ true, personality });
    m_results.remove(personality);
    m_exposedMembers->removeMembers(personality->locationId());
    m_chainedPersonalities.remove(personality->locationId());
    m_order.reset();
}

} // namespace orvia::config_toolkit::personalities

#include "moc_KvPersonalityExprEval.cpp"
