#pragma once

#include "toolkit/devicedb/KvHwIpBlocks.h"
#include "toolkit/devicedb/KvHwPadFunction.h"
#include "toolkit/devicedb/KvHwTriggers.h"

#include <QHash>
#include <QString>

#include <unordered_map>
#include <utility>

namespace orvia::config_toolkit::fitter::fitlib {

class KvFitChipPort;
class KvFitChipRoutingResource;

// The register that selects a mux output, as its connectivity definition gives it.
struct KvMuxOutputRegister
{
    QString registerName;
    QString shift;
    QString mask;
    QString define;
    QString generateCode;
};

// What code generation needs of a mux: the select value of each input wire and the register of each output wire.
struct KvMuxRegisters
{
    std::unordered_map<const KvFitChipRoutingResource *, QString> selectValues;
    std::unordered_map<const KvFitChipRoutingResource *, KvMuxOutputRegister> outputRegisters;
};

// The fixed function a pad reaches through a port bit.
struct KvPinFunction
{
    QString define;
    QString location;
    korpa_arch::KvHwPadFunction::FunctionType function = korpa_arch::KvHwPadFunction::FunctionType::DSI;
};

// The trigger group and record a trigger mux's wire stands for; both live in the device database's cache.
using KvTriggerRecord = std::pair<const korpa_arch::KvHwTriggerGroup *, const korpa_arch::KvHwTrigger *>;
using KvTriggerTable = std::unordered_map<const KvFitChipRoutingResource *,
                                          std::unordered_map<const KvFitChipRoutingResource *, KvTriggerRecord>>;
// (port number, pin number) of a line bit.
using KvPortPin = std::pair<int, int>;

// The chip's lookup tables, filled by the chip builder and the connectors.
struct KvFitChipData
{
    KvTriggerTable triggerInputs;
    KvTriggerTable triggerOutputs;
    // Block location text -> the IP-block entry of its top-level instance.
    QHash<QString, const korpa_arch::KvHwIpParameter *> locations;
    std::unordered_map<const KvFitChipPort *, KvPinFunction> pinFunctions;
    std::unordered_map<const KvFitChipPort *, KvPortPin> dsiPins;
    std::unordered_map<const KvFitChipPort *, KvPortPin> dsiOutputEnables;
    std::unordered_map<const KvFitChipRoutingResource *, KvMuxRegisters> muxes;
};

} // namespace orvia::config_toolkit::fitter::fitlib
