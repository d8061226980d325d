#include "plexa/ui/KvPropertyDelegate.h"

#include "plexa/model/KvProperty.h"
#include "plexa/ui/KvEnumDelegate.h"
#include "plexa/ui/KvPropertyModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace orvia::plexa::common {

namespace {

enum class EditorKind { Default, SingleChoice, CheckList };

EditorKind editorKind(const KvProperty *property)
{
    if (!property || property->items().isEmpty())
        return EditorKind::Default;
    return property->selectedItems().isEmpty() ? EditorKind::SingleChoice : EditorKind::CheckList;
}

QStandardItemModel *entriesOf(QComboBox *box)
{
    return qobject_cast<QStandardItemModel *>(box->model());
}

// The mouse on a check list's open list. The list opens on the press that made the cell current; on a display
// that grabs the pointer for the list, the release of that same click reaches the list from outside it and
// would close list and editor at once, so that release is dropped. A click on an entry toggles its mark
// anywhere on the entry, not only on the check box, and never closes the list.
class KvCheckListClicks : public QObject
{
public:
    explicit KvCheckListClicks(QComboBox *box)
        : QObject(box)
        , m_box(box)
        , m_viewport(box->view()->viewport())
        , m_window(box->view()->window())
    {
        m_viewport->installEventFilter(this);
        m_window->installEventFilter(this);
    }

protected:
    // Compares the watched object with the ones filtered, never asks the box: the list's window and view send
    // their last events while the box is being destroyed, when it is no longer a combo box.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window) {
            // Opened while a button is down: by the press of the click that is still going on.
            if (event->type() == QEvent::Show)
                m_dropOpeningRelease = QGuiApplication::mouseButtons() != Qt::NoButton;
            else if (event->type() == QEvent::Hide)
                m_dropOpeningRelease = false;
        }
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        if (m_dropOpeningRelease) {
            m_dropOpeningRelease = false;
            return true;
        }
        if (watched != m_viewport)
            return false;
        return toggleEntryAt(static_cast<QMouseEvent *>(event)->pos());
    }

private:
    bool toggleEntryAt(const QPoint &position)
    {
        QStandardItemModel *entries = entriesOf(m_box);
        const QModelIndex index = m_box->view()->indexAt(position);
        QStandardItem *entry = entries && index.isValid() ? entries->itemFromIndex(index) : nullptr;
        if (!entry || !entry->isEnabled())
            return false;
        entry->setCheckState(entry->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return true;
    }

    QComboBox *m_box;
    QObject *m_viewport;
    QObject *m_window;
    bool m_dropOpeningRelease = false;
};

} // namespace

KvPropertyDelegate::KvPropertyDelegate(QObject *parent)
    : KvBaseDelegate(parent)
{
}

KvProperty *KvPropertyDelegate::propertyOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const KvPropertyModel *>(index.model());
    return model ? model->propertyAt(index) : nullptr;
}

QWidget *KvPropertyDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const KvProperty *property = propertyOf(index);
    switch (editorKind(property)) {
    case EditorKind::Default:
        return KvBaseDelegate::createEditor(parent, option, index);
    case EditorKind::SingleChoice: {
        auto *box = new QComboBox(parent);
        for (const KvEnumItem &item : property->items())
            box->addItem(item.text, item.value);
        connect(box, &QComboBox::currentTextChanged, const_cast<KvPropertyDelegate *>(this),
                &KvPropertyDelegate::commitAndClose);
        return box;
    }
    case EditorKind::CheckList: {
        auto *box = new QComboBox(parent);
        box->setStyleSheet(QStringLiteral("QComboBox {combobox-popup : 0; }"));
        for (const KvEnumItem &item : property->items())
            box->addItem(item.text);
        QStandardItemModel *entries = entriesOf(box);
        for (int row = 0; entries && row < entries->rowCount(); ++row)
            entries->item(row)->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        new KvCheckListClicks(box);
        return box;
    }
    }
    return nullptr;
}

void KvPropertyDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const KvProperty *property = propertyOf(index);
    auto *box = qobject_cast<QComboBox *>(editor);
    const EditorKind kind = editorKind(property);
    if (kind == EditorKind::Default || !box) {
        KvBaseDelegate::setEditorData(editor, index);
        return;
    }
    if (kind == EditorKind::SingleChoice) {
        const QString text = property->valueText();
        int current = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (current < 0) {
            box->insertItem(0, text, text);
            current = 0;
        }
        box->setCurrentIndex(current);
    } else {
        QStandardItemModel *entries = entriesOf(box);
        for (int row = 0; entries && row < entries->rowCount(); ++row) {
            QStandardItem *entry = entries->item(row);
            const bool marked = property->selectedItems().contains(entry->text(), Qt::CaseSensitive);
            entry->setData(marked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        }
        box->setCurrentIndex(-1);
    }
    box->showPopup();
}

void KvPropertyDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    KvProperty *property = propertyOf(index);
    auto *box = qobject_cast<QComboBox *>(editor);
    const EditorKind kind = editorKind(property);
    if (kind == EditorKind::Default || !box) {
        KvBaseDelegate::setModelData(editor, model, index);
        return;
    }
    if (kind == EditorKind::SingleChoice) {
        property->setVariantValue(box->currentData(Qt::UserRole));
    } else {
        QStringList marked;
        QStandardItemModel *entries = entriesOf(box);
        for (int row = 0; entries && row < entries->rowCount(); ++row) {
            if (entries->item(row)->checkState() == Qt::Checked)
                marked << entries->item(row)->text();
        }
        property->setVariantValue(marked.join(QLatin1Char(',')));
    }
    if (auto *propertyModel = qobject_cast<KvPropertyModel *>(model))
        propertyModel->refreshData();
}

void KvPropertyDelegate::commitAndClose()
{
    KvEnumDelegate::commitAndCloseEditor(this, sender());
}

} // namespace orvia::plexa::common

#include "moc_KvPropertyDelegate.cpp"
