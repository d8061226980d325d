#pragma once

#include "base/KvError.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class QIODevice;

namespace orvia::config_toolkit::projmgmt {

// How many elements of each costly kind, and of all kinds together, one design file may hold, so that a damaged or
// hostile file fails with a message before anything of it is built instead of taking the program's time and memory.
// Each limit is a setting of the group "KvDesignFile" (the key is given with each); a missing, non-numeric or
// non-positive setting keeps the default. The defaults hold any real board: its design names a microcontroller and
// its coprocessors, parts of a few dozen pins and blocks, and each personality occupies one of those locations. They
// are low enough that a design at any one of them is opened, and generated from or refused, within two seconds and
// 300 MB: each device costs its own chip model and routing graph (some 2.5 MB), and a personality of a large template
// some 100 KB.
struct KvDesignFileLimits
{
    // "maxDevices": Device elements; a board holds a handful of devices.
    qint64 maxDevices = 32;
    // "maxBlocks": Block elements, all devices together.
    qint64 maxBlocks = 20000;
    // "maxPersonalities": Personality elements; a board holds them by the hundred at most.
    qint64 maxPersonalities = 1000;
    // "maxParameters": Param elements, of personalities and of configurator data; a personality stores a few dozen.
    qint64 maxParameters = 100000;
    // "maxNets": Net elements.
    qint64 maxNets = 20000;
    // "maxPorts": Port elements of nets and mux arms, and the Arm elements (an old file's arm names its port).
    qint64 maxPorts = 50000;
    // "maxMuxes": Mux elements.
    qint64 maxMuxes = 5000;
    // "maxElements": all elements together, those of kinds not counted above (aliases, switches of locked routes
    // and others) included.
    qint64 maxElements = 200000;

    // The first limit a text passes: how many elements of which kind it allows, and the setting's full name.
    struct Excess
    {
        qint64 limit;
        QString elements;
        QString setting;
    };

    // Counts the elements of the XML text from the device's current position and fails, naming the file, the
    // element and the setting, as soon as a count passes its limit. A text that is not well formed ends the count
    // without failing: the reading proper reports that.
    KvError checkCounts(QIODevice &device, const QString &path) const;
    // The same count: the limit passed first, none when the text is within every limit.
    std::optional<Excess> firstExcess(QIODevice &device) const;

    // The limits the settings give now.
    static KvDesignFileLimits fromSettings();
    // The limits in force: read from the settings on first use.
    static const KvDesignFileLimits &current();
    // Replaces the limits in force, for tools and tests; not while a read runs on another thread.
    static void setCurrent(const KvDesignFileLimits &limits);
};

} // namespace orvia::config_toolkit::projmgmt
