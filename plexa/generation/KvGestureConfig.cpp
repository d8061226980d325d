/*
 * Describes the gesture settings of one widget as a group of registers. The constructor stores the
 * widget and then calls build, which calls createItems to add the members and lays them out in
 * that order. Most members are tied to a widget property; the enable mask is computed from the
 * gesture switches and set as text.
 */
#include "plexa/generation/KvGestureConfig.h"

#include "plexa/generation/KvRegister.h"
#include "plexa/model/KvWidget.h"

namespace orvia::plexa {

KvGestureConfig::KvGestureConfig(const KvConfiguration *configuration, const KvWidget *widget)
    : KvRegGroup(configuration)
    , m_widget(widget)
{
    // Must come after m_widget is set, because build calls createItems, which reads the widget.
    build();
}

quint32 KvGestureConfig::gestureMask(const KvWidget &widget)
{
    const KvWidgetProperties &p = widget.properties();
    // Bits 10 to 14 stay clear. With only the one-finger single click and the filtering enabled,
    // the mask is 0x0001 | 0x8000 = 0x8001.
    const std::pair<common::KvPropertyBool *, quint32> bits[] = {
        { p.gesture1fSingleClickEnable(), 0x0001 }, { p.gesture1fDoubleClickEnable(), 0x0002 },
        { p.gesture1fClickDragEnable(), 0x0004 },   { p.gesture2fSingleClickEnable(), 0x0008 },
        { p.gesture1fScrollEnable(), 0x0010 },      { p.gesture2fScrollEnable(), 0x0020 },
        { p.gesture1fEdgeSwipeEnable(), 0x0040 },   { p.gesture1fFlickEnable(), 0x0080 },
        { p.gesture1fRotateEnable(), 0x0100 },      { p.gesture2fZoomEnable(), 0x0200 },
        { p.gestureFilteringEnable(), 0x8000 },
    };
    quint32 mask = 0;
    for (const auto &bit : bits) {
        if (bit.first->get())
            mask |= bit.second;
    }
    return mask;
}

void KvGestureConfig::createItems()
{
    const KvWidgetProperties &p = m_widget->properties();
    addRegister(nullptr, 2, "resolutionX");
    addRegister(nullptr, 2, "resolutionY");
    // The mask is worked out when the member is created, so a switch changed later does not alter
    // this text. It is written without leading zeros: 0x0011 becomes "0x11".
    addRegister(nullptr, 2, "gestureEnableMask")->explicitText
        = QStringLiteral("0x%1").arg(gestureMask(*m_widget), 0, 16);
    // The order of the entries in both tables is the order of the members in the C structure, so
    // moving one changes the offsets. With members aligned to their size, the fourteen 2-byte
    // members take 28 bytes, the seven 1-byte ones reach 35, and the group is padded to 36.
    const std::pair<common::KvProperty *, const char *> wide[] = {
        { p.flickTimeoutMax(), "flickTimeoutMax" },
        { p.edgeTimeoutMax(), "edgeTimeoutMax" },
        { p.clickTimeoutMax(), "clickTimeoutMax" },
        { p.clickTimeoutMin(), "clickTimeoutMin" },
        { p.secondClickIntervalMax(), "secondClickIntervalMax" },
        { p.secondClickIntervalMin(), "secondClickIntervalMin" },
        { p.zoomDistanceMin(), "zoomDistanceMin" },
        { p.flickDistanceMin(), "flickDistanceMin" },
        { p.scrollDistanceMin(), "scrollDistanceMin" },
        { p.rotateDistanceMin(), "rotateDistanceMin" },
        { p.edgeDistanceMin(), "edgeDistanceMin" },
    };
    for (const auto &member : wide)
        addRegister(member.first, 2, member.second);
    const std::pair<common::KvProperty *, const char *> narrow[] = {
        { p.secondClickDistanceMax(), "secondClickDistanceMax" },
        { p.clickDistanceMax(), "clickDistanceMax" },
        { p.zoomDebounce(), "zoomDebounce" },
        { p.scrollDebounce(), "scrollDebounce" },
        { p.rotateDebounce(), "rotateDebounce" },
        { p.edgeAngleMax(), "edgeAngleMax" },
        { p.edgeEdgeSize(), "edgeEdgeSize" },
    };
    for (const auto &member : narrow)
        addRegister(member.first, 1, member.second);
}

} // namespace orvia::plexa
