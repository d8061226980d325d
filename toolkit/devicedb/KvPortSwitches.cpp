/*
 * Builds a two-way table between a chip's switches and ports at construction, walking the tree of
 * blocks twice: first to collect the ports joined to each wire, then to resolve both ends of each
 * switch against them. Lookups afterwards only read the finished maps, which hold bare pointers
 * into the tree and own nothing.
 */
#include "toolkit/devicedb/KvPortSwitches.h"

#include "toolkit/devicedb/KvFitChipPort.h"
#include "toolkit/devicedb/KvFitChipSwitch.h"
#include "toolkit/devicedb/KvLocationNode.h"

#include <algorithm>
#include <functional>

namespace orvia::config_toolkit::devicedb {

using fitter::fitlib::KvFitChipPort;
using fitter::fitlib::KvFitChipSwitch;

namespace {

void forEachBlock(const KvLocationNode &block, const std::function<void(const KvLocationNode &)> &visit)
{
    visit(block);
    for (const auto &child : block.children)
        forEachBlock(*child, visit);
}

template<typename T>
void addOnce(std::vector<const T *> &list, const T *item)
{
    // The linear search keeps the order of first insertion, so lists follow the walk of the tree.
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

} // namespace

KvPortSwitches::KvPortSwitches(const KvLocationNode &root)
{
    // Every fixed joint first, for a switch may meet a wire of a block visited after its own.
    forEachBlock(root, [this](const KvLocationNode &block) {
        for (const auto &[wire, ports] : block.wirePorts) {
            for (const auto *resource : ports) {
                if (const auto *port = dynamic_cast<const KvFitChipPort *>(resource))
                    addOnce(m_portsOfResource[wire], port);
            }
        }
    });
    forEachBlock(root, [this](const KvLocationNode &block) {
        for (const auto &resource : block.switches) {
            if (const auto *chipSwitch = dynamic_cast<const KvFitChipSwitch *>(resource.get()))
                addSwitch(chipSwitch);
        }
    });
}

void KvPortSwitches::addSwitch(const KvFitChipSwitch *chipSwitch)
{
    // The entry is made even when neither end leads to a port, so switches() also lists such a
    // switch, with no ports.
    Ports &ports = m_portsOfSwitch[chipSwitch];
    for (const auto *end : { chipSwitch->wireA, chipSwitch->wireB }) {
        if (!end)
            continue;
        if (const auto *port = dynamic_cast<const KvFitChipPort *>(end))
            addOnce(ports, port);
        // With wireA the port P and wireB a wire joined to P and Q, ports ends as P, Q: P is met
        // twice but kept once.
        const auto joined = m_portsOfResource.find(end);
        if (joined != m_portsOfResource.end()) {
            for (const KvFitChipPort *port : joined->second)
                addOnce(ports, port);
        }
    }
    for (const KvFitChipPort *port : ports)
        addOnce(m_switchesOfPort[port], chipSwitch);
}

const KvPortSwitches::Switches &KvPortSwitches::switchesAt(const KvFitChipPort *port) const
{
    // One shared empty list lets an unknown port get a valid reference without an entry being
    // added.
    static const Switches none;
    const auto found = m_switchesOfPort.find(port);
    return found == m_switchesOfPort.end() ? none : found->second;
}

} // namespace orvia::config_toolkit::devicedb
