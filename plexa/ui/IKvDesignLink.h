#pragma once

#include "base/KvExpectedDeviceMpns.h"
#include "base/KvNotice.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace orvia::plexa {

class KvConfiguration;

namespace tool {

// What the tool window asks of the board's design file. The design side lives above the editor, so the
// window reaches it through this interface and a factory that the program installs at start-up.
class IKvDesignLink
{
public:
    // Creates the link as a child of the parent: configuration, library path, tools directory, expected devices.
    using Factory
        = std::function<IKvDesignLink *(KvConfiguration *, const QString &, const QString &,
                                        const std::optional<config_toolkit::KvExpectedDeviceMpns> &, QObject *)>;

    virtual ~IKvDesignLink() = default;

    // Opens the design; a failure has been told to the user already.
    virtual bool openFile(const QString &path) = 0;
    // The open design's path; empty while none is open.
    virtual QString fileName() const = 0;
    // The design's own changes, or pins edited in the window and not yet written into the design.
    virtual bool isFileModified() = 0;
    // True when pins were edited in the window and not yet written into the design: they are saved with the
    // configuration, so the configuration's save question covers them.
    virtual bool hasUnsavedPins() const = 0;
    // Closes the open design, asking to save unsaved changes; false when the user cancelled or the save failed.
    virtual bool requestClose(bool withCancel) = 0;
    // Writes the pins into the design and saves it; true when no design is open.
    virtual bool saveDesign() = 0;
    virtual std::vector<config_toolkit::KvNotice> designNotices() const = 0;
    // Why the last save's code generation failed, as plain text: what failed, in which file and why, after the
    // design's errors; empty when it did not fail.
    virtual QString generationFailure() const = 0;
};

} // namespace tool
} // namespace orvia::plexa
