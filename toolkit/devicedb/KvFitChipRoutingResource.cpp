/*
 * Keeps a resource's name, its qualified name and a shared pointer to its parsed location. The
 * qualified name is either spelt here from location and name or handed in by the caller. A
 * location text that does not parse makes the constructor throw, so no half-built resource exists.
 */
#include "toolkit/devicedb/KvFitChipRoutingResource.h"

#include <algorithm>

namespace orvia::config_toolkit::fitter::fitlib {

namespace {

// "locationText.name" written into one string of its exact size, or the name alone without a location.
QString qualified(const QString &name, const QString &locationText)
{
    if (locationText.isEmpty())
        return name;
    // The string starts uninitialised, so the writes below must fill it exactly: "a[0]" and "w"
    // need 4 + 1 + 1 = 6 characters.
    QString text(locationText.size() + 1 + name.size(), Qt::Uninitialized);
    QChar *out = std::copy(locationText.constBegin(), locationText.constEnd(), text.data());
    *out++ = QLatin1Char('.');
    std::copy(name.constBegin(), name.constEnd(), out);
    return text;
}

// One empty location serves every resource without a location text, which lets location()
// dereference its pointer without a null test.
const std::shared_ptr<const KvFitChipLocation> &noLocation()
{
    static const auto empty = std::make_shared<const KvFitChipLocation>();
    return empty;
}

} // namespace

KvFitChipRoutingResource::KvFitChipRoutingResource(const QString &name, const QString &locationText)
    : m_name(name)
    , m_qualifiedName(qualified(name, locationText))
    , m_location(locationText.isEmpty() ? noLocation() : KvFitChipLocation::sharedFromString(locationText))
{
}

KvFitChipRoutingResource::KvFitChipRoutingResource(const QString &name, const QString &locationText,
                                                   const QString &qualifiedName)
    : m_name(name)
    , m_qualifiedName(qualifiedName)
    , m_location(locationText.isEmpty() ? noLocation() : KvFitChipLocation::sharedFromString(locationText))
{
}

KvFitChipRoutingResource::~KvFitChipRoutingResource() = default;

const QString &KvFitChipRoutingResource::name() const
{
    return m_name;
}

const QString &KvFitChipRoutingResource::qualifiedName() const
{
    return m_qualifiedName;
}

const KvFitChipLocation &KvFitChipRoutingResource::location() const
{
    return *m_location;
}

} // namespace orvia::config_toolkit::fitter::fitlib
