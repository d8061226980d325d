/*
 * Ties one pad of a widget to the electrode type that its kind and the widget's sensing mode lead
 * to. The type is worked out once, during construction, and stays fixed afterwards.
 */
#include "plexa/model/KvElectrode.h"

#include "plexa/model/KvWidget.h"

#include <stdexcept>

namespace orvia::plexa {

// The widget is read at once, so it must not be null. The properties come last because their
// constructor asks this electrode for its widget.
KvElectrode::KvElectrode(KvEnum::ElectrodeKind kind, KvWidget *widget, const QString &name, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_type(typeOf(kind, widget->sensingMode()))
    , m_widget(widget)
    , m_name(name)
    , m_properties(this)
{
}

KvEnum::ElectrodeType KvElectrode::typeOf(KvEnum::ElectrodeKind kind, KvEnum::SensingMode mode)
{
    switch (mode) {
    // Self sensing accepts a pad of whatever kind.
    case KvEnum::SensingMode::ZEDO:
        return KvEnum::ElectrodeType::SELF;
    case KvEnum::SensingMode::MIBO:
        if (kind == KvEnum::ElectrodeKind::Column)
            return KvEnum::ElectrodeType::MUT_RX;
        if (kind == KvEnum::ElectrodeKind::Row)
            return KvEnum::ElectrodeType::MUT_TX;
        throw std::runtime_error("Invalid combination of sensing mode and electrode kind");
    }
    throw std::runtime_error("Unhandled sensing mode");
}

QString KvElectrode::fullName() const
{
    return QStringLiteral("%1_%2").arg(m_widget->name(), m_name);
}

} // namespace orvia::plexa

#include "moc_KvElectrode.cpp"
