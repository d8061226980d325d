/*
 * Checks how a pin location is read from text and how the pin table keeps its assignments while
 * rows come and go. Tests that use a configuration change widgets or shield settings first and
 * then call updateLayout(), which rebuilds the rows of the model they read. An assignment belongs
 * to a row's name, not to its number. The text stored for a row is also separate from the text
 * shown: the shown one comes from the offered locations and reads "<unassigned>" when the stored
 * text is not among them.
 */
#include "plexa/model/KvPinModel.h"

#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"

#include <QSignalSpy>

#include <climits>
#include <gtest/gtest.h>

using namespace orvia::plexa;
using namespace orvia::plexa::common;
using Type = KvEnum::WidgetType;

namespace {

// Lets a test hold an index to a row that does not exist, as a stale view index would.
class OpenPinModel : public KvPinModel
{
public:
    using KvPinModel::createIndex;
};

// Keeps the model's own order, so one comparison of the list covers the number of rows, their
// names and their sequence.
QStringList rowNames(const KvPinModel &model)
{
    QStringList names;
    for (int i = 0; i < model.rowCount(); ++i)
        names << model.row(i).name();
    return names;
}

// Column 1 is the pin column. Its display text is the label of the matching offered location, such
// as "P2[3]", while Qt::EditRole gives the stored location text.
QString shownPin(const KvPinModel &model, int row)
{
    return model.data(model.index(row, 1), Qt::DisplayRole).toString();
}

} // namespace

TEST(KvPinLocation, ParsesTheAnalogLocationOnly)
{
    // A text that does not fit the whole pattern gives -1 for both numbers. A text that fits has
    // its numbers converted one by one: port 2147483648 is one above the largest int and becomes
    // -1, while pin 1 beside it is still read. Leading zeros are accepted, so "007" is 7.
    const struct
    {
        const char *text;
        int port;
        int pin;
    } cases[] = {
        { "ioss[1].port[12].pin[5].analog[2]", 12, 5 },          { "ioss[0].port[3].pin[1]", -1, -1 },
        { "IOSS[0].PORT[3].PIN[1].ANALOG[0]", -1, -1 },          { "xioss[0].port[3].pin[1].analog[0]", -1, -1 },
        { "ioss[0].port[99999999999].pin[1].analog[0]", -1, 1 },
        { "ioss[0].port[2147483647].pin[1].analog[0]", 2147483647, 1 },
        { "ioss[0].port[2147483648].pin[1].analog[0]", -1, 1 },
        { "ioss[0].port[007].pin[01].analog[0]", 7, 1 },         { "ioss[0].port[3].pin[1].analog[0]\n", -1, -1 },
        { "ioss[0].port[3].pin[1].analog[]", -1, -1 },            { "ioss[0].port[3].pin[1].analog[0]x", -1, -1 },
        { "ioss[0].port[-3].pin[1].analog[0]", -1, -1 },          { "ioss[0].port[3].pin[1.analog[0]", -1, -1 },
        { "ioss[0].port[3].pin[1].analog[0", -1, -1 },            { "ioss[0].port[ 3].pin[1].analog[0]", -1, -1 },
        { "", -1, -1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const KvPinLocation location(QString::fromLatin1(c.text), QString());
        EXPECT_EQ(location.port(), c.port);
        EXPECT_EQ(location.pin(), c.pin);
        // The text is kept as given even when nothing could be parsed from it, so a caller must
        // look at port() and pin() to learn whether it was understood.
        EXPECT_EQ(location.location(), QLatin1String(c.text));
    }
    // Digits of other scripts are no port number.
    EXPECT_EQ(KvPinLocation(QStringLiteral("ioss[0].port[\u0663].pin[1].analog[0]"), QString()).port(), -1);
    // Built from numbers, a location writes its own text, and the first index and the analog index
    // are both 0. pinPath() is the same text without the analog part.
    const KvPinLocation generated(4, 7);
    EXPECT_EQ(generated.location(), QStringLiteral("ioss[0].port[4].pin[7].analog[0]"));
    EXPECT_EQ(generated.displayName(), QStringLiteral("P4[7]"));
    EXPECT_EQ(generated.pinPath(), QStringLiteral("ioss[0].port[4].pin[7]"));
    // This constructor formats what it gets without a range check, so even the ends of int come
    // out as plain decimal text.
    const KvPinLocation extreme(INT_MIN, INT_MAX);
    EXPECT_EQ(extreme.location(), QStringLiteral("ioss[0].port[-2147483648].pin[2147483647].analog[0]"));
    EXPECT_EQ(extreme.displayName(), QStringLiteral("P-2147483648[2147483647]"));
    EXPECT_EQ(KvPinLocation().pinPath(), QStringLiteral("ioss[0].port[-1].pin[-1]"));
    EXPECT_EQ(KvPinLocation::padName(12, 0), QStringLiteral("P12[0]"));
    EXPECT_EQ(KvPinLocation::unassigned().displayName(), QStringLiteral("<unassigned>"));
    EXPECT_FALSE(KvPinLocation::unassigned().isValid());
}

TEST(KvPinModel, OffersTheDefaultGridOf128Pins)
{
    KvPinModel model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 2);
    const QVariantList &choices = model.locationChoices();
    // 16 ports of 8 pins make 128 locations, and the unassigned entry in front makes 129. P15[7]
    // is therefore at index 1 + 15 * 8 + 7 = 128, the last one. The size is asserted because the
    // lines below read fixed positions.
    ASSERT_EQ(choices.size(), 129);
    const KvEnumItem unassigned = choices.first().value<KvEnumItem>();
    // Choosing this entry stores an empty text, not a location with -1 in it; the -1 form appears
    // only in the key.
    EXPECT_TRUE(unassigned.value.toString().isEmpty());
    EXPECT_EQ(unassigned.key, QStringLiteral("ioss[0].port[-1].pin[-1]"));
    EXPECT_EQ(unassigned.text, QStringLiteral("<unassigned>"));
    const KvEnumItem first = choices.at(1).value<KvEnumItem>();
    EXPECT_EQ(first.text, QStringLiteral("P0[0]"));
    EXPECT_EQ(first.value.toString(), QStringLiteral("ioss[0].port[0].pin[0].analog[0]"));
    EXPECT_EQ(choices.last().value<KvEnumItem>().text, QStringLiteral("P15[7]"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Sensor"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Pin"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
}

TEST(KvPinModel, SetDataOnAMissingRowChangesNothing)
{
    OpenPinModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The model is empty here, so row 40 is far out of range. Both setData() and data() have to
    // check the row themselves, since an index made by createIndex() still counts as valid to Qt.
    EXPECT_FALSE(
        model.setData(model.createIndex(40, 1), QStringLiteral("ioss[0].port[2].pin[3].analog[0]"), Qt::EditRole));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(model.data(model.createIndex(40, 1), Qt::DisplayRole).isValid());
}

TEST(KvPinModel, RowsComeInTheirFixedOrder)
{
    KvConfiguration configuration(2, 0);
    KvWidgetSet &widgets = *configuration.widgetSet();
    widgets.addWidget(Type::MIBO_BUTTON, QStringLiteral("Key"));
    configuration.updateLayout();
    // A Mibo widget alone brings in the two Cint capacitors but no Cmod, which appears below once
    // a Zedo widget is added.
    EXPECT_EQ(rowNames(*configuration.pinModel()), QStringList({ "CintA", "CintB", "Key_Rx0", "Key_Tx" }));

    widgets.addWidget(Type::ZEDO_BUTTON, QStringLiteral("Button0"));
    KvZedoProperties &zedo = *configuration.zedoProperties();
    // The count alone is not enough in this setup: the shield is switched on first, and a count of
    // 2 then gives Shield0 and Shield1 between the capacitors and the sensors.
    zedo.shieldEn()->setValue(true);
    zedo.totalShieldCount()->setValue(2);
    configuration.updateLayout();
    EXPECT_EQ(rowNames(*configuration.pinModel()),
              QStringList({ "Cmod", "CintA", "CintB", "Shield0", "Shield1", "Key_Rx0", "Key_Tx", "Button0_Sns0" }));
    EXPECT_EQ(configuration.pinModel()->row(0).kind(), int(KvPinRow::Capacitor));
    EXPECT_EQ(configuration.pinModel()->row(3).kind(), int(KvPinRow::Shield));

    // The tank adds Csh directly after Cmod, even with no shield electrodes left. Only the first
    // four rows are compared, because the capacitors are what changes here.
    zedo.shieldTankEn()->setValue(true);
    zedo.totalShieldCount()->setValue(0);
    configuration.updateLayout();
    EXPECT_EQ(rowNames(*configuration.pinModel()).mid(0, 4), QStringList({ "Cmod", "Csh", "CintA", "CintB" }));
}

TEST(KvPinModel, AssignmentsFollowNamesAcrossRebuilds)
{
    KvConfiguration configuration(2, 0);
    KvPinModel &model = *configuration.pinModel();
    KvWidget *slider = configuration.widgetSet()->addWidget(Type::LINEAR_SLIDER, QStringLiteral("Slider0"));
    configuration.updateLayout();
    ASSERT_EQ(rowNames(model),
              QStringList({ "Cmod", "Slider0_Sns0", "Slider0_Sns1", "Slider0_Sns2", "Slider0_Sns3", "Slider0_Sns4" }));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Row 0 is Cmod, so row 1 is Slider0_Sns0. One accepted edit must give exactly one dataChanged
    // signal.
    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("ioss[0].port[2].pin[3].analog[0]"), Qt::EditRole));
    EXPECT_EQ(shownPin(model, 1), QStringLiteral("P2[3]"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(model.setData(model.index(1, 1), QStringLiteral("x"), Qt::DisplayRole));
    // Port 99 is outside the offered ports 0 to 15. The edit is still accepted and stored, so a
    // true result does not mean that the pin can be shown.
    EXPECT_TRUE(model.setData(model.index(2, 1), QStringLiteral("ioss[0].port[99].pin[0].analog[0]"), Qt::EditRole));
    EXPECT_EQ(shownPin(model, 2), QStringLiteral("<unassigned>"));
    EXPECT_EQ(model.flags(model.index(1, 1)) & Qt::ItemIsEditable, Qt::ItemIsEditable);
    EXPECT_EQ(model.flags(model.index(1, 0)) & Qt::ItemIsEditable, Qt::NoItemFlags);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsEnabled);
    // An editor gets its choices through Qt::UserRole on the pin cell: the 128 pins and the
    // unassigned entry.
    EXPECT_EQ(model.data(model.index(1, 1), Qt::UserRole).toList().size(), 129);

    // Electrode Sns1 shares the pin of Sns2 and has no pin of its own.
    slider->electrodes().at(1)->properties().pinsProperty()->setVariantValue(QStringLiteral("Slider0_Sns2"));
    configuration.updateLayout();
    EXPECT_EQ(rowNames(model), QStringList({ "Cmod", "Slider0_Sns0", "Slider0_Sns2", "Slider0_Sns3", "Slider0_Sns4" }));
    // The rebuild removed the row of Sns1 and moved Sns2 up to row 2, yet Sns0 keeps the pin it
    // was given before.
    EXPECT_EQ(shownPin(model, 1), QStringLiteral("P2[3]"));
    // An electrode is offered neither itself nor Sns1, which has no row of its own to share.
    // "Dedicated pin" comes first and stands for having an own row.
    const QVector<KvEnumItem> choices = slider->electrodes().at(0)->properties().pinsProperty()->items();
    QStringList offered;
    for (const KvEnumItem &choice : choices)
        offered << choice.text;
    EXPECT_EQ(offered, QStringList({ "Dedicated pin", "Slider0_Sns2", "Slider0_Sns3", "Slider0_Sns4" }));

    // A location the design no longer offers is kept as text but shown unassigned.
    model.assignLocations({ KvPinLocation(0, 0) });
    EXPECT_EQ(model.data(model.index(1, 1), Qt::EditRole).toString(),
              QStringLiteral("ioss[0].port[2].pin[3].analog[0]"));
    EXPECT_EQ(shownPin(model, 1), QStringLiteral("<unassigned>"));
}

TEST(KvPinModel, PendingLocationsWaitForTheirRows)
{
    KvConfiguration configuration(2, 0);
    KvPinModel &model = *configuration.pinModel();
    configuration.widgetSet()->addWidget(Type::ZEDO_BUTTON, QStringLiteral("Button0"));
    configuration.updateLayout();
    // There is no row 5 yet, and the location for row 1 is only remembered, not applied. That is
    // why row 1 still reads "<unassigned>" until setDefaultLocations() is called.
    model.setRowLocation(5, QStringLiteral("ioss[0].port[1].pin[1].analog[0]"));
    model.setRowLocation(1, QStringLiteral("ioss[0].port[1].pin[2].analog[0]"));
    EXPECT_EQ(shownPin(model, 1), QStringLiteral("<unassigned>"));
    model.setDefaultLocations();
    EXPECT_EQ(shownPin(model, 1), QStringLiteral("P1[2]"));
    // An empty location does not clear a row: after the pending locations are applied, the earlier
    // pin is still there.
    model.setLocation(QStringLiteral("Button0_Sns0"), QString());
    model.applyPendingLocations();
    EXPECT_EQ(shownPin(model, 1), QStringLiteral("P1[2]"));
    // The name has no row at this point. The location waits under that name, and updateLayout()
    // applies it when the widget creates the row, without a separate call to
    // applyPendingLocations().
    model.setLocation(QStringLiteral("Later_Sns0"), QStringLiteral("ioss[0].port[3].pin[3].analog[0]"));
    configuration.widgetSet()->addWidget(Type::ZEDO_BUTTON, QStringLiteral("Later"));
    configuration.updateLayout();
    EXPECT_EQ(shownPin(model, 2), QStringLiteral("P3[3]"));
}

// A design may offer its pins as the pin itself, without the analog part: a layout change keeps such a pin on
// its row instead of dropping it as a text it cannot read.
TEST(KvPinModel, OfferedPinsWithoutAnAnalogPartSurviveALayoutChange)
{
    KvConfiguration configuration(2, 0);
    KvPinModel &model = *configuration.pinModel();
    configuration.widgetSet()->addWidget(Type::ZEDO_BUTTON, QStringLiteral("Button0"));
    configuration.updateLayout();
    const QString pin = QStringLiteral("ioss[0].port[2].pin[1]");
    // The list of offered locations is replaced by this single one, whose text and label are given
    // directly instead of being made from port 2 and pin 1.
    model.assignLocations({ KvPinLocation(2, 1, pin, QStringLiteral("P2[1] touch")) });
    // Asserted, because the checks after the rebuild mean nothing unless the pin was stored and
    // shown before it.
    ASSERT_TRUE(model.setData(model.index(1, 1), pin, Qt::EditRole));
    ASSERT_EQ(shownPin(model, 1), QStringLiteral("P2[1] touch"));

    configuration.widgetSet()->addWidget(Type::ZEDO_BUTTON, QStringLiteral("Button1"));
    configuration.updateLayout();
    EXPECT_EQ(model.row(1).name(), QStringLiteral("Button0_Sns0"));
    // Parsing this text alone would give -1 for port and pin, as the parser test shows for a text
    // without the analog part. The rebuild therefore has to recognise it among the offered
    // locations.
    EXPECT_EQ(model.row(1).location().location(), pin);
    EXPECT_EQ(shownPin(model, 1), QStringLiteral("P2[1] touch"));
}
