/*
 * Checks how table cells get their editors: a combo box filled from a list in the model, a left
 * click that opens it, and number editors with an upper limit. The enum delegate and the view
 * share EnumFixture, whose one row has an editable and a fixed cell. The delegate tests call
 * createEditor, setEditorData and setModelData themselves, in the order a view would, while the
 * click test goes through the view.
 */
#include "plexa/model/KvEnumItem.h"
#include "plexa/ui/KvEnumDelegate.h"
#include "plexa/ui/KvRangeDelegate.h"
#include "plexa/ui/KvTableView.h"

#include <QComboBox>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>
#include <limits>

using namespace orvia::plexa::common;

namespace {

// Cell (0, 0) offers two items and one element that is no item; cell (0, 1) is not editable.
struct EnumFixture
{
    EnumFixture()
        : model(1, 2)
    {
        // The edit role holds the current value and the user role the list of choices. "B" is the
        // second choice, so the editor is expected to start at index 1.
        auto *cell = new QStandardItem;
        cell->setData(QStringLiteral("B"), Qt::EditRole);
        cell->setData(
            QVariantList {
                QVariant::fromValue(KvEnumItem(QStringLiteral("A"), QStringLiteral("KA"), QStringLiteral("First"))),
                QVariant::fromValue(KvEnumItem(QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("Second"))),
                QVariant::fromValue(QSize(1, 1)) },
            Qt::UserRole);
        model.setItem(0, 0, cell);
        auto *fixed = new QStandardItem(QStringLiteral("fixed"));
        fixed->setEditable(false);
        model.setItem(0, 1, fixed);
        view.setModel(&model);
        view.setItemDelegateForColumn(0, &delegate);
        view.resize(300, 200);
    }

    // Declared before the view so that it is destroyed after it; setModel does not hand over
    // ownership.
    QStandardItemModel model;
    KvTableView view;
    KvEnumDelegate delegate;
};

} // namespace

TEST(KvEnumDelegate, FillsTheListFromTheUserRoleAndWritesTheValue)
{
    EnumFixture f;
    const QModelIndex cell = f.model.index(0, 0);
    // The viewport is the editor's parent, but the pointer is declared after the fixture and so
    // deletes the editor first, which also removes it from the parent.
    std::unique_ptr<QWidget> editor(f.delegate.createEditor(f.view.viewport(), {}, cell));
    auto *box = qobject_cast<QComboBox *>(editor.get());
    ASSERT_TRUE(box);
    f.delegate.setEditorData(box, cell);
    // The QSize element still takes a place, as an entry with empty text and invalid data, so list
    // positions stay those of the model's list.
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(1), QStringLiteral("Second"));
    EXPECT_EQ(box->itemText(2), QString());
    EXPECT_FALSE(box->itemData(2).isValid());
    EXPECT_EQ(box->currentIndex(), 1);
    box->hidePopup();

    // A value that matches no item has to clear the choice; otherwise index 1 would remain from
    // the first call.
    f.model.setData(cell, QStringLiteral("nothing"), Qt::EditRole);
    f.delegate.setEditorData(box, cell);
    EXPECT_EQ(box->currentIndex(), -1);
    box->hidePopup();

    box->setCurrentIndex(0);
    f.delegate.setModelData(box, &f.model, cell);
    // Of the first item's three strings, "A" is the one written back, not "KA" or the displayed
    // "First".
    EXPECT_EQ(cell.data(Qt::EditRole).toString(), QStringLiteral("A"));
}

TEST(KvTableView, LeftClickOpensTheEditorOfEditableCellsOnly)
{
    EnumFixture f;
    // The case that opens an editor comes last: its combo box would still be found under the view
    // and spoil a later case that expects none.
    const struct
    {
        int column;
        Qt::MouseButton button;
        bool opens;
    } cases[] = {
        { 1, Qt::LeftButton, false },
        { 0, Qt::RightButton, false },
        { 0, Qt::MiddleButton, false },
        { 0, Qt::LeftButton, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.button);
        const QRect rect = f.view.visualRect(f.model.index(0, c.column));
        QTest::mousePress(f.view.viewport(), c.button, {}, rect.center());
        QTest::mouseRelease(f.view.viewport(), c.button, {}, rect.center());
        EXPECT_EQ(f.view.findChild<QComboBox *>() != nullptr, c.opens);
    }
}

TEST(KvRangeDelegate, NumberEditorsStopAtTheGivenMaximum)
{
    QStandardItemModel model(1, 2);
    model.setItem(0, 0, new QStandardItem);
    // The type of the value picks the editor: an unsigned number gets a spin box, the string in
    // column 1 a text editor.
    model.item(0, 0)->setData(5u, Qt::EditRole);
    model.setItem(0, 1, new QStandardItem(QStringLiteral("text")));
    // Owns the delegates and the editors created below, so they are deleted when the test ends.
    QWidget parent;
    const QStyleOptionViewItem option;
    const struct
    {
        KvRangeDelegate *delegate;
        int column;
        int maximum;
    } cases[] = {
        { new KvRangeDelegate(255, &parent), 0, 255 },
        { new KvRangeDelegate(&parent), 0, std::numeric_limits<int>::max() },
        { new KvRangeDelegate(255, &parent), 1, -1 }, // a text editor is left alone
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        QWidget *editor = c.delegate->createEditor(&parent, option, model.index(0, c.column));
        ASSERT_TRUE(editor);
        auto *box = qobject_cast<QSpinBox *>(editor);
        // A maximum of -1 marks the case in which no spin box is expected.
        EXPECT_EQ(box != nullptr, c.maximum >= 0);
        if (box) {
            EXPECT_EQ(box->maximum(), c.maximum);
            c.delegate->setEditorData(box, model.index(0, c.column));
            // 99999999 lies between the two limits: it is cut to 255 by the first delegate and
            // kept by the second, whose limit is the largest int.
            box->setValue(99999999);
            EXPECT_EQ(box->value(), c.maximum == 255 ? 255 : 99999999);
        }
    }
}
