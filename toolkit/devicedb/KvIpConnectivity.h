/*
 * Plain value records for the contents of an IP connectivity file, gathered by element kind in
 * KvIpConnectivity, which owns them by value. KvIpConnWire, KvIpConnMuxInput, KvIpConnMuxOutput
 * and KvIpConnPortConnection are filled by position from braced lists in the reader. Their members
 * are all QString, so a changed order would still compile and put texts in the wrong fields;
 * change both places together.
 */
#pragma once

#include "base/KvResultOrError.h"
#include "toolkit/devicedb/KvFitEnums.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orvia::config_toolkit::korpa_orvia {

using fitter::fitlib::KvFitDirection;
using fitter::fitlib::KvFitRegisterControl;
using fitter::fitlib::KvFitSignalType;

// The element records of one IP connectivity definition. Texts that may hold expressions are kept as written;
// the chip builder evaluates them.

struct KvIpConnRegister
{
    QString name;
    QString mask;
    KvFitRegisterControl control = KvFitRegisterControl::FIRMWARE;
};

struct KvIpConnPort
{
    QString name;
    // Holds the port's name when the file gives no display name.
    QString displayName;
    QString width;
    KvFitDirection direction = KvFitDirection::INPUT;
    KvFitSignalType type = KvFitSignalType::ANALOG;
    bool routable = false;
};

struct KvIpConnWire
{
    QString name;
    QString width;
};

struct KvIpConnMuxInput
{
    QString name;
    // "0" when the file gives no count.
    QString count;
    QString wire;
    QString value;
};

struct KvIpConnMuxOutput
{
    QString name;
    QString count;
    QString wire;
    // The trailing underscore is needed because register is a reserved word in C++.
    QString register_;
    QString shift;
    QString mask;
    QString define;
    // A text and not a bool; "true" when the file leaves it out.
    QString generateCode;
};

struct KvIpConnMux
{
    QString name;
    QString count;
    QString capacity;
    KvFitSignalType type = KvFitSignalType::ANALOG;
    bool bidirectional = false;
    // Matches the reader's fallback for a missing attribute; keep the two alike.
    bool physical = true;
    std::vector<KvIpConnMuxInput> inputs;
    std::vector<KvIpConnMuxOutput> outputs;
};

struct KvIpConnSwitch
{
    QString name;
    QString inputWire;
    QString outputWire;
    KvFitSignalType type = KvFitSignalType::ANALOG;
    std::vector<KvIpConnRegister> registers;
};

struct KvIpConnTerm
{
    QString name;
    QString displayName;
    QString wire;
    KvFitDirection direction = KvFitDirection::INPUT;
    KvFitSignalType type = KvFitSignalType::ANALOG;
};

struct KvIpConnBlock
{
    QString type;
    QString displayName;
    QString displayPath;
    QString count;
    std::vector<KvIpConnTerm> terms;
    QStringList dependentBlocks;
};

struct KvIpConnPortConnection
{
    QString refPort;
    // "true" when the file leaves it out, kept as text like the other expressions.
    QString valid;
};

struct KvIpConnInclude
{
    QString refName;
    int refVer = 0;
    bool subBlock = false;
    QString count;
    // Keyed by wire, so a wire has at most one connection per include.
    QHash<QString, KvIpConnPortConnection> connections;
};

// How one kind and version of IP block is wired inside (root element "ArchIP").
struct KvIpConnectivity
{
    QString type;
    QString displayName;
    QString displayPath;
    // Together with sasVersion this is the key under which readIpConnectivityTable files the
    // definition.
    QString sasName;
    int sasVersion = 0;
    std::vector<KvIpConnRegister> registers;
    std::vector<KvIpConnPort> ports;
    std::vector<KvIpConnWire> wires;
    std::vector<KvIpConnMux> muxes;
    std::vector<KvIpConnSwitch> switches;
    std::vector<KvIpConnBlock> blocks;
    std::vector<KvIpConnInclude> includes;
};

KvResultOrError<std::shared_ptr<KvIpConnectivity>> readIpConnectivity(const QString &path, bool validate);
// As above, taking the file's elements from a budget shared with other files (see devicedb::layout::readContent).
KvResultOrError<std::shared_ptr<KvIpConnectivity>> readIpConnectivity(const QString &path, bool validate,
                                                                      qint64 *elementBudget);

} // namespace orvia::config_toolkit::korpa_orvia
