#pragma once

#include "plexa/model/KvProperties.h"
#include "plexa/model/KvPropertyInt.h"

namespace orvia::plexa {

class KvWidget;

// One touch position a widget reports to the tuner: X, Y, Z and touch id, read-only and never stored. The
// four properties are reached through the members only; the set's property list stays empty.
class KvPositionProperties : public common::KvProperties
{
    Q_OBJECT

public:
    KvPositionProperties(KvWidget *widget, int index, QObject *parent);

    KvWidget *widget() const { return m_widget; }
    int index() const { return m_index; }
    common::KvPropertyInt *x() const { return m_x; }
    common::KvPropertyInt *y() const { return m_y; }
    common::KvPropertyInt *z() const { return m_z; }
    common::KvPropertyInt *touchId() const { return m_touchId; }

private:
    KvWidget *m_widget;
    int m_index;
    common::KvPropertyInt *m_x;
    common::KvPropertyInt *m_y;
    common::KvPropertyInt *m_z;
    common::KvPropertyInt *m_touchId;
};

} // namespace orvia::plexa
