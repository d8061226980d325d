#pragma once

#include "toolkit/devicedb/KvFitChipRoutingResource.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace orvia::config_toolkit::fitter::fitlib {

// Named resources of a chip build, kept in the order they were registered so that the chip comes out the same on
// every run. A name keeps its first resource.
class KvResourceTable
{
public:
    KvFitChipRoutingResource *find(const QString &name) const { return m_byName.value(name); }
    bool contains(const QString &name) const { return m_byName.contains(name); }
    // Registers the resource under the name unless the name is taken; gives the registered resource either way.
    KvFitChipRoutingResource *insert(const QString &name, std::unique_ptr<KvFitChipRoutingResource> resource)
    {
        if (KvFitChipRoutingResource *existing = find(name))
            return existing;
        m_byName.insert(name, resource.get());
        m_resources.push_back(std::move(resource));
        return m_resources.back().get();
    }
    std::vector<std::unique_ptr<KvFitChipRoutingResource>> takeAll()
    {
        m_byName.clear();
        return std::exchange(m_resources, {});
    }
    std::size_t size() const { return m_resources.size(); }

private:
    QHash<QString, KvFitChipRoutingResource *> m_byName;
    std::vector<std::unique_ptr<KvFitChipRoutingResource>> m_resources;
};

} // namespace orvia::config_toolkit::fitter::fitlib
