#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvFitChipLocationParseException.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {

// The name of one hardware resource: a dotted path of named, indexed segments such as "zedo[0].zedo[0]".
// The text is kept exactly as parsed or built; it is not re-derived from the segments.
class KvFitChipLocation
{
public:
    KvFitChipLocation() = default;
    KvFitChipLocation(const QString &name, int index);
    KvFitChipLocation(const QString &name, int index, const KvFitChipLocation &parent);
    // Throws KvFitChipLocationParseException when the text does not parse.
    explicit KvFitChipLocation(const QString &text);

    static KvResultOrError<KvFitChipLocation> parse(const QString &text);
    // The location of a text through the process-wide memo of parsed texts; throws when the text does not parse.
    // The memo never holds more than memoCapacity texts: it starts again empty when it is full.
    static KvFitChipLocation fromString(const QString &text);
    // The same, shared with the memo instead of copied.
    static std::shared_ptr<const KvFitChipLocation> sharedFromString(const QString &text);
    static constexpr int memoCapacity = 131072;
    static int memoEntries();

    // "name[index]", the text of one segment.
    static QString segmentText(const QString &name, int index);

    KvFitChipLocation parent() const;
    QString typePath() const;

    // Segment by segment, name before index; a proper prefix orders first. The text takes no part.
    bool operator<(const KvFitChipLocation &other) const;

    QString text;
    std::vector<QString> names;
    std::vector<std::int32_t> indices;
};

} // namespace orvia::config_toolkit::fitter::fitlib
