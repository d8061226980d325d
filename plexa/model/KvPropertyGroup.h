#pragma once

#include "plexa/model/KvProperties.h"

namespace orvia::plexa::common {

// A display group inside a parameter set. A property added to the group is added to the owning set first,
// so it is listed, found and announced by both.
class KvPropertyGroup : public KvProperties
{
    Q_OBJECT

public:
    KvPropertyGroup(KvProperties *owner, const QString &title);

    KvPropertyGroup *addProperty(KvProperty *property) override;

    KvProperties *owner() const { return m_owner; }

private:
    KvProperties *m_owner;
};

} // namespace orvia::plexa::common
