/*
 * Keeps a widget's electrodes in an order where columns come before the other kinds, and grows or
 * shrinks one kind at a time. Additions and removals both work at the end of a kind, so the
 * default names stay numbered without gaps as long as resize() alone changes the set.
 */
#include "plexa/model/KvElectrodeSet.h"

#include "plexa/model/KvWidget.h"

#include <stdexcept>

namespace orvia::plexa {

KvElectrodeSet::KvElectrodeSet(KvWidget *widget)
    : common::KvObjectSet<KvElectrode>(widget)
    , m_widget(widget)
{
}

KvElectrodeSet::~KvElectrodeSet() = default;

int KvElectrodeSet::countOfKind(KvEnum::ElectrodeKind kind) const
{
    int count = 0;
    for (const KvElectrode *electrode : items()) {
        if (electrode->kind() == kind)
            ++count;
    }
    return count;
}

KvElectrode *KvElectrodeSet::addElectrode(KvEnum::ElectrodeKind kind, const QString &name)
{
    auto *electrode = new KvElectrode(kind, m_widget, name, this);
    // The number of columns is also the index behind the last one, because columns come first.
    // With Rx0, Rx1 and Tx0 the index is 2, so Rx2 lands before Tx0.
    if (kind == KvEnum::ElectrodeKind::Column)
        items().insert(countOfKind(KvEnum::ElectrodeKind::Column), electrode);
    else
        append(electrode);
    return electrode;
}

void KvElectrodeSet::removeLastOfKind(KvEnum::ElectrodeKind kind)
{
    // Searched from the back, so the highest numbered default name goes first.
    for (int i = count() - 1; i >= 0; --i) {
        if (at(i)->kind() == kind) {
            removeAt(i);
            return;
        }
    }
}

void KvElectrodeSet::resize(KvEnum::ElectrodeKind kind, int count)
{
    // The running count doubles as the next name's index: growing from 2 to 4 columns adds numbers
    // 2 and 3.
    int current = countOfKind(kind);
    for (; current < count; ++current)
        addElectrode(kind, electrodeName(kind, current));
    for (; current > count; --current)
        removeLastOfKind(kind);
}

QString KvElectrodeSet::electrodeName(KvEnum::ElectrodeKind kind, int index) const
{
    const QString number = QString::number(index);
    switch (kind) {
    case KvEnum::ElectrodeKind::Sensor:
        return QStringLiteral("Sns") + number;
    case KvEnum::ElectrodeKind::Column:
        return (m_widget->isMibo() ? QStringLiteral("Rx") : QStringLiteral("Col")) + number;
    case KvEnum::ElectrodeKind::Row:
        if (m_widget->isMiboButton())
            return QStringLiteral("Tx");
        return (m_widget->isMibo() ? QStringLiteral("Tx") : QStringLiteral("Row")) + number;
    }
    throw std::runtime_error("Unhandled electrode kind");
}

} // namespace orvia::plexa

#include "moc_KvElectrodeSet.cpp"
