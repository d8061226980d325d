#pragma once

#include "toolkit/personalities/KvDesignNotice.h"

#include <QObject>

#include <boost/noncopyable.hpp>
#include <vector>

namespace orvia::config_toolkit::validation {

using personalities::KvDesignNotice;

// Turns the state of a design, or of one of its devices, into notices. The notices are computed on demand and kept
// until reset() makes them stale; findings are never errors.
class IKvDesignValidator : public QObject, private boost::noncopyable
{
    Q_OBJECT

public:
    ~IKvDesignValidator() override;

    // The notices, recomputed first when they are stale.
    virtual const std::vector<KvDesignNotice> &getNotices() = 0;

public slots:
    // Drops the notices; the next getNotices() computes them again.
    virtual void reset() = 0;

protected:
    IKvDesignValidator() = default;

    // Erases every notice that repeats an earlier one (equal, and with the same owner display text), keeping the
    // order of the rest.
    static void removeDuplicates(std::vector<KvDesignNotice> &notices);
    // Appends a notice made elsewhere after deciding, against the list as it stands, whether it is a root cause:
    // a notice about an undefined name or a failed parameter evaluation only follows from an earlier finding,
    // unless nothing came before it.
    static void appendWithRootCause(std::vector<KvDesignNotice> &notices, KvDesignNotice notice);
    // A notice that a check finds itself: always a root cause.
    static KvDesignNotice makeNotice(int severity, const QString &message, const QStringList &path,
                                     const QString &display, const QList<personalities::KvFixupRecord> &fixups = {});
};

} // namespace orvia::config_toolkit::validation
