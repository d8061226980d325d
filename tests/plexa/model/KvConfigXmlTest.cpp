/*
 * Takes configurations to XML and back and checks that text, widgets, warnings and generated
 * sources come out as expected. The file tests share a fixture with a temporary directory, a
 * recorder in place of the message boxes, and a manager bound to one configuration. Data runs from
 * the properties through toXml and a save to disk, then through openFile into the same or a second
 * configuration, where names, values and text are compared. Tests of the generate road set the
 * command line and generate modes before openFile, and read a failure from the returned result.
 */
#include "plexa/generation/KvPlexaGenerators.h"
#include "plexa/model/KvConfigManager.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/model/KvTunerProperties.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"
#include "resources/KvResources.h"
#include "base/KvNotice.h"
#include "shell/KvUserMessages.h"
#include "tests/common/KvTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace orvia::plexa;
using namespace orvia::plexa::common;
using orvia::config_toolkit::KvUserMessages;
using orvia::test::dataPath;
using orvia::test::readFile;
using orvia::test::writeFile;
using Type = KvEnum::WidgetType;

namespace {

// Answers every message box, remembering the texts shown.
class RecordingMessages : public KvUserMessages
{
public:
    // Returning No at once keeps a test from waiting on a window. The text is the part kept, so
    // tests compare messages without titles or icons.
    QMessageBox::StandardButton showMessage(QMessageBox::Icon, QWidget *, const QString &, const QString &text,
                                            QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        texts << text;
        return QMessageBox::No;
    }
    // An empty name is what a cancelled file dialog gives, so code that asks for a file gets none.
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }

    // Grows over the whole test; a test that checks several files clears it between them.
    QStringList texts;
};

// Gives each test its own directory, recorder, configuration and manager, so files and messages of
// one test cannot reach another.
class ConfigXmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder is installed before the assertion, and its predecessor kept, because
        // TearDown also runs after a fatal failure in SetUp and must have the right pointer to put
        // back.
        orvia::config_toolkit::initPlexaResources();
        KvPlexaGenerators::install();
        previous = KvUserMessages::install(&messages);
        ASSERT_TRUE(directory.isValid());
    }
    void TearDown() override { KvUserMessages::install(previous); }

    QString path(const QString &name) const { return directory.filePath(name); }
    // The messages of the configuration's warnings, in order.
    static QStringList warningMessages(KvConfiguration &configuration)
    {
        std::vector<orvia::config_toolkit::KvNotice> notices;
        configuration.collectNotices(notices);
        QStringList warnings;
        for (const auto &notice : notices) {
            if (notice.type == orvia::config_toolkit::warningNoticeStyle())
                warnings << notice.message;
        }
        return warnings;
    }
    // Tests work on a copy because a save writes to the opened file and puts generated sources
    // beside it, which would otherwise change the committed data.
    QString copyFixture(const QString &fixture, const QString &name)
    {
        writeFile(path(name), readFile(dataPath(fixture)));
        return path(name);
    }

    // A configuration with every widget type and a few changed values.
    static void fill(KvConfiguration &configuration)
    {
        // One widget is added per enumeration value from 0 to PROXIMITY, so a widget's index
        // equals the number of its type and the fixed indexes below pick particular types.
        // Inserting a type in the middle of the enumeration would shift them.
        KvWidgetSet &widgets = *configuration.widgetSet();
        for (int type = 0; type <= int(Type::PROXIMITY); ++type)
            widgets.addWidget(Type(type), QString());
        // Has more digits than the file keeps: the saved text holds 0.123457.
        widgets.at(2)->properties().fingerCp()->setValue(0.123456789);
        widgets.at(2)->properties().diplexing()->setValue(true);
        widgets.at(6)->setColumnCount(4);
        // The sensors are rebuilt after the column count changes so that they match the new set of
        // electrodes.
        widgets.at(6)->sensors().rebuild();
        // A list with two entries, to see that per-channel values with a comma survive the trip.
        widgets.at(5)->electrodes().at(0)->properties().idacProperty(1)->setVariantValue(QStringLiteral("40,41"));
        // Shares a pin with another electrode. On reading back, the entry "Dedicated pin" stands
        // for the electrode's own name, so selectedPins gives RadialSlider0_Sns1 and
        // RadialSlider0_Sns2.
        widgets.at(3)->electrodes().at(1)->properties().pinsProperty()->setVariantValue(
            QStringLiteral("Dedicated pin,RadialSlider0_Sns2"));
        configuration.generalProperties()->numCentroids()->setValue(2);
        configuration.zedoProperties()->autotune()->setValue(KvEnum::TuningMode::HW);
        configuration.miboProperties()->scanShieldSwitchRes()->setValue(KvEnum::ShieldSwitchRes::LOW_EMI);
        // Comes last, after the widgets and the general settings have changed, so that what
        // depends on the layout is brought up to date once for the final state.
        configuration.onWidgetLayoutChanged();
    }

    // Declared first and therefore destroyed last, after the manager and configuration that worked
    // with files in it.
    QTemporaryDir directory;
    RecordingMessages messages;
    // The message handler that was active before the test; TearDown installs it again before the
    // recorder goes away.
    KvUserMessages *previous = nullptr;
    KvConfiguration configuration { 2, 0 };
    // Holds a pointer to the configuration, so it must be declared after it: members are destroyed
    // in reverse order, and the manager goes first.
    KvConfigManager manager { &configuration };
};

} // namespace

TEST_F(ConfigXmlTest, DefaultBodyHoldsTheThreeSetsAndNoWidgets)
{
    const QString xml = manager.toXml();
    EXPECT_TRUE(xml.contains(QStringLiteral("<Configuration app=\"Plexa\" major=\"2\" minor=\"0\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Property id=\"ZEDO_AUTOTUNE\" value=\"HWTH\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Property id=\"REGULAR_RC_IIR_FILTER_EN\" value=\"false\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Widgets/>")));
    const int general = xml.indexOf(QStringLiteral("<GeneralProperties>"));
    const int zedo = xml.indexOf(QStringLiteral("<ZedoProperties>"));
    const int mibo = xml.indexOf(QStringLiteral("<MiboProperties>"));
    // indexOf gives -1 for a missing tag, so the chain of comparisons proves both that the three
    // groups exist and that they stand in this order.
    EXPECT_TRUE(general > 0 && general < zedo && zedo < mibo);
    // The tuner properties belong to the configuration but are left out of the file.
    EXPECT_FALSE(xml.contains(QStringLiteral("TunerProperties")));
    // One term for each group in the order above, 60 properties in total. A property added to a
    // group changes its term here.
    EXPECT_EQ(xml.count(QStringLiteral("<Property ")), 23 + 24 + 13);
}

TEST_F(ConfigXmlTest, SavedConfigurationReloadsToTheSameText)
{
    fill(configuration);
    // Filling, resetting and filling again shows that newConfiguration drops the earlier widgets.
    // Any left over would raise the count of 9 checked after the reload and change the default
    // names.
    manager.newConfiguration();
    fill(configuration);
    ASSERT_TRUE(manager.saveAs(path(QStringLiteral("board.kvplexa"))).isSuccess());
    const QString saved = QString::fromUtf8(readFile(path(QStringLiteral("board.kvplexa"))));
    EXPECT_TRUE(saved.contains(QStringLiteral("value=\"0.123457\"")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<Widget id=\"MatrixButtons1\" type=\"MIBO_MATRIX_BUTTONS\">")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<Electrode id=\"Tx\" kind=\"Row\">")));
    EXPECT_TRUE(saved.contains(QStringLiteral("value=\"40,41\"")));
    // Sensor data is not stored, because a load derives it from the electrodes.
    EXPECT_FALSE(saved.contains(QStringLiteral("SensorProperties")));
    EXPECT_FALSE(manager.isModified());

    KvConfiguration reloaded(2, 0);
    KvConfigManager reader(&reloaded);
    ASSERT_TRUE(reader.openFile(path(QStringLiteral("board.kvplexa"))).isSuccess());
    // The saved file ends with a line feed that toXml does not produce, hence the added character.
    EXPECT_EQ(reader.toXml() + QLatin1Char('\n'), saved);
    EXPECT_FALSE(reader.isModified());
    EXPECT_EQ(reloaded.widgetSet()->count(), 9);
    // The identifier comes out the same for a reloaded configuration, so an unchanged file does
    // not alter the generated sources through it.
    EXPECT_EQ(reloaded.configId(), configuration.configId());
    EXPECT_EQ(reloaded.widgetSet()->at(3)->electrodes().at(1)->properties().selectedPins(),
              QStringList({ "RadialSlider0_Sns1", "RadialSlider0_Sns2" }));
    // This widget has one position although the general settings ask for two centroids.
    EXPECT_EQ(reloaded.widgetSet()->at(2)->properties().positionProperties().size(), 1u);

    // The generated files come from the same generator state.
    const QString source = QString::fromUtf8(readFile(path(QStringLiteral("GeneratedSource/kvcfg_plexa.c"))));
    // The source is expected to carry the identifier as four hexadecimal digits padded with zeros,
    // computed here from the configuration that was saved.
    EXPECT_TRUE(
        source.contains(QStringLiteral(".configId = 0x%1,").arg(configuration.configId(), 4, 16, QLatin1Char('0'))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("GeneratedSource/kvcfg_plexa.h"))));
}

TEST_F(ConfigXmlTest, CommittedFixtureReloadsToItsOwnText)
{
    const QString fixture = copyFixture(QStringLiteral("roundtrip.kvplexa"), QStringLiteral("roundtrip.kvplexa"));
    ASSERT_TRUE(manager.openFile(fixture).isSuccess());
    // The fixture has to be in exactly the form the writer produces, final line feed included. A
    // deliberate change to the written format needs the fixture rewritten along with it.
    EXPECT_EQ(manager.toXml() + QLatin1Char('\n'),
              QString::fromUtf8(readFile(dataPath(QStringLiteral("roundtrip.kvplexa")))));
}

TEST_F(ConfigXmlTest, BadValuesAreTakenApartAsTheRulesSay)
{
    ASSERT_TRUE(
        manager.openFile(copyFixture(QStringLiteral("bad_values.kvplexa"), QStringLiteral("bad.kvplexa"))).isSuccess());
    // Bad property values do not fail the load and raise no message box; the checks below show
    // what is kept in their place.
    EXPECT_TRUE(messages.texts.isEmpty());
    const KvGeneralProperties &general = *configuration.generalProperties();
    EXPECT_EQ(general.regularIirRcN()->get(), 128u);
    EXPECT_EQ(general.proxIirRcN()->get(), 128u);
    EXPECT_EQ(general.regularIirBlN()->get(), 1u);
    EXPECT_EQ(general.proxIirBlN()->get(), 9u);
    EXPECT_EQ(general.numCentroids()->get(), 0u);
    EXPECT_TRUE(general.multiFreqScanEn()->get());
    EXPECT_EQ(general.regularIirBlType()->get(), KvEnum::IirBaselineFilter::STANDARD);
    EXPECT_EQ(general.vrefSource()->get(), KvEnum::ReferenceSource::SRSS);
    const KvZedoProperties &zedo = *configuration.zedoProperties();
    EXPECT_EQ(zedo.autotune()->get(), KvEnum::TuningMode::DISABLE);
    EXPECT_EQ(zedo.modClkDivider()->get(), 2u);
    EXPECT_EQ(zedo.totalShieldCount()->get(), 1u);
    EXPECT_EQ(configuration.tunerProperties()->configId()->get(), 0u);
    EXPECT_EQ(configuration.miboProperties()->scanSwitchRes()->get(), KvEnum::InitSwitchRes::LOW);
    EXPECT_EQ(configuration.miboProperties()->maxFingers()->get(), 2u);

    const KvWidgetSet &widgets = *configuration.widgetSet();
    // The widgets are addressed by their place in the file, so this count is asserted before any
    // index is used.
    ASSERT_EQ(widgets.count(), 5);
    EXPECT_EQ(widgets.at(0)->type(), Type::ZEDO_BUTTON);
    EXPECT_EQ(widgets.at(0)->name(), QStringLiteral("Touchy"));
    EXPECT_DOUBLE_EQ(widgets.at(0)->properties().fingerCp()->get(), 0.16);
    EXPECT_EQ(widgets.at(0)->properties().noiseTh()->get(), 40u);
    EXPECT_EQ(widgets.at(0)->properties().snsClkSource()->get(), KvEnum::ClockSource::DIRECT);
    // The name and some values of this widget are checked together with its electrode, since a
    // refused property must not cost the widget the rest of its content.
    EXPECT_EQ(widgets.at(0)->electrodes().count(), 1);
    // A name the rules refuse gives way to the type's default name.
    EXPECT_EQ(widgets.at(1)->name(), QStringLiteral("Button0"));
    EXPECT_EQ(widgets.at(2)->name(), QStringLiteral("Same"));
    // A widget can be loaded with no electrodes, and then it has no sensors either.
    EXPECT_EQ(widgets.at(2)->electrodes().count(), 0);
    EXPECT_EQ(widgets.at(2)->sensors().count(), 0);
    // Two widgets may bear the same name after a load: the second is neither renamed nor dropped.
    EXPECT_EQ(widgets.at(3)->name(), QStringLiteral("Same"));
    QStringList names;
    for (const KvElectrode *electrode : widgets.at(3)->electrodes().items())
        names << electrode->name();
    EXPECT_EQ(names, QStringList({ "ColA", "ColB", "RowA" }));
    // Sensors lie where columns and rows cross: two columns times one row give 2, not the 3
    // electrodes listed above.
    EXPECT_EQ(widgets.at(3)->sensors().count(), 2);
    EXPECT_EQ(widgets.at(3)->electrodes().at(0)->properties().idacProperty(0)->value().toString(),
              QStringLiteral("40"));
    EXPECT_EQ(widgets.at(4)->name(), QStringLiteral("Proximity0"));
    EXPECT_EQ(widgets.at(4)->type(), Type::PROXIMITY);

    // Nothing is lost on the way back: a second save and load gives the same text.
    ASSERT_TRUE(manager.saveAs(path(QStringLiteral("again.kvplexa"))).isSuccess());
    KvConfiguration reloaded(2, 0);
    KvConfigManager reader(&reloaded);
    ASSERT_TRUE(reader.openFile(path(QStringLiteral("again.kvplexa"))).isSuccess());
    // Both texts come from toXml, so no line feed has to be added here.
    EXPECT_EQ(reader.toXml(), manager.toXml());
}

TEST_F(ConfigXmlTest, ElectrodeKindsAMiboWidgetCannotHoldFailTheLoad)
{
    // The message runs from the outside in: the widget, then the electrode, then the reason. Both
    // cases expect the same reason, whether the kind is known but does not fit or is not known.
    const struct
    {
        const char *fixture;
        const char *message;
    } cases[] = {
        { "mibo_sensor_electrode.kvplexa",
          "Cannot load the widget BadPad: electrode Pad: Invalid combination of sensing mode and electrode kind" },
        { "unknown_kind.kvplexa",
          "Cannot load the widget Odd: electrode Strange: Invalid combination of sensing mode and electrode kind" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        // The recorder belongs to the fixture and is shared by both cases, so texts of the
        // previous one must go first.
        messages.texts.clear();
        const QString file = copyFixture(QString::fromLatin1(c.fixture), QString::fromLatin1(c.fixture));
        // Kept to prove that the refused save further down leaves the file byte for byte as it
        // was.
        const QByteArray before = readFile(file);

        // In the window the failure is shown and the document stays at its defaults.
        KvConfiguration windowConfiguration(2, 0);
        KvConfigManager window(&windowConfiguration);
        window.openFile(file);
        EXPECT_EQ(messages.texts, QStringList({ QString::fromLatin1(c.message) }));
        // A load that fails half way must not leave the widgets read so far in the document, and
        // the reset must not count as an edit.
        EXPECT_TRUE(windowConfiguration.isEmpty());
        EXPECT_FALSE(window.isModified());

        // On the generate road the load fails and nothing is written.
        KvConfiguration headlessConfiguration(2, 0);
        KvConfigManager headless(&headlessConfiguration);
        // Both switches are set before the load, since they decide how its failure is reported:
        // the text is then expected in the result.
        headless.setCommandLineConfig(true);
        headless.setGenerateMode(true);
        const auto result = headless.openFile(file);
        EXPECT_EQ(result.message(), QString::fromLatin1(c.message));
        // After a failed load the configuration does not represent the file, so saving it would
        // replace the user's data with defaults. The save has to fail instead.
        EXPECT_TRUE(headless.save().isFailure());
        EXPECT_EQ(readFile(file), before);
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("GeneratedSource/kvcfg_plexa.c"))));
    }
}

TEST_F(ConfigXmlTest, AlternateRootLoadsAndIsWrittenBackAsConfiguration)
{
    const QString file = copyFixture(QStringLiteral("alternate_root.kvplexa"), QStringLiteral("old.kvplexa"));
    ASSERT_TRUE(manager.openFile(file).isSuccess());
    ASSERT_EQ(configuration.widgetSet()->count(), 1);
    EXPECT_EQ(configuration.widgetSet()->at(0)->name(), QStringLiteral("Knob"));
    // save takes no path and writes to the file that was opened, which is why the result is read
    // from the same name.
    ASSERT_TRUE(manager.save().isSuccess());
    const QString saved = QString::fromUtf8(readFile(file));
    EXPECT_TRUE(saved.contains(QStringLiteral("<Configuration app=\"Plexa\"")));
    // The older root name is accepted on reading but must not appear anywhere in the written text.
    EXPECT_FALSE(saved.contains(QStringLiteral("KvPlexaConfiguration")));
}

TEST_F(ConfigXmlTest, GenerateRoadRewritesOnlyChangedOrMigratedConfigurations)
{
    fill(configuration);
    manager.newConfiguration();
    fill(configuration);
    ASSERT_TRUE(manager.saveAs(path(QStringLiteral("board.kvplexa"))).isSuccess());
    const QString file = path(QStringLiteral("board.kvplexa"));
    writeFile(file, readFile(file)); // same text, and a marker that it was not rewritten:
    // An hour back is far enough that a rewrite, which sets the current time, is told apart even
    // on a file system with coarse time stamps.
    const QDateTime stamp = QFileInfo(file).lastModified().addSecs(-3600);
    {
        // setFileTime works on an open file. The block closes it again before the manager touches
        // the same path.
        QFile touch(file);
        ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touch.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    KvConfiguration headlessConfiguration(2, 0);
    KvConfigManager headless(&headlessConfiguration);
    headless.setCommandLineConfig(true);
    headless.setGenerateMode(true);
    ASSERT_TRUE(headless.openFile(file).isSuccess());
    ASSERT_TRUE(headless.save().isSuccess());
    // The content matches what would be written, so the file keeps its old time stamp. Build tools
    // that compare times then see no change.
    EXPECT_EQ(QFileInfo(file).lastModified(), stamp);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("GeneratedSource/kvcfg_plexa.h"))));

    // A changed value makes the next save write the file, which replaces the time stamp and brings
    // the new number into the text.
    headlessConfiguration.widgetSet()->at(0)->properties().noiseTh()->setValue(77);
    ASSERT_TRUE(headless.save().isSuccess());
    EXPECT_NE(QFileInfo(file).lastModified(), stamp);
    EXPECT_TRUE(QString::fromUtf8(readFile(file)).contains(QStringLiteral("value=\"77\"")));
}

TEST_F(ConfigXmlTest, MigratedHeaderIsWrittenAsAConfigurationFile)
{
    // The old header is placed where the generated one would lie relative to board.kvplexa, which
    // itself does not exist yet. Opening that missing file makes the manager take the settings
    // from the header.
    writeFile(path(QStringLiteral("GeneratedSource/kvcfg_plexa.h")),
              readFile(dataPath(QStringLiteral("migration/kvcfg_plexa.h"))));
    KvConfiguration headlessConfiguration(2, 0);
    KvConfigManager headless(&headlessConfiguration);
    headless.setCommandLineConfig(true);
    headless.setGenerateMode(true);
    const QString file = path(QStringLiteral("board.kvplexa"));
    ASSERT_TRUE(headless.openFile(file).isSuccess());
    EXPECT_TRUE(headless.isMigrated());
    // A migrated configuration has no file yet, so this save must write one although nothing was
    // edited after loading.
    ASSERT_TRUE(headless.save().isSuccess());
    const QString saved = QString::fromUtf8(readFile(file));
    EXPECT_TRUE(saved.contains(QStringLiteral("<Widget id=\"OldPad\" type=\"ZEDO_TOUCHPAD\">")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<Property id=\"NOISE_TH\" value=\"55\"/>")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<Property id=\"ZEDO_AUTOTUNE\" value=\"DISABLE\"/>")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<Electrode id=\"Col5\" kind=\"Column\">")));
}

TEST_F(ConfigXmlTest, ThousandsOfWidgetsLoad)
{
    // A large file with 2000 named widgets and two without a usable name: one has an empty id, the
    // other no id at all. Both take the default name of their type.
    QString body;
    for (int i = 0; i < 2000; ++i)
        body += QStringLiteral("<Widget id=\"W%1\" type=\"ZEDO_BUTTON\"/>").arg(i);
    body += QStringLiteral("<Widget id=\"\" type=\"ZEDO_BUTTON\"/><Widget type=\"MIBO_TOUCHPAD\"/>");
    const QString file = path(QStringLiteral("many.kvplexa"));
    writeFile(file,
              QStringLiteral("<?xml version=\"1.0\"?><Configuration app=\"Plexa\" major=\"2\" minor=\"0\">"
                             "<ZedoProperties><Property id=\"ZEDO_SHIELD_EN\" value=\"true\"/>"
                             "<Property id=\"ZEDO_TOTAL_SHIELD_COUNT\" value=\"2000000000\"/></ZedoProperties>"
                             "<GeneralProperties><Property id=\"NUM_CENTROIDS\" value=\"2000000000\"/>"
                             "</GeneralProperties><Widgets>%1</Widgets></Configuration>")
                  .arg(body)
                  .toUtf8());
    ASSERT_TRUE(manager.openFile(file).isSuccess());
    ASSERT_EQ(configuration.widgetSet()->count(), 2002);
    EXPECT_EQ(configuration.widgetSet()->at(2000)->name(), QStringLiteral("Button0"));
    EXPECT_EQ(configuration.widgetSet()->at(2001)->name(), QStringLiteral("Touchpad0"));
    // The stored value is kept as read; limits apply where the count is used.
    EXPECT_EQ(configuration.zedoProperties()->totalShieldCount()->get(), 2000000000u);
    // After 1 + 2 leading rows come 99 shield rows, although the stored count is two billion, so
    // the model does not grow with that number. Then follow one row for each of the 2001 buttons
    // and 12 for the touchpad, 2115 in total.
    EXPECT_EQ(configuration.pinModel()->rowCount(), 1 + 2 + 99 + 2001 + 12);
    // Rows count from 0, so the three leading ones are 0 to 2 and the first shield is row 3.
    EXPECT_EQ(configuration.pinModel()->row(3).name(), QStringLiteral("Shield0"));
}

namespace {

// Leaves the body to the stream writer, as a tool without the fast text writer does.
class StreamBodyManager : public KvConfigManager
{
public:
    using KvConfigManager::KvConfigManager;
    // Returning false says that no text was produced, so toXml falls back to the stream writer.
    // The writer passed in is left untouched.
    bool writeXmlBodyText(orvia::config_toolkit::KvXmlTextWriter &) const override { return false; }
};

} // namespace

TEST_F(ConfigXmlTest, FastTextIsTheStreamWriterText)
{
    manager.newConfiguration();
    fill(configuration);
    // Both managers read the same configuration, so any difference between their texts comes from
    // the way of writing and not from the data.
    StreamBodyManager streamManager(&configuration);
    // A pin list takes any text from a file, so every kind of character can reach an attribute value.
    const QString values[] = {
        QStringLiteral("Dedicated pin,P1[2]"),
        QStringLiteral("a<b>c&d\"e'f"),
        QStringLiteral("tab\there,line\nfeed,return\r"),
        QStringLiteral("bell") + QChar(0x07) + QChar(0x0B) + QChar(0x0C) + QChar(0x1F),
        QStringLiteral("smile \U0001F600 e\u0301 \u00FC"),
        QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" low ") + QChar(0xDC00),
        QStringLiteral("ends ") + QChar(0xFFFD) + QChar(0xFFFE) + QChar(0xFFFF),
        QString(),
    };
    KvPropertyStringList *pins = configuration.widgetSet()->at(4)->electrodes().at(0)->properties().pinsProperty();
    for (const QString &value : values) {
        // The value is shown in hexadecimal because control characters would garble the failure
        // message.
        SCOPED_TRACE(value.toUtf8().toHex().toStdString());
        pins->setVariantValue(value);
        EXPECT_EQ(manager.toXml(), streamManager.toXml());
    }
}

TEST_F(ConfigXmlTest, ValueEditedAndEditedBackReadsUnmodified)
{
    manager.newConfiguration();
    fill(configuration);
    ASSERT_TRUE(manager.saveAs(path(QStringLiteral("edit.kvplexa"))).isSuccess());
    KvPropertyInt *noiseTh = configuration.widgetSet()->at(1)->properties().noiseTh();
    const unsigned saved = noiseTh->get();
    // Saving makes the current state the reference, so the edits below are measured against it.
    ASSERT_FALSE(manager.isModified());
    noiseTh->setValue(saved + 1);
    EXPECT_TRUE(manager.isModified());
    // The state is compared with what was saved and is not a flag that sticks after the first
    // edit: going from the saved value to saved + 1 and back ends as unmodified.
    noiseTh->setValue(saved);
    EXPECT_FALSE(manager.isModified());
    // An edit in another property group counts as well. The check needs a value that differs from
    // the saved one.
    configuration.miboProperties()->maxFingers()->setValue(1);
    EXPECT_TRUE(manager.isModified());
}

TEST_F(ConfigXmlTest, ReloadedWidgetsHaveTheSensorsOfTheirElectrodes)
{
    manager.newConfiguration();
    fill(configuration);
    // Added after the nine widgets from fill, so its index is 9. That index is used again at the
    // end of the test.
    KvWidget *pad = configuration.widgetSet()->addWidget(Type::MIBO_TOUCHPAD, QString());
    pad->setColumnCount(3);
    pad->setRowCount(2);
    pad->sensors().rebuild();
    // Electrode 1 is the second column, and its two entries belong to the crossings with rows 0
    // and 1.
    pad->electrodes().at(1)->properties().idacProperty(0)->setVariantValue(QStringLiteral("11,12"));
    configuration.onWidgetLayoutChanged();
    ASSERT_TRUE(manager.saveAs(path(QStringLiteral("sensors.kvplexa"))).isSuccess());

    KvConfiguration reloaded(2, 0);
    KvConfigManager reader(&reloaded);
    ASSERT_TRUE(reader.openFile(path(QStringLiteral("sensors.kvplexa"))).isSuccess());
    ASSERT_EQ(reloaded.widgetSet()->count(), configuration.widgetSet()->count());
    for (int w = 0; w < configuration.widgetSet()->count(); ++w) {
        // Sensors are absent from the file, so the actual set was rebuilt by the loader from the
        // electrodes. It has to agree with the live one in number, order, names and the values of
        // the three channels.
        const KvSensorSet &expected = configuration.widgetSet()->at(w)->sensors();
        const KvSensorSet &actual = reloaded.widgetSet()->at(w)->sensors();
        SCOPED_TRACE(configuration.widgetSet()->at(w)->name().toStdString());
        ASSERT_EQ(actual.count(), expected.count());
        for (int s = 0; s < expected.count(); ++s) {
            EXPECT_EQ(actual.at(s)->name(), expected.at(s)->name());
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_EQ(actual.at(s)->properties().idacProperty(channel)->get(),
                          expected.at(s)->properties().idacProperty(channel)->get());
        }
    }
    // Sensors are numbered column by column: with two rows, column 1 and row 1 give 1 * 2 + 1 = 3.
    // The value is the second entry of "11,12", the one for row 1.
    EXPECT_EQ(reloaded.widgetSet()->at(9)->sensors().at(3)->name(), QStringLiteral("Rx1_Tx1"));
    EXPECT_EQ(reloaded.widgetSet()->at(9)->sensors().at(3)->properties().idacProperty(0)->get(), 12u);
}

TEST_F(ConfigXmlTest, WidgetsWithoutElectrodesReadKeepTheirDefaultOnes)
{
    QString body;
    // Each type appears twice, first without an Electrodes element and then with an empty one. A
    // missing element means that nothing was said and the defaults stay; an empty one means that
    // there are none. arg replaces both markers with the same key.
    for (int type = 0; type <= int(Type::PROXIMITY); ++type)
        body += QStringLiteral(
                    "<Widget type=\"%1\"><WidgetProperties/></Widget><Widget type=\"%1\"><Electrodes/></Widget>")
                    .arg(KvEnum::keyOf(Type(type)));
    const QString file = path(QStringLiteral("defaults.kvplexa"));
    writeFile(file,
              QStringLiteral("<?xml version=\"1.0\"?><Configuration app=\"Plexa\" major=\"2\" minor=\"0\">"
                             "<Widgets>%1</Widgets></Configuration>")
                  .arg(body)
                  .toUtf8());
    ASSERT_TRUE(manager.openFile(file).isSuccess());
    ASSERT_EQ(configuration.widgetSet()->count(), 2 * (int(Type::PROXIMITY) + 1));
    for (int type = 0; type <= int(Type::PROXIMITY); ++type) {
        SCOPED_TRACE(type);
        // A widget built directly from its type serves as the reference, so the test needs no
        // table of default electrodes.
        const KvWidget fresh { Type(type) };
        // Type t yields widgets 2t and 2t + 1, so type 3 is found at 6 and 7.
        const KvWidget *withDefaults = configuration.widgetSet()->at(2 * type);
        const KvWidget *emptied = configuration.widgetSet()->at(2 * type + 1);
        ASSERT_EQ(withDefaults->electrodes().count(), fresh.electrodes().count());
        for (int e = 0; e < fresh.electrodes().count(); ++e) {
            EXPECT_EQ(withDefaults->electrodes().at(e)->name(), fresh.electrodes().at(e)->name());
            EXPECT_EQ(withDefaults->electrodes().at(e)->kind(), fresh.electrodes().at(e)->kind());
        }
        ASSERT_EQ(withDefaults->sensors().count(), fresh.sensors().count());
        for (int s = 0; s < fresh.sensors().count(); ++s)
            EXPECT_EQ(withDefaults->sensors().at(s)->name(), fresh.sensors().at(s)->name());
        // Defaults must not creep back in here, or a widget saved without electrodes would gain
        // some on reload.
        EXPECT_EQ(emptied->electrodes().count(), 0);
        EXPECT_EQ(emptied->sensors().count(), 0);
    }
}

TEST(KvConfigurationMetaTypes, WidgetTypesAndElectrodeKindsConvertToTheirKeysAndBack)
{
    const int widgetType = KvConfiguration::widgetTypeMetaTypeId();
    const int electrodeKind = KvConfiguration::electrodeKindMetaTypeId();
    // Asking again must give the same number, because variants made with the first one would
    // otherwise no longer match the type.
    EXPECT_EQ(widgetType, KvConfiguration::widgetTypeMetaTypeId()) << "registered once";
    EXPECT_EQ(QByteArray(QMetaType::typeName(widgetType)), QByteArray("orvia::plexa::KvEnum::WidgetType"));
    EXPECT_EQ(QByteArray(QMetaType::typeName(electrodeKind)), QByteArray("orvia::plexa::KvEnum::ElectrodeKind"));

    const struct
    {
        int typeId;
        int value;
        const char *key;
    } cases[] = {
        { widgetType, int(KvEnum::WidgetType::ZEDO_BUTTON), "ZEDO_BUTTON" },
        { widgetType, int(KvEnum::WidgetType::MIBO_TOUCHPAD), "MIBO_TOUCHPAD" },
        { widgetType, int(KvEnum::WidgetType::PROXIMITY), "PROXIMITY" },
        { electrodeKind, int(KvEnum::ElectrodeKind::Sensor), "Sensor" },
        { electrodeKind, int(KvEnum::ElectrodeKind::Column), "Column" },
        { electrodeKind, int(KvEnum::ElectrodeKind::Row), "Row" },
        { widgetType, 42, "" }, // a value without a key has no text
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // The variant copies the enumeration's bytes from an int, and the check below reads them
        // back as one. Both rely on the enumerations having int as their underlying type.
        const QVariant value(c.typeId, &c.value);
        EXPECT_EQ(value.toString(), QString::fromLatin1(c.key));
        // The value without a key has no text to convert from, so the way back is tried for the
        // others alone.
        if (*c.key) {
            QVariant back = QString::fromLatin1(c.key);
            ASSERT_TRUE(back.convert(c.typeId));
            EXPECT_EQ(*static_cast<const int *>(back.constData()), c.value);
        }
    }
}

// A name the naming rules refuse would leave a widget nameless, and every identifier generated from it broken: the
// widget takes a default name that no widget of the file bears, and the notices say what the file held and why.
TEST_F(ConfigXmlTest, WidgetNamesTheRulesRefuseTakeDefaultNamesAndAreReported)
{
    // The first name is refused while a later widget already bears Button0. This shows that
    // default names are chosen with the whole file in view and not just the widgets read so far.
    const QString file = path(QStringLiteral("names.kvplexa"));
    writeFile(file,
              "<?xml version=\"1.0\"?><Configuration app=\"Plexa\" major=\"2\" minor=\"0\"><Widgets>"
              "<Widget id=\"Button-1\" type=\"ZEDO_BUTTON\"/><Widget id=\"Button0\" type=\"ZEDO_BUTTON\"/>"
              "<Widget id=\"2nd\" type=\"ZEDO_BUTTON\"/><Widget id=\"Slider 1\" type=\"LINEAR_SLIDER\"/>"
              "<Widget id=\"_1st\" type=\"PROXIMITY\"/></Widgets></Configuration>");
    ASSERT_TRUE(manager.openFile(file).isSuccess());
    QStringList names;
    for (const KvWidget *widget : configuration.widgetSet()->items())
        names << widget->name();
    // Button0 is taken by the second widget, so the first becomes Button1 and the third Button2.
    // The slider counts in its own series from 0. An underscore is accepted, even in front, so the
    // last name stays.
    EXPECT_EQ(names, (QStringList { "Button1", "Button0", "Button2", "LinearSlider0", "_1st" }));

    const QStringList warnings = warningMessages(configuration);
    // Three of the five names were replaced, and each gives one warning in file order with the
    // rule it breaks. Accepted names are not mentioned.
    EXPECT_EQ(warnings,
              (QStringList {
                  "The configuration file names a widget \"Button-1\", which cannot be used: Widget name should "
                  "contain only letters and digits. The widget is named Button1 instead.",
                  "The configuration file names a widget \"2nd\", which cannot be used: Widget name should not start "
                  "with a digit. The widget is named Button2 instead.",
                  "The configuration file names a widget \"Slider 1\", which cannot be used: Widget name should "
                  "contain only letters and digits. The widget is named LinearSlider0 instead." }));

    // A load of another file forgets them.
    writeFile(file, "<?xml version=\"1.0\"?><Configuration app=\"Plexa\" major=\"2\" minor=\"0\"/>");
    ASSERT_TRUE(manager.openFile(file).isSuccess());
    // All notices are collected here, not just the warnings, so a leftover of any style would fail
    // the test.
    std::vector<orvia::config_toolkit::KvNotice> notices;
    configuration.collectNotices(notices);
    EXPECT_TRUE(notices.empty());
}

// An electrode's name reaches the design's sensor names and the pin macros of the board as it is: one that is no C
// identifier (or none at all) would give macros that do not compile, and names that differ between the two file
// sets. The electrode takes a default name of its kind that its widget does not use, and the notices say so.
TEST_F(ConfigXmlTest, ElectrodeNamesThatAreNoIdentifiersTakeDefaultNamesAndAreReported)
{
    // The bad names cover a forbidden sign, an empty id, a space, a leading digit, 300 characters
    // and a letter outside ASCII. Good names stand between them, so that the search for a free
    // default has numbers to step over.
    const QString file = path(QStringLiteral("electrodes.kvplexa"));
    writeFile(file,
              "<?xml version=\"1.0\"?><Configuration app=\"Plexa\" major=\"2\" minor=\"0\"><Widgets>"
              "<Widget id=\"LinearSlider0\" type=\"LINEAR_SLIDER\"><Electrodes>"
              "<Electrode id=\"Sns-0\" kind=\"Sensor\"/><Electrode id=\"Sns1\" kind=\"Sensor\"/>"
              "<Electrode id=\"\" kind=\"Sensor\"/><Electrode id=\"Sns 3\" kind=\"Sensor\"/>"
              "<Electrode id=\"Sns_4\" kind=\"Sensor\"/></Electrodes></Widget>"
              "<Widget id=\"Touchpad0\" type=\"MIBO_TOUCHPAD\"><Electrodes>"
              "<Electrode id=\"Rx0\" kind=\"Column\"/><Electrode id=\"2\" kind=\"Row\"/>"
              "</Electrodes></Widget>"
              "<Widget id=\"Button0\" type=\"ZEDO_BUTTON\"><Electrodes>"
              "<Electrode id=\""
              + QByteArray(300, 'S')
              + "\" kind=\"Sensor\"/><Electrode id=\"Sns\xc3\xa9\" kind=\"Sensor\"/>"
                "</Electrodes></Widget></Widgets></Configuration>");
    ASSERT_TRUE(manager.openFile(file).isSuccess());
    QStringList names;
    for (const KvWidget *widget : configuration.widgetSet()->items()) {
        for (const KvElectrode *electrode : widget->electrodes().items())
            names << electrode->fullName();
    }
    // Default numbers are free within the widget: the slider's third electrode finds Sns0 and Sns1
    // taken and becomes Sns2. Another widget starts again, so Button0 has a Sns0 of its own. The
    // prefix follows the kind, which gives the row Tx0.
    EXPECT_EQ(names,
              (QStringList { "LinearSlider0_Sns0", "LinearSlider0_Sns1", "LinearSlider0_Sns2", "LinearSlider0_Sns3",
                             "LinearSlider0_Sns_4", "Touchpad0_Rx0", "Touchpad0_Tx0", "Button0_Sns0",
                             "Button0_Sns1" }));

    const QStringList warnings = warningMessages(configuration);
    // Each names the rule its name breaks.
    const auto renamed = [](const QString &fileName, const char *widget, const char *reason, const char *name) {
        // The four arguments go into one arg call, which fills the markers in a single pass. Text
        // from the file that happened to contain a marker would not be expanded again.
        return QStringLiteral("The configuration file names an electrode \"%1\" of the widget %2, which cannot be "
                              "used: %3. The electrode is named %4 instead.")
            .arg(fileName, QLatin1String(widget), QLatin1String(reason), QLatin1String(name));
    };
    const char *lettersAndDigits = "Electrode name should contain only letters and digits";
    // Six of the nine electrodes are reported; Sns1, Sns_4 and Rx0 were accepted and are absent.
    // The accented letter is reported under the ASCII rule and not under the one for letters and
    // digits.
    EXPECT_EQ(warnings,
              (QStringList { renamed("Sns-0", "LinearSlider0", lettersAndDigits, "Sns0"),
                             renamed("", "LinearSlider0", "Electrode name should not be empty", "Sns2"),
                             renamed("Sns 3", "LinearSlider0", lettersAndDigits, "Sns3"),
                             renamed("2", "Touchpad0", "Electrode name should not start with a digit", "Tx0"),
                             renamed(QString(300, QLatin1Char('S')), "Button0",
                                     "Electrode name length should not exceed 256 characters", "Sns0"),
                             renamed(QStringLiteral("Sns\u00e9"), "Button0",
                                     "Electrode name should contain only ASCII symbols", "Sns1") }))
        << warnings.join(QLatin1Char('\n')).toStdString();

    // A load of another file forgets them.
    writeFile(file, "<?xml version=\"1.0\"?><Configuration app=\"Plexa\" major=\"2\" minor=\"0\"/>");
    ASSERT_TRUE(manager.openFile(file).isSuccess());
    std::vector<orvia::config_toolkit::KvNotice> notices;
    configuration.collectNotices(notices);
    // The same path now holds a configuration without widgets, so a notice found here could come
    // from nowhere but the previous load.
    EXPECT_TRUE(notices.empty());
}
