/*
 * Turns backend notice records into view notices, and groups finished notices by device and
 * location. A conversion first narrows the notices of the last code generation to those still
 * reported and indexes them by hash. Each record's type then follows from its root-cause flag, its
 * severity and, for root-cause errors, a lookup in that index. The narrowing and the lookup rest
 * on the same equality test, so both agree on which records are the same finding.
 */
#include "toolkit/designfile/KvDesignNoticeConversion.h"

#include "toolkit/designfile/KvLocationInfoLocation.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>

namespace orvia::config_toolkit {

namespace rpc = ::orvia::config::ipc;

namespace {

QString ownerPathEntry(const std::vector<std::string> &ownerPath, std::size_t index)
{
    // A shorter path is valid: one with a single entry gives the device id and null strings for
    // location, template and parameter.
    return index < ownerPath.size() ? QString::fromStdString(ownerPath[index]) : QString();
}

// The service's owner paths start with the device id: [device id, location, template, parameter].
std::shared_ptr<KvLocation> noticeOwner(const rpc::KvNotice &record)
{
    const auto &path = record.ownerPath;
    return std::make_shared<KvLocationInfoLocation>(ownerPathEntry(path, 0), ownerPathEntry(path, 1),
                                                    ownerPathEntry(path, 2), ownerPathEntry(path, 3),
                                                    QString::fromStdString(record.ownerPathDisplay));
}

// The notices of a list by a hash of their owner path, severity and message, so that finding a notice compares it
// with the few notices that share the hash instead of the whole list (a large design has thousands of notices).
class KvNoticeIndex
{
public:
    // The entries point into the given vector, which must outlive the index and stay unchanged
    // while the index is in use.
    explicit KvNoticeIndex(const std::vector<rpc::KvNotice> &notices)
    {
        m_byKey.reserve(notices.size());
        for (const rpc::KvNotice &notice : notices)
            m_byKey.emplace(keyOf(notice), &notice);
    }

    bool contains(const rpc::KvNotice &record) const
    {
        const auto [first, last] = m_byKey.equal_range(keyOf(record));
        return std::any_of(first, last,
                           [&record](const auto &entry) { return isSameDesignNotice(*entry.second, record); });
    }

private:
    // Fixups, root-cause flag and display stay out of the key, so records differing only there
    // share a hash and contains() tells them apart. Multiplying by 31 before adding each entry
    // makes the order count: from a start k, the path [A, B] gives (k * 31 + hash A) * 31 + hash
    // B, which generally differs from the key of [B, A].
    static std::size_t keyOf(const rpc::KvNotice &notice)
    {
        const std::hash<std::string> hashText;
        std::size_t key = hashText(notice.message) ^ std::size_t(notice.severity);
        for (const std::string &entry : notice.ownerPath)
            key = key * 31 + hashText(entry);
        return key;
    }

    std::unordered_multimap<std::size_t, const rpc::KvNotice *> m_byKey;
};

// A severity the client does not know still shows as a finding of its own rather than failing the whole list;
// the most severe type keeps it from being overlooked.
const KvNoticeType &severityType(rpc::KvNoticeSeverity::type severity)
{
    switch (severity) {
    case rpc::KvNoticeSeverity::ERROR:
    case rpc::KvNoticeSeverity::WARNING:
    case rpc::KvNoticeSeverity::INFO:
        return KvNoticeType::fromSeverity(severity);
    }
    return KvNoticeType::fromSeverity(rpc::KvNoticeSeverity::ERROR);
}

KvNoticeType noticeType(const rpc::KvNotice &record, const KvNoticeIndex &generationNotices)
{
    if (!record.isRootCause)
        return sideEffectNoticeStyle();
    // The lookup compares fixups too: an error with the same message but other fixups than at
    // generation is not found and becomes a task.
    if (record.severity == rpc::KvNoticeSeverity::ERROR && !generationNotices.contains(record))
        return taskNoticeStyle();
    return severityType(record.severity);
}

std::vector<std::shared_ptr<KvNoticeFixup>> noticeFixups(const rpc::KvNotice &record,
                                                         const KvNoticeFixupFactory &makeFixup)
{
    std::vector<std::shared_ptr<KvNoticeFixup>> fixups;
    // Calling an empty std::function throws std::bad_function_call, so without a factory the
    // notices get no fixups.
    if (!makeFixup)
        return fixups;
    fixups.reserve(record.fixups.size());
    for (const auto &fixup : record.fixups)
        fixups.push_back(makeFixup(fixup));
    return fixups;
}

} // namespace

KvNoticesByOwner groupNoticesByOwner(const std::vector<KvNotice> &notices)
{
    KvNoticesByOwner grouped;
    for (const auto &notice : notices) {
        if (!notice.owner)
            continue;
        const QStringList path = notice.owner->path();
        if (path.size() < 2)
            continue;
        grouped[path.at(0)][path.at(1)].push_back(notice);
    }
    return grouped;
}

// Every field that KvNoticeIndex hashes must be compared here, or equal records could get
// different keys and not be found.
bool isSameDesignNotice(const rpc::KvNotice &a, const rpc::KvNotice &b)
{
    return a.ownerPath == b.ownerPath && a.severity == b.severity && a.message == b.message && a.fixups == b.fixups
        && a.isRootCause == b.isRootCause && a.ownerPathDisplay == b.ownerPathDisplay;
}

std::vector<rpc::KvNotice> retainCurrentNotices(const std::vector<rpc::KvNotice> &generationNotices,
                                                const std::vector<rpc::KvNotice> &current)
{
    const KvNoticeIndex currentIndex(current);
    std::vector<rpc::KvNotice> retained;
    std::copy_if(generationNotices.begin(), generationNotices.end(), std::back_inserter(retained),
                 [&currentIndex](const rpc::KvNotice &notice) { return currentIndex.contains(notice); });
    return retained;
}

std::vector<KvNotice> convertDesignNotices(const std::vector<rpc::KvNotice> &records,
                                           const std::vector<rpc::KvNotice> &generationNotices,
                                           const KvNoticeFixupFactory &makeFixup)
{
    // Narrowing loses no match: with generation notices A and B and records B and C, only B is
    // retained, so B is known and C is new.
    const std::vector<rpc::KvNotice> retained = retainCurrentNotices(generationNotices, records);
    const KvNoticeIndex stillPresent(retained);
    std::vector<KvNotice> notices;
    notices.reserve(records.size());
    for (const auto &record : records) {
        notices.emplace_back(noticeType(record, stillPresent), noticeOwner(record),
                             QString::fromStdString(record.message), noticeFixups(record, makeFixup));
    }
    return notices;
}

} // namespace orvia::config_toolkit
