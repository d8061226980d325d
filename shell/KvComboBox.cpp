/*
 * Adjusts how a QComboBox opens its list, reacts to the wheel and paints its label. Two flags
 * choose between the base class's handling and the variant here.
 */
#include "shell/KvComboBox.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace orvia::config_toolkit {

KvComboBox::KvComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void KvComboBox::showPopup()
{
    // Emitted before the width is measured, so a directly connected slot can refill the items and
    // still have them counted.
    emit showingPopup();
    view()->setMinimumWidth(view()->sizeHintForColumn(0));
    QComboBox::showPopup();
}

void KvComboBox::wheelEvent(QWheelEvent *event)
{
    if (m_wheelBlocked)
        return;
    QComboBox::wheelEvent(event);
}

void KvComboBox::paintEvent(QPaintEvent *event)
{
    if (m_defaultPainting) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Cleared after initStyleOption() has filled it in; the items in the list keep their icons.
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace orvia::config_toolkit

#include "moc_KvComboBox.cpp"
