#include "plexa/model/KvBaseProperties.h"

namespace orvia::plexa {

KvBaseProperties::KvBaseProperties(const char *id, const QString &title, QObject *parent)
    : common::KvProperties(QLatin1String(id), title, parent)
{
}

KvBaseProperties::KvBaseProperties(const QString &id, const QString &title, QObject *parent)
    : common::KvProperties(id, title, parent)
{
}

} // namespace orvia::plexa
