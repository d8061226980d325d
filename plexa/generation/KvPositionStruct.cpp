/*
 * Describes one position as four 2-byte registers, each tied to a property of the given set. The
 * constructor stores the pointer before it calls build, because createItems reads it.
 */
#include "plexa/generation/KvPositionStruct.h"

#include "plexa/generation/KvRegister.h"
#include "plexa/model/KvPositionProperties.h"

namespace orvia::plexa {

KvPositionStruct::KvPositionStruct(const KvConfiguration *configuration, const KvPositionProperties *position)
    : KvRegGroup(configuration)
    , m_position(position)
{
    build();
}

void KvPositionStruct::createItems()
{
    addRegister(m_position->x(), 2, "x");
    addRegister(m_position->y(), 2, "y");
    addRegister(m_position->z(), 2, "z");
    addRegister(m_position->touchId(), 2, "id");
}

} // namespace orvia::plexa
