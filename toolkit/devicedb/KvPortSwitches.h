#pragma once

#include <unordered_map>
#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {
class KvFitChipPort;
class KvFitChipRoutingResource;
class KvFitChipSwitch;
} // namespace orvia::config_toolkit::fitter::fitlib

namespace orvia::config_toolkit::devicedb {

class KvLocationNode;

// The switches at each port of a chip: those with an end on the port itself or on a wire that the port is joined to
// without a switching element. A pin's pad switches are the switches at its port; a signal through one of them
// reaches the pin's electrode. The chip must outlive the table.
class KvPortSwitches
{
public:
    using Switches = std::vector<const fitter::fitlib::KvFitChipSwitch *>;
    using Ports = std::vector<const fitter::fitlib::KvFitChipPort *>;

    explicit KvPortSwitches(const KvLocationNode &root);

    // The switches at the port, in chip order; none for a port the chip does not hold.
    const Switches &switchesAt(const fitter::fitlib::KvFitChipPort *port) const;
    // Every switch of the chip with the ports it is at.
    const std::unordered_map<const fitter::fitlib::KvFitChipSwitch *, Ports> &switches() const
    {
        return m_portsOfSwitch;
    }

private:
    void addSwitch(const fitter::fitlib::KvFitChipSwitch *chipSwitch);

    // The ports at each resource: a port is at itself, and every port joined to a wire is at the wire.
    std::unordered_map<const fitter::fitlib::KvFitChipRoutingResource *, Ports> m_portsOfResource;
    std::unordered_map<const fitter::fitlib::KvFitChipPort *, Switches> m_switchesOfPort;
    std::unordered_map<const fitter::fitlib::KvFitChipSwitch *, Ports> m_portsOfSwitch;
};

} // namespace orvia::config_toolkit::devicedb
