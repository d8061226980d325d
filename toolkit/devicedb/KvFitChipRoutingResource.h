#pragma once

#include "toolkit/devicedb/KvFitChipLocation.h"

#include <QString>

#include <memory>

namespace orvia::config_toolkit::fitter::fitlib {

// One element of the chip model through which a signal can travel. A resource is identified by its address: every
// relation between resources holds plain pointers, and one container of the chip model owns each resource.
class KvFitChipRoutingResource
{
public:
    // A non-empty location text names the owning block instance and must parse; resources outside any block
    // instance get an empty text and an empty location.
    KvFitChipRoutingResource(const QString &name, const QString &locationText);
    // The same with the qualified name already at hand (the location text, a dot and the name, or the name alone
    // without a location), which is then shared instead of spelt again.
    KvFitChipRoutingResource(const QString &name, const QString &locationText, const QString &qualifiedName);
    KvFitChipRoutingResource(const KvFitChipRoutingResource &) = delete;
    KvFitChipRoutingResource &operator=(const KvFitChipRoutingResource &) = delete;

    virtual const QString &name() const;
    // The location text, a dot and the name; the name alone without a location.
    virtual const QString &qualifiedName() const;
    virtual const KvFitChipLocation &location() const;
    // Whether the resource is a switching element the device's connectivity defines.
    virtual bool switchWeight() const = 0;
    virtual QString describe() const = 0;
    virtual ~KvFitChipRoutingResource();

private:
    QString m_name;
    QString m_qualifiedName;
    // Shared with the process-wide memo of parsed locations: the resources of one block hold one location.
    std::shared_ptr<const KvFitChipLocation> m_location;
};

// Orders resources by qualified name, then by address: tables keyed by resources iterate the same way on every run.
struct KvResourceByName
{
    bool operator()(const KvFitChipRoutingResource *a, const KvFitChipRoutingResource *b) const
    {
        if (a && b && a->qualifiedName() != b->qualifiedName())
            return a->qualifiedName() < b->qualifiedName();
        return a < b;
    }
};

} // namespace orvia::config_toolkit::fitter::fitlib
