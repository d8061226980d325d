/*
 * Gives design validators their shared notice handling: building a notice, judging on append
 * whether it is a root cause, and thinning a finished list in place. The root cause flag depends
 * on what the list already holds, so the order of appending matters. Removing duplicates compares
 * through pointers into the list itself, so no notice is copied.
 */
#include "toolkit/design/IKvDesignValidator.h"

#include "toolkit/expressions/KvExprEval.h"

#include <QHash>
#include <QRegularExpression>

#include <unordered_set>

namespace orvia::config_toolkit::validation {

namespace {

// Equal notices with equal owner display texts are one finding.
struct DuplicateKey
{
    const KvDesignNotice *notice;

    bool operator==(const DuplicateKey &other) const
    {
        return *notice == *other.notice && notice->ownerPathDisplay == other.notice->ownerPathDisplay;
    }
};

struct DuplicateKeyHash
{
    // Fixups stay out of the hash; that costs at most a collision, because operator== has the last
    // word.
    std::size_t operator()(const DuplicateKey &key) const
    {
        const KvDesignNotice &notice = *key.notice;
        uint seed = qHash(notice.ownerPath);
        seed = qHash(notice.ownerPathDisplay, seed);
        seed = qHash(notice.severity, seed);
        seed = qHash(notice.isRootCause, seed);
        return qHash(notice.message, seed);
    }
};

const QRegularExpression &undefinedIdentifierPattern()
{
    // Built on the first call and reused. A text such as "Name %1 unknown" would become "(Name .*
    // unknown)", matching whatever name was filled in.
    static const QRegularExpression pattern(QStringLiteral("(%1)").arg(
        QString(expressions::undefinedIdentifierText()).replace(QStringLiteral("%1"), QStringLiteral(".*"))));
    return pattern;
}

} // namespace

IKvDesignValidator::~IKvDesignValidator() = default;

void IKvDesignValidator::removeDuplicates(std::vector<KvDesignNotice> &notices)
{
    // The kept notices are moved down over the erased ones as the walk goes, so the keys point at the kept copies.
    std::unordered_set<DuplicateKey, DuplicateKeyHash> seen;
    // Room for the largest possible number of keys, so the set need not rehash during the walk.
    seen.reserve(notices.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < notices.size(); ++i) {
        if (seen.count(DuplicateKey { &notices[i] }))
            continue;
        if (kept != i)
            notices[kept] = std::move(notices[i]);
        // Inserted only after the move, since slots below kept are not written again while the set
        // lives.
        seen.insert(DuplicateKey { &notices[kept] });
        ++kept;
    }
    // For A, A, B the second A is skipped, B moves to slot 1 and kept ends at 2, which cuts the
    // leftover tail.
    notices.resize(kept);
}

void IKvDesignValidator::appendWithRootCause(std::vector<KvDesignNotice> &notices, KvDesignNotice notice)
{
    // Overwrites whatever flag the notice came with, and must run before the push, or the list
    // would never be empty here. The undefined name text may stand anywhere in the message, the
    // evaluation failure text only at its start.
    notice.isRootCause = notices.empty()
        || (!undefinedIdentifierPattern().match(notice.message).hasMatch()
            && !notice.message.startsWith(expressions::parameterEvaluationFailedText()));
    notices.push_back(std::move(notice));
}

KvDesignNotice IKvDesignValidator::makeNotice(int severity, const QString &message, const QStringList &path,
                                              const QString &display, const QList<personalities::KvFixupRecord> &fixups)
{
    KvDesignNotice notice;
    notice.ownerPath = path;
    notice.ownerPathDisplay = display;
    notice.severity = severity;
    notice.message = message;
    notice.fixups = fixups;
    notice.isRootCause = true;
    return notice;
}

} // namespace orvia::config_toolkit::validation

#include "moc_IKvDesignValidator.cpp"
