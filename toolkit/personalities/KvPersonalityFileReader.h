#pragma once

#include "base/KvError.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <QFileInfo>
#include <QString>

#include <atomic>
#include <memory>
#include <utility>

class QIODevice;

namespace orvia::config_toolkit {
struct KvBackendEnvironment;
}

namespace orvia::config_toolkit::personalities {

// Reads one personality template file: validates it against the schema its root's default namespace selects (from
// the environment's schema registry), then reads it in one forward pass, multiplying repeated items. On failure
// the error's message says why and the record is null.
std::pair<KvError, std::unique_ptr<KvPersonalityTemplateInfo>>
readPersonalityFile(const QFileInfo &file, const KvBackendEnvironment &environment);

// The bounds on a template's repeat counts and on its expanded size (see maxTemplateRepeatCount,
// maxTemplateElements and maxTemplateBytes below).
struct KvTemplateLimits
{
    int maxRepeatCount = 0;
    qint64 maxElements = 0;
    qint64 maxBytes = 0;
    // The bytes of text that the copies of the templates read with these limits have made so far, shared by every
    // read given them (those a load runs at once included), so that together they stay within maxBytes. A read
    // that fails gives its bytes back.
    std::shared_ptr<std::atomic<qint64>> bytesMade = std::make_shared<std::atomic<qint64>>(0);

    // The bounds the settings give now, with nothing made yet.
    static KvTemplateLimits fromSettings();
};

// As above within the given bounds, for a caller that reads many files with the settings read once; the files'
// copies share the byte bound.
std::pair<KvError, std::unique_ptr<KvPersonalityTemplateInfo>>
readPersonalityFile(const QFileInfo &file, const KvBackendEnvironment &environment, const KvTemplateLimits &limits);

// One read of a template among the templates read together: the reader's result, the bytes of text the copies made
// up to its end (a read that fails has given them back by then), and whether the byte bound stopped it.
struct KvTemplateRead
{
    KvError error;
    std::unique_ptr<KvPersonalityTemplateInfo> record;
    qint64 copiedBytes = 0;
    bool overByteBound = false;
};

// As above, with what the read counted.
KvTemplateRead readCountedPersonalityFile(const QFileInfo &file, const KvBackendEnvironment &environment,
                                          const KvTemplateLimits &limits);

// The default namespace declared on the root element of the device's document; empty when there is none. Throws
// KvXmlParseException when the first element is not "Personality".
QString personalityRootNamespace(QIODevice &device);

// The largest repeat count a template may use, from the settings ("Personalities/maxRepeatCount", 4096 when
// unset, not a number or not positive), so that a library that a received design picks cannot exhaust memory.
int maxTemplateRepeatCount();

// The most elements one template may hold once every count and Repeat group is expanded, from the settings
// ("Personalities/maxTemplateElements", 100000 when unset, not a number or not positive); far above what a real
// template holds.
qint64 maxTemplateElements();

// The most bytes of text the copies of repeated items may make, counted over the templates read together (one
// load of the libraries' templates), from the settings ("Personalities/maxTemplateBytes", 64 MiB when unset, not a
// number or not positive). The element bound alone does not bound memory: every copy of a text holding the
// placeholder is a new text as long as the original.
qint64 maxTemplateBytes();

} // namespace orvia::config_toolkit::personalities
