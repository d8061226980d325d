#pragma once

#include <QComboBox>

namespace orvia::config_toolkit {

// A drop-down box whose list opens wide enough for its items and announces itself just before it opens, so
// that its owner can refill the items in time. It can paint its label without the current item's icon and
// can ignore the mouse wheel.
class KvComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit KvComboBox(QWidget *parent = nullptr);

    bool isDefaultPainting() const { return m_defaultPainting; }
    void setDefaultPainting(bool defaultPainting) { m_defaultPainting = defaultPainting; }
    bool isWheelBlocked() const { return m_wheelBlocked; }
    void setWheelBlocked(bool wheelBlocked) { m_wheelBlocked = wheelBlocked; }

    void showPopup() override;

signals:
    void showingPopup();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_defaultPainting = true;
    bool m_wheelBlocked = false;
};

} // namespace orvia::config_toolkit
