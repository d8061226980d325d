#include "plexa/ui/KvTabWrapper.h"

#include "plexa/model/KvProperty.h"
#include "plexa/model/KvPropertyInt.h"
#include "plexa/ui/KvDeferredLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <limits>

namespace orvia::plexa::common {

namespace {

bool valueAsBool(const KvProperty *property)
{
    return property->value().toBool();
}

int valueAsInt(const KvProperty *property)
{
    return property->value().toInt();
}

QString valueAsText(const KvProperty *property)
{
    return property->value().toString();
}

int clampedToInt(quint32 value)
{
    return static_cast<int>(std::min<quint32>(value, std::numeric_limits<int>::max()));
}

// The property's limits as a validator. Input that the property cannot take is put back to the property's value
// when the editing ends (Enter or leaving the field), so the field never keeps showing a refused value.
class KvPropertyIntValidator : public QIntValidator
{
public:
    KvPropertyIntValidator(const KvPropertyInt *property, QObject *parent)
        : QIntValidator(clampedToInt(property->minimum()), clampedToInt(property->maximum()), parent)
        , m_property(property)
    {
    }

    void fixup(QString &input) const override { input = valueAsText(m_property); }

private:
    const KvPropertyInt *m_property;
};

// What a spin box shows for the property's value: the value, held within the box's range.
int shownInBox(const KvProperty *property, const QSpinBox *box)
{
    const qlonglong value = property->value().toLongLong();
    return static_cast<int>(std::clamp<qlonglong>(value, box->minimum(), box->maximum()));
}

} // namespace

KvTabWrapper::KvTabWrapper(QWidget *parent)
    : QWidget(parent)
{
}

void KvTabWrapper::setVisible(bool visible)
{
    setVisibleDeferringLayout(this, visible, [this](bool shown) { QWidget::setVisible(shown); });
}

void KvTabWrapper::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layOutShownPage(this);
}

void KvTabWrapper::bindCheckBox(KvProperty *property, QCheckBox *box)
{
    connect(box, &QAbstractButton::toggled, this,
            [property, box](bool) { property->setVariantValue(QVariant(box->isChecked())); });
    connect(property, &KvProperty::valueChanged, this, [property, box] { box->setChecked(valueAsBool(property)); });
}

void KvTabWrapper::bindGroupBox(KvProperty *property, QGroupBox *box)
{
    connect(box, &QGroupBox::toggled, this,
            [property, box](bool) { property->setVariantValue(QVariant(box->isChecked())); });
    connect(property, &KvProperty::valueChanged, this, [property, box] { box->setChecked(valueAsBool(property)); });
}

void KvTabWrapper::bindComboBox(KvProperty *property, QComboBox *box)
{
    box->clear();
    for (const KvEnumItem &item : property->items())
        box->addItem(item.text, item.value);
    box->setCurrentIndex(-1);
    connect(box, &QComboBox::currentTextChanged, this,
            [property, box](const QString &) { property->setVariantValue(box->currentData(Qt::UserRole)); });
    connect(property, &KvProperty::valueChanged, this, [property, box] {
        box->setCurrentIndex(box->findData(property->value(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    });
}

void KvTabWrapper::bindLineEdit(KvPropertyInt *property, QLineEdit *edit)
{
    connect(edit, &QLineEdit::textChanged, this,
            [property, edit](const QString &) { property->setVariantValue(QVariant(edit->text())); });
    connect(property, &KvProperty::valueChanged, this, [property, edit] { edit->setText(valueAsText(property)); });
    // Text the validator takes may still be refused (a sign, say): the field shows what the model holds.
    connect(edit, &QLineEdit::editingFinished, this, [property, edit] {
        if (edit->text() != valueAsText(property))
            edit->setText(valueAsText(property));
    });
    edit->setValidator(new KvPropertyIntValidator(property, this));
}

void KvTabWrapper::bindSpinBox(KvProperty *property, QSpinBox *box)
{
    // A value beyond the box's range is shown at the box's limit; that clamp is the box following the model, not
    // an edit, so it never writes back (a loaded file would otherwise be changed in silence).
    connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, [property, box](int value) {
        if (value != shownInBox(property, box))
            property->setVariantValue(QVariant(box->text()));
    });
    connect(property, &KvProperty::valueChanged, this, [property, box] { box->setValue(valueAsInt(property)); });
}

} // namespace orvia::plexa::common

#include "moc_KvTabWrapper.cpp"
