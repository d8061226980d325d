#include "toolkit/devicedb/KvFitChipRoutingResource.h"

#include <QStringBuilder>

namespace orvia::config_toolkit::fitter::fitlib {

namespace {

const std::shared_ptr<const KvFitChipLocation> &noLocation()
{
    static const auto empty = std::make_shared<const KvFitChipLocation>();
    return empty;
}

} // namespace

KvFitChipRoutingResource::KvFitChipRoutingResource(const QString &name, const QString &locationText)
    : m_name(name)
    , m_qualifiedName(locationText.isEmpty() ? name : QString(locationText % QLatin1Char('.') % name))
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
