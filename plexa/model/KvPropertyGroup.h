#pragma once

#include "plexa/model/KvProperties.h"

namespace orvia::plexa {
class KvBaseProperties;
}

namespace orvia::plexa::common {

// A display group inside a parameter set. A property added to the group is added to the owning set first,
// so it is listed, found and announced by both.
class KvPropertyGroup : public KvProperties
{
    Q_OBJECT

public:
    KvPropertyGroup(KvBaseProperties *owner, const QString &title);

    KvPropertyGroup *addProperty(KvProperty *property) override;

    KvBaseProperties *owner() const { return m_owner; }

private:
    KvBaseProperties *m_owner;
};

} // namespace orvia::plexa::common
