/*
 * Describes where a widget's positions lie in the tuner structure, as a pointer and a count. Both
 * initialiser texts depend on the widgets before this one, so setPositions has to be called after
 * construction.
 */
#include "plexa/generation/KvTouchStruct.h"

#include "plexa/generation/KvRegister.h"
#include "plexa/model/KvWidget.h"

namespace orvia::plexa {

KvTouchStruct::KvTouchStruct(const KvConfiguration *configuration, const KvWidget *widget)
    : KvRegGroup(configuration)
    , m_widget(widget)
{
    name = QStringLiteral("wdTouch");
    build();
}

void KvTouchStruct::setPositions(int firstIndex, int count)
{
    // For example, index 2 and count 1 give "&kv_plexa_tuner.position[2u]" and "1".
    m_ptrPosition->explicitText
        = count > 0 ? QStringLiteral("&kv_plexa_tuner.position[%1u]").arg(firstIndex) : QStringLiteral("NULL");
    m_numPosition->explicitText = QString::number(count);
}

void KvTouchStruct::createItems()
{
    m_ptrPosition = addRegister(nullptr, 4, "ptrPosition");
    m_numPosition = addRegister(m_widget->properties().numPositions(), 1, "numPosition");
}

} // namespace orvia::plexa
