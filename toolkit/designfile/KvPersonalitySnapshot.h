#pragma once

#include "toolkit/designfile/KvPersonalityState.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

class QMimeData;

namespace orvia::config::ipc {
class KvPersonality;
}

namespace orvia::config_toolkit {

// The personality of one location as clipboard data: the same data serves drag and drop between locations and the
// capture of a location before an edit, so that undo can put it back. The format names the template id after a
// fixed prefix; the data is a stream of one QMap<QString, QVariant> holding the owning core, the editable
// parameter values and, in the capture for undo only, the lock reason.
//
// Dropped data may come from another process, so reading it trusts nothing: the stream version is fixed, the
// payload and the number of entries are capped, no text is allocated before the buffer is known to hold it, and
// only text values are accepted. Anything else reads as the empty state.
class KvPersonalitySnapshot
{
public:
    // The format prefix; the template id follows it.
    static QString mimeTypePrefix();
    static QString ownerCoreKey();
    static QString lockReasonKey();
    // Limits on data read from a drop.
    static constexpr int maxPayloadBytes = 1 << 20;
    static constexpr quint32 maxEntries = 4096;

    // The data of a personality: its editable parameters, then the owning core; with withLockReason also its lock
    // reason. Without a personality: an empty map under the bare prefix. The caller owns the result.
    static QMimeData *fromPersonality(const ::orvia::config::ipc::KvPersonality *personality, bool withLockReason);

    // The values written in our own layout with the fixed stream version.
    static QByteArray encode(const QMap<QString, QVariant> &values);
    // The text entries of a payload, or nothing when the payload is malformed, too large or holds anything but
    // text values.
    static std::optional<QMap<QString, QString>> decode(const QByteArray &payload);

    // The template id named by the data's last format with the prefix; empty when none has it.
    static QString templateIdFromMimeData(const QMimeData *data);
    // The state the data describes. Data that cannot be read gives the empty state.
    static KvPersonalityState personalityStateFromMimeData(const QMimeData *data);
    // The same, but nothing for data that cannot be read: no format with the prefix, or a payload that decode
    // refuses. A drop of such data is refused.
    static std::optional<KvPersonalityState> readState(const QMimeData *data);
};

} // namespace orvia::config_toolkit
