#include "toolkit/devicedb/KvFitChipRoutingResource.h"

#include <QStringBuilder>

namespace orvia::config_toolkit::fitter::fitlib {

KvFitChipRoutingResource::KvFitChipRoutingResource(const QString &name, const QString &locationText)
    : m_name(name)
    , m_qualifiedName(locationText.isEmpty() ? name : QString(locationText % QLatin1Char('.') % name))
{
    if (!locationText.isEmpty())
        m_location = KvFitChipLocation::fromString(locationText);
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
    return m_location;
}

} // namespace orvia::config_toolkit::fitter::fitlib
