#pragma once

#include "plexa/model/KvEnumItem.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <QVector>

namespace orvia::plexa::common {

class KvProperties;

// One tunable parameter of a touch configuration: a current, a project (last loaded or saved) and a default
// value of the subclass's type, what the property grid needs to show it, and the forms the rest of the system
// takes the value in (file text, display text, register number, C code text).
class KvProperty : public QObject
{
    Q_OBJECT

public:
    KvProperty(const QString &id, const QString &name, QObject *parent);

    // Sets the value from a file text or editor data; false when the variant does not fit.
    virtual bool setVariantValue(const QVariant &value) = 0;
    virtual QVariant value() const = 0;
    virtual QVariant projectValue() const = 0;
    virtual QVariant defaultValue() const = 0;
    // Sets the value from a register reading.
    virtual void setIntValue(unsigned value) = 0;
    // The value as the register map writes it.
    virtual unsigned intValue() const = 0;
    // The value as text of generated C code.
    virtual QString codeText() const = 0;
    virtual QString valueText() const;
    virtual QString projectValueText() const;
    virtual QString defaultValueText() const;
    virtual bool isChanged() const = 0;
    virtual bool isNotDefault() const = 0;
    virtual void storeProjectValue() = 0;
    virtual void restoreProjectValue() = 0;
    virtual void restoreDefaultValue() = 0;
    // Copies the display text, items and selected items of another property, and in subclasses of the same
    // class its typed values and own fields; never the id, name, description, flags or error text. No signal.
    virtual void assign(const KvProperty &other);

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    // Shown in place of the value while the property is not editable.
    const QString &displayText() const { return m_displayText; }
    void setDisplayText(const QString &text) { m_displayText = text; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    // The choices an editor offers.
    QVector<KvEnumItem> items() const;
    void setItems(const QVector<KvEnumItem> &items);
    // Offers a list shared with other properties, less the entries whose value is the given text.
    void setItemsExcept(const QVector<KvEnumItem> &items, const QString &excludedValue);
    void appendItem(const KvEnumItem &item);
    const QStringList &selectedItems() const { return m_selectedItems; }
    void setSelectedItems(const QStringList &items) { m_selectedItems = items; }

    const QString &errorText() const { return m_errorText; }
    // Appends a validation message, on a line of its own when there is one already.
    void addError(const QString &message);
    void clearError() { m_errorText.clear(); }

signals:
    void valueChanged();

protected:
    // Announces a change: the sets that list the property first, then every receiver of valueChanged.
    void notifyValueChanged();

private:
    friend class KvProperties;

    // The sets that list the property and outlive it. They are told of a change directly: a connection per
    // property and set would cost more than the property itself in a large configuration.
    QVarLengthArray<KvProperties *, 2> m_listingSets;
    QString m_id;
    QString m_name;
    QString m_description;
    QString m_displayText;
    bool m_visible = true;
    bool m_editable = true;
    QVector<KvEnumItem> m_items;
    QString m_excludedItem;
    QStringList m_selectedItems;
    QString m_errorText;
};

} // namespace orvia::plexa::common
