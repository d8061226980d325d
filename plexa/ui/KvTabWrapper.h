#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace orvia::plexa::common {

class KvProperty;
class KvPropertyInt;

// The base of the tool's forms: binds each editing control two ways to one property. An edit of the control
// is written to the property at once, and each change the property announces is shown in the control. No
// signal is blocked: a cycle ends because properties and Qt setters announce only real changes.
class KvTabWrapper : public QWidget
{
    Q_OBJECT

public:
    explicit KvTabWrapper(QWidget *parent = nullptr);

    // A form shown inside a window that is not on screen is laid out when the window is shown.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

    void bindCheckBox(KvProperty *property, QCheckBox *box);
    // The group box must be checkable.
    void bindGroupBox(KvProperty *property, QGroupBox *box);
    // Fills the box with the property's items (the item value as user data) and shows no entry until the
    // property next reports its value.
    void bindComboBox(KvProperty *property, QComboBox *box);
    // Also installs a validator of the property's range.
    void bindLineEdit(KvPropertyInt *property, QLineEdit *edit);
    // Writes the displayed text, which the property converts.
    void bindSpinBox(KvProperty *property, QSpinBox *box);
};

} // namespace orvia::plexa::common
