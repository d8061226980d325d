/*
 * Wraps one widget in a frame without margins and shows its validity through frame style and style
 * sheet, which change together.
 */
#include "toolkit/designfile/KvErrorFrame.h"

#include <QHBoxLayout>
#include <QString>

namespace orvia::config_toolkit {

KvErrorFrame::KvErrorFrame(QWidget *widget, QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(widget);
}

KvErrorFrame::~KvErrorFrame() = default;

void KvErrorFrame::setValid(bool valid)
{
    // The leading dot limits the rule to objects whose class is exactly QFrame, so labels and
    // other subclasses inside get no border.
    static const QString invalidStyle = QStringLiteral(".QFrame {border: 1px solid red}");
    m_valid = valid;
    if (valid) {
        setFrameStyle(QFrame::NoFrame);
        setStyleSheet(QString());
    } else {
        setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
        setStyleSheet(invalidStyle);
    }
}

} // namespace orvia::config_toolkit
