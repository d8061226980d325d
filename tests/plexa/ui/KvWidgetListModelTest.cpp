/*
 * These tests exercise the table model that lists a configuration's widgets between a title row
 * and a closing row for adding one. Edits go in through setData() as a view would make them, and
 * the results are read back both from the cells and from the widget set behind the model. Widget i
 * of the set stands in table row i + 1. Signal spies and the modified flag show whether an edit
 * was announced, or refused without side effects. Widgets put straight into the set need
 * resetWidgets() before the table is used again.
 */
#include "plexa/ui/KvWidgetListModel.h"

#include "plexa/model/KvElectrode.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvPropertyDouble.h"
#include "plexa/model/KvPropertyStringList.h"
#include "tests/plexa/ui/KvUiTestSupport.h"

#include <QColor>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::test;
using plexa::tool::KvWidgetListModel;

namespace {

// Holds a configuration and the model over it, with short hands that address cells by table row
// and widgets by their position in the set. Row 1 is therefore widget(0).
struct ListFixture
{
    explicit ListFixture(std::initializer_list<WidgetType> types = {})
        : configuration(makeConfiguration(types))
        , model(configuration.get(), &palette)
    {
        // Clears the flag after the initial widgets are in, so that isModified() later tells only
        // about the test's own edits.
        configuration->setModified(false);
    }

    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model.data(model.index(row, column), role);
    }
    bool set(int row, int column, const QVariant &value)
    {
        return model.setData(model.index(row, column), value, Qt::EditRole);
    }
    bool editable(int row, int column) const
    {
        return model.flags(model.index(row, column)).testFlag(Qt::ItemIsEditable);
    }
    // A cell counts as grey when the model supplies a foreground for it at all; ordinary cells
    // return an invalid variant and keep the view's colour.
    bool grey(int row, int column) const { return cell(row, column, Qt::ForegroundRole).isValid(); }
    plexa::KvWidget *widget(int i) const { return configuration->widgetSet()->at(i); }
    // The row for adding is the last one: with two widgets there are four rows, and this returns
    // 3.
    int addRow() const { return model.rowCount() - 1; }

    // The model is given pointers to the palette and the configuration, so both are declared
    // before it. Members are built in this order and destroyed in reverse, which keeps the
    // pointers valid for the model's whole life.
    QPalette palette;
    std::unique_ptr<plexa::KvConfiguration> configuration;
    KvWidgetListModel model;
};

} // namespace

TEST(KvWidgetListModel, EmptyTableHasTitleAndAddRows)
{
    ListFixture f;
    EXPECT_EQ(f.model.rowCount(), 2);
    EXPECT_EQ(f.model.columnCount(), 8);
    // A null title stands for a column without a heading: fromLatin1(nullptr) gives a null string,
    // which compares equal to an empty one.
    const char *titles[]
        = { "Type", "Name", "Sensing Mode", "Sensing Element(s)", nullptr, nullptr, nullptr, "Finger Capacitance" };
    for (int column = 0; column < 8; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(f.cell(0, column).toString(), QString::fromLatin1(titles[column]));
        EXPECT_TRUE(f.cell(0, column, Qt::BackgroundRole).isValid());
        EXPECT_FALSE(f.editable(0, column));
        // In an empty table row 1 is already the row for adding, and only its first cell takes
        // input.
        EXPECT_EQ(f.editable(1, column), column == 0);
    }
    EXPECT_TRUE(f.model.isAddWidgetCell(f.model.index(1, 0)));
    EXPECT_TRUE(f.cell(1, 0, Qt::DecorationRole).isValid());
    EXPECT_FALSE(f.cell(1, 0, Qt::BackgroundRole).isValid());
    EXPECT_TRUE(f.cell(1, 3, Qt::BackgroundRole).isValid());
    // The invalid index stands for the space outside the cells, which accepts drops but can be
    // neither selected nor edited.
    EXPECT_EQ(f.model.flags(QModelIndex()), Qt::ItemIsDropEnabled);
}

TEST(KvWidgetListModel, AddRowOffersOneEntryPerDisplayText)
{
    ListFixture f;
    QStringList texts;
    QStringList values;
    // The choices come as a list of enum items, each with the text to show and the value that
    // setData() expects back.
    for (const QVariant &element : f.cell(1, 0, Qt::UserRole).toList()) {
        const auto item = element.value<plexa::common::KvEnumItem>();
        texts << item.text;
        values << item.value.toString();
    }
    EXPECT_EQ(texts,
              (QStringList { "Button", "Linear Slider", "Radial Slider", "Matrix Buttons", "Touchpad", "Proximity" }));
    EXPECT_EQ(values,
              (QStringList { "ZEDO_BUTTON", "LINEAR_SLIDER", "RADIAL_SLIDER", "ZEDO_MATRIX_BUTTONS", "ZEDO_TOUCHPAD",
                             "PROXIMITY" }));
}

TEST(KvWidgetListModel, AddCellAppendsAWidgetWithItsDefaultName)
{
    ListFixture f;
    QSignalSpy added(&f.model, &KvWidgetListModel::widgetAdded);
    QSignalSpy layout(&f.model, &KvWidgetListModel::widgetLayoutChanged);
    // Writing to the first cell of the closing row adds a widget: the new one takes row 1 and the
    // closing row moves to row 2, which makes three rows.
    ASSERT_TRUE(f.set(1, 0, QStringLiteral("ZEDO_BUTTON")));
    EXPECT_EQ(added.count(), 1);
    EXPECT_GE(layout.count(), 1);
    ASSERT_EQ(f.model.rowCount(), 3);
    EXPECT_EQ(f.cell(1, 1).toString(), QStringLiteral("Button0"));
    EXPECT_EQ(f.cell(1, 2).toString(), QStringLiteral("Zedo (Self-cap)"));
    EXPECT_EQ(f.cell(1, 3).toUInt(), 1u);
    EXPECT_EQ(f.cell(1, 4).toString(), QStringLiteral("Button"));
    // A self-capacitance button has no row count, so the cell is empty, grey and fixed, unlike the
    // Mibo button's, which shows 1.
    EXPECT_FALSE(f.cell(1, 5).isValid());
    EXPECT_TRUE(f.grey(1, 5));
    EXPECT_FALSE(f.editable(1, 5));
    EXPECT_TRUE(f.cell(1, 0, Qt::DecorationRole).isValid());

    // A text that names no type makes a button; default names fill the first gap.
    f.configuration->widgetSet()->addWidget(WidgetType::LINEAR_SLIDER, QStringLiteral("LinearSlider0"));
    f.configuration->widgetSet()->addWidget(WidgetType::LINEAR_SLIDER, QStringLiteral("LinearSlider2"));
    // The two sliders were added behind the model's back, so it has to reread the set before
    // addRow() points at the right row.
    f.model.resetWidgets();
    ASSERT_TRUE(f.set(f.addRow(), 0, QStringLiteral("LINEAR_SLIDER")));
    // The set holds Button0, LinearSlider0 and LinearSlider2, so the new widget is at position 3
    // and gets the free number 1 instead of 3.
    EXPECT_EQ(f.widget(3)->name(), QStringLiteral("LinearSlider1"));
    ASSERT_TRUE(f.set(f.addRow(), 0, QStringLiteral("no such type")));
    EXPECT_EQ(f.widget(4)->type(), WidgetType::ZEDO_BUTTON);
}

TEST(KvWidgetListModel, AddRefusedAtTheCapLeavesTheConfigurationUnmodified)
{
    ListFixture f;
    for (int i = 0; i < KvWidgetListModel::maxWidgetCount; ++i)
        f.configuration->widgetSet()->addWidget(WidgetType::ZEDO_BUTTON, QString());
    f.model.resetWidgets();
    // Filling the set is an edit of its own; without clearing the flag here, the last check could
    // not tell whether the refused add had touched the configuration.
    f.configuration->setModified(false);
    QSignalSpy added(&f.model, &KvWidgetListModel::widgetAdded);
    QSignalSpy layout(&f.model, &KvWidgetListModel::widgetLayoutChanged);
    EXPECT_FALSE(f.set(f.addRow(), 0, QStringLiteral("ZEDO_TOUCHPAD")));
    // The limit also holds for a direct call to addWidget(), not just for an edit of the cell.
    EXPECT_FALSE(f.model.addWidget(static_cast<int>(WidgetType::ZEDO_BUTTON)));
    EXPECT_EQ(f.configuration->widgetSet()->count(), KvWidgetListModel::maxWidgetCount);
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(layout.count(), 0);
    EXPECT_FALSE(f.configuration->isModified());
}

TEST(KvWidgetListModel, RenameFollowsTheNamingRules)
{
    // Refused are the widget's own present name, the same name in other case, the name of the
    // other widget, a leading digit and a space. Letters, digits and underscores pass, and the
    // first character may be an underscore.
    const struct
    {
        const char *name;
        bool accepted;
    } cases[] = {
        { "Button0", false }, { "button0", false }, { "Proximity0", false }, { "1abc", false },
        { "a b", false },     { "Btn", true },      { "_x_1", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case keeps an accepted name from changing what the next one is
        // compared with.
        ListFixture f({ WidgetType::ZEDO_BUTTON, WidgetType::PROXIMITY });
        QSignalSpy layout(&f.model, &KvWidgetListModel::widgetLayoutChanged);
        EXPECT_EQ(f.set(1, 1, QString::fromLatin1(c.name)), c.accepted);
        EXPECT_EQ(f.widget(0)->name(), c.accepted ? QString::fromLatin1(c.name) : QStringLiteral("Button0"));
        EXPECT_EQ(layout.count(), c.accepted ? 1 : 0);
    }
}

TEST(KvWidgetListModel, RenameCarriesOnlyItsOwnElectrodesPins)
{
    ListFixture f({ WidgetType::ZEDO_BUTTON, WidgetType::ZEDO_BUTTON, WidgetType::ZEDO_BUTTON });
    // One name is deliberately the beginning of the other: "Btn_2_Sns0" also starts with "Btn_",
    // so a rename that went by prefix would carry off the second button's electrode too.
    ASSERT_TRUE(f.set(1, 1, QStringLiteral("Btn")));
    ASSERT_TRUE(f.set(2, 1, QStringLiteral("Btn_2")));
    // The pin model has to learn the new electrode names before locations can be set under them.
    f.configuration->updatePinAssignments();
    plexa::KvPinModel *pins = f.configuration->pinModel();
    pins->setDefaultLocations();
    const QString own = f.widget(0)->electrodes().at(0)->fullName();
    const QString other = f.widget(1)->electrodes().at(0)->fullName();
    ASSERT_EQ(own, QStringLiteral("Btn_Sns0"));
    ASSERT_EQ(other, QStringLiteral("Btn_2_Sns0"));
    // Two different choices are taken, so that a swapped or lost location shows up. The locations
    // are read back only after the pending ones are applied.
    pins->setLocation(own, pins->locationChoices().at(1).value<plexa::common::KvEnumItem>().value.toString());
    pins->setLocation(other, pins->locationChoices().at(2).value<plexa::common::KvEnumItem>().value.toString());
    pins->applyPendingLocations();
    const QString ownPin = pins->findRow(own)->location().location();
    const QString otherPin = pins->findRow(other)->location().location();
    ASSERT_FALSE(ownPin.isEmpty());
    ASSERT_NE(ownPin, otherPin);

    // The third widget uses both buttons' pins.
    plexa::common::KvPropertyStringList *list = f.widget(2)->electrodes().at(0)->properties().pinsProperty();
    // The list is set as one text with commas between the entries, and read back as separate
    // items.
    ASSERT_TRUE(list->setVariantValue(QStringLiteral("Dedicated pin,Btn_Sns0,Btn_2_Sns0")));

    ASSERT_TRUE(f.set(1, 1, QStringLiteral("Key")));
    // Only the entry of the renamed widget changes; the dedicated pin, the second button's
    // electrode and the order stay as they were.
    EXPECT_EQ(list->selectedItems(), (QStringList { "Dedicated pin", "Key_Sns0", "Btn_2_Sns0" }));
    f.configuration->updatePinAssignments();
    pins->applyPendingLocations();
    ASSERT_TRUE(pins->findRow(QStringLiteral("Key_Sns0")));
    EXPECT_EQ(pins->findRow(QStringLiteral("Key_Sns0"))->location().location(), ownPin);
    ASSERT_TRUE(pins->findRow(other));
    EXPECT_EQ(pins->findRow(other)->location().location(), otherPin);
}

TEST(KvWidgetListModel, ElementCountsFollowTheLimitsOfTheType)
{
    // Each case tries to set one count on a fresh widget. Column 3 holds the columns, segments or
    // sensors, and column 5 the rows. The pairs sit on either side of a limit where possible: a
    // linear slider refuses 2 and takes 3, a button takes 255 and refuses 256.
    const struct
    {
        WidgetType type;
        int column;
        int count;
        bool accepted;
    } cases[] = {
        { WidgetType::LINEAR_SLIDER, 3, 2, false },
        { WidgetType::LINEAR_SLIDER, 3, 3, true },
        { WidgetType::ZEDO_BUTTON, 3, 0, false },
        { WidgetType::ZEDO_BUTTON, 3, 4, true },
        { WidgetType::MIBO_BUTTON, 5, 2, false },
        { WidgetType::MIBO_MATRIX_BUTTONS, 5, 3, true },
        { WidgetType::ZEDO_MATRIX_BUTTONS, 5, 1, false },
        { WidgetType::ZEDO_TOUCHPAD, 5, 9, true },
        { WidgetType::RADIAL_SLIDER, 3, 20, true },
        // Upper bound: what the middleware's 8-bit column and row counts hold.
        { WidgetType::ZEDO_BUTTON, 3, 255, true },
        { WidgetType::ZEDO_BUTTON, 3, 256, false },
        { WidgetType::LINEAR_SLIDER, 3, 99999999, false },
        { WidgetType::ZEDO_TOUCHPAD, 5, 256, false },
        { WidgetType::MIBO_TOUCHPAD, 3, 256, false },
        { WidgetType::MIBO_TOUCHPAD, 5, 2147483647, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " column " << c.column << " count " << c.count);
        ListFixture f({ c.type });
        // The count before the edit is kept because a refused value must leave it in place, not
        // clamp it to the nearest limit.
        const int before = f.cell(1, c.column).toInt();
        EXPECT_EQ(f.set(1, c.column, c.count), c.accepted);
        EXPECT_EQ(f.cell(1, c.column).toInt(), c.accepted ? c.count : before);
        // The sensors match this one count only for widgets without rows, so the others are left
        // out.
        if (c.accepted && c.column == 3 && !f.widget(0)->hasRows()) {
            EXPECT_EQ(f.widget(0)->sensors().count(), c.count);
        }
    }
}

TEST(KvWidgetListModel, EditabilityAndGreyCellsFollowTheWidget)
{
    ListFixture f({ WidgetType::MIBO_BUTTON, WidgetType::MIBO_MATRIX_BUTTONS, WidgetType::LINEAR_SLIDER });
    // Mibo button: rows shown but fixed.
    EXPECT_EQ(f.cell(1, 5).toUInt(), 1u);
    EXPECT_FALSE(f.editable(1, 5));
    EXPECT_TRUE(f.grey(1, 5));
    EXPECT_EQ(f.cell(1, 4).toString(), QStringLiteral("Rx"));
    EXPECT_EQ(f.cell(1, 6).toString(), QStringLiteral("Tx"));
    EXPECT_TRUE(f.editable(2, 5));
    EXPECT_FALSE(f.grey(2, 5));
    // Sliders cannot change their sensing mode; buttons can.
    EXPECT_TRUE(f.editable(1, 2));
    EXPECT_FALSE(f.editable(3, 2));
    EXPECT_TRUE(f.grey(3, 2));
    EXPECT_EQ(f.cell(3, 4).toString(), QStringLiteral("Segments"));
    // The type and the two unit columns are fixed for existing widgets of each kind here, while
    // name and first count stay in normal colour.
    for (int row = 1; row <= 3; ++row) {
        for (int column : { 0, 4, 6 }) {
            EXPECT_FALSE(f.editable(row, column));
            EXPECT_TRUE(f.grey(row, column));
        }
        EXPECT_FALSE(f.grey(row, 1));
        EXPECT_FALSE(f.grey(row, 3));
    }
}

TEST(KvWidgetListModel, FingerCapacitanceFollowsTheTuningMode)
{
    ListFixture f({ WidgetType::ZEDO_BUTTON, WidgetType::MIBO_BUTTON });
    plexa::common::KvProperty *tuning = zedoProperty(*f.configuration, "ZEDO_AUTOTUNE");
    // The mode is set explicitly to begin with, so that the later change to "HW" is a real change
    // and sends its signal.
    tuning->setVariantValue(QStringLiteral("DISABLE"));
    EXPECT_EQ(f.cell(1, 7).toString(), QStringLiteral("N/A"));
    EXPECT_FALSE(f.editable(1, 7));
    EXPECT_TRUE(f.grey(1, 7));

    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
    tuning->setVariantValue(QStringLiteral("HW"));
    ASSERT_EQ(changed.count(), 1);
    // Two widgets make rows 0 to 3, so the one signal covers the whole capacitance column, title
    // and closing row included.
    EXPECT_EQ(changed[0][0].toModelIndex(), f.model.index(0, 7));
    EXPECT_EQ(changed[0][1].toModelIndex(), f.model.index(3, 7));
    EXPECT_TRUE(f.editable(1, 7));
    EXPECT_TRUE(f.cell(1, 7).toString().endsWith(QStringLiteral(" pF")));
    // The tuning mode opens the cell for the Zedo widget only; the Mibo button goes on showing
    // "N/A".
    EXPECT_EQ(f.cell(2, 7).toString(), QStringLiteral("N/A"));

    ASSERT_TRUE(f.set(1, 7, 0.5));
    EXPECT_EQ(f.cell(1, 7).toString(), QStringLiteral("0.5 pF"));
    EXPECT_DOUBLE_EQ(f.cell(1, 7, Qt::EditRole).toDouble(), 0.5);
    EXPECT_TRUE(f.configuration->isModified());
}

TEST(KvWidgetListModel, SensingModeConversionKeepsNameAndCounts)
{
    ListFixture f({ WidgetType::ZEDO_TOUCHPAD });
    ASSERT_TRUE(f.set(1, 3, 7));
    ASSERT_TRUE(f.set(1, 5, 4));
    // Name and counts must survive the conversion but the finger capacitance must not: 7 columns
    // and 4 rows come through, while this 0.7 is back at its default afterwards.
    f.widget(0)->properties().fingerCp()->setVariantValue(0.7);
    const QString name = f.widget(0)->name();
    EXPECT_EQ(f.cell(1, 2, Qt::EditRole).toString(), QStringLiteral("ZEDO"));
    EXPECT_EQ(f.cell(1, 2, Qt::UserRole).toList().size(), 2);

    QSignalSpy layout(&f.model, &KvWidgetListModel::widgetLayoutChanged);
    EXPECT_TRUE(f.set(1, 2, QStringLiteral("MIBO")));
    EXPECT_EQ(layout.count(), 1);
    // The widget is fetched from the set anew for each check, since a pointer kept from before the
    // conversion might no longer be the one in the list.
    EXPECT_EQ(f.widget(0)->type(), WidgetType::MIBO_TOUCHPAD);
    EXPECT_EQ(f.widget(0)->name(), name);
    EXPECT_EQ(f.widget(0)->columnCount(), 7);
    EXPECT_EQ(f.widget(0)->rowCount(), 4);
    EXPECT_FALSE(f.widget(0)->properties().fingerCp()->isNotDefault());
    EXPECT_EQ(f.widget(0)->parent(), f.configuration->widgetSet());
    EXPECT_EQ(f.cell(1, 2).toString(), QStringLiteral("Mibo (Mutual-cap)"));
    // The same mode again changes nothing.
    EXPECT_TRUE(f.set(1, 2, QStringLiteral("MIBO")));
    EXPECT_EQ(layout.count(), 1);
}

TEST(KvWidgetListModel, MovesAndRemovesOneWidgetRow)
{
    ListFixture f({ WidgetType::ZEDO_BUTTON, WidgetType::LINEAR_SLIDER, WidgetType::PROXIMITY });
    const auto names = [&f] {
        QStringList result;
        for (const plexa::KvWidget *widget : f.configuration->widgetSet()->items())
            result << widget->name();
        return result;
    };
    // The moves run on one table, each starting from the order the last one left. The destination
    // is the row where the widget ends up: moving row 1 to 2 puts Button0 behind LinearSlider0.
    // Row 0 is the title and row 4 the closing row, so neither is a valid target, and a move onto
    // the same row is refused as well.
    const struct
    {
        int source;
        int destination;
        bool accepted;
        QStringList after;
    } moves[] = {
        { 1, 2, true, { "LinearSlider0", "Button0", "Proximity0" } },
        { 3, 2, true, { "LinearSlider0", "Proximity0", "Button0" } },
        { 1, 0, false, { "LinearSlider0", "Proximity0", "Button0" } },
        { 3, 4, false, { "LinearSlider0", "Proximity0", "Button0" } },
        { 2, 2, false, { "LinearSlider0", "Proximity0", "Button0" } },
    };
    for (const auto &m : moves) {
        SCOPED_TRACE(testing::Message() << m.source << " to " << m.destination);
        EXPECT_EQ(f.model.moveRow(QModelIndex(), m.source, QModelIndex(), m.destination), m.accepted);
        EXPECT_EQ(names(), m.after);
    }
    QSignalSpy layout(&f.model, &KvWidgetListModel::widgetLayoutChanged);
    // Row 2 is Proximity0 at this point. With two widgets left, row 3 becomes the closing row,
    // which cannot be removed any more than the title.
    EXPECT_TRUE(f.model.removeRow(2));
    EXPECT_EQ(names(), (QStringList { "LinearSlider0", "Button0" }));
    EXPECT_EQ(layout.count(), 1);
    EXPECT_FALSE(f.model.removeRow(0));
    EXPECT_FALSE(f.model.removeRow(3));
    EXPECT_EQ(f.model.rowCount(), 4);
}
