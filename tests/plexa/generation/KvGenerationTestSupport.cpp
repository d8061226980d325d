/*
 * Supplies the code generation tests with configurations and with generated text that can be
 * compared. A configuration starts from newConfiguration or configurationFromXml, takes its
 * widgets through addWidget or a build function of the case table, and then goes to
 * generateSources. The model has to be told of each layout change: addWidget does this for its own
 * widget, while code that alters a widget afterwards calls onWidgetLayoutChanged itself. The table
 * is built once and shared by its callers, but its build functions keep no state and work only on
 * the configuration they are given.
 */
#include "tests/plexa/generation/KvGenerationTestSupport.h"

#include "plexa/generation/KvCodeGenerator.h"
#include "plexa/model/KvElectrodeProperties.h"
#include "plexa/model/KvGeneralProperties.h"
#include "plexa/model/KvMiboProperties.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/model/KvZedoProperties.h"
#include "resources/KvResources.h"

#include <QDate>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace orvia::plexa::test {

using Type = KvEnum::WidgetType;

std::unique_ptr<KvConfiguration> newConfiguration()
{
    config_toolkit::initPlexaResources();
    auto configuration = std::make_unique<KvConfiguration>(2, 0);
    configuration->reset();
    configuration->onWidgetLayoutChanged();
    return configuration;
}

KvWidget *addWidget(KvConfiguration &configuration, KvEnum::WidgetType type, const QString &name)
{
    KvWidget *widget = configuration.widgetSet()->addWidget(type, name);
    configuration.onWidgetLayoutChanged();
    return widget;
}

std::unique_ptr<KvConfiguration> configurationFromXml(const QString &body)
{
    auto configuration = newConfiguration();
    QXmlStreamReader reader(body);
    // Moves from the start of the document to its root element, so that readXml begins on an open
    // tag.
    reader.readNextStartElement();
    const auto result = configuration->readXml(reader);
    // An EXPECT and not an ASSERT, because ASSERT can only be used in functions that return void.
    // After a failed load the test goes on with whatever was read, so callers still get a
    // configuration and never a null pointer.
    EXPECT_FALSE(result.isFailure()) << result.message().toStdString();
    configuration->onWidgetLayoutChanged();
    return configuration;
}

GeneratedSources generateSources(KvConfiguration &configuration)
{
    KvCodeGenerator generator(configuration);
    // Values are filled in once, before either template is processed, so the header and the source
    // describe the same state of the configuration.
    generator.fillValues(QStringLiteral("kvcfg_plexa"));
    // The pattern includes the word before the year and the comma after it, so the same digits
    // elsewhere in the generated text stay as they are.
    const QString year = QStringLiteral("Copyright %1,").arg(QDate::currentDate().year());
    GeneratedSources sources;
    sources.header = generator.processFile(QStringLiteral(":templates/kvcfg_plexa.h"));
    sources.source = generator.processFile(QStringLiteral(":templates/kvcfg_plexa.c"));
    sources.header.replace(year, QStringLiteral("Copyright YYYY,"));
    sources.source.replace(year, QStringLiteral("Copyright YYYY,"));
    return sources;
}

QStringList linesOf(const QString &text)
{
    // Splitting "a\nb\n" gives "a", "b" and an empty piece after the last line end, which is
    // dropped. Only one such piece goes: "a\n\n" keeps its blank second line. An empty text splits
    // into one empty piece and so gives an empty list.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

namespace {

void allTypes(KvConfiguration &configuration)
{
    // Relies on the widget types being numbered 0 to 8 without gaps. A type added with a higher
    // number is left out of the "all_types" cases until this bound is raised.
    for (int type = 0; type <= 8; ++type)
        addWidget(configuration, static_cast<Type>(type));
}

void zedoTypes(KvConfiguration &configuration)
{
    // The types without the three MIBO ones, for the case that sets shield properties on the ZEDO
    // side.
    for (Type type : { Type::ZEDO_BUTTON, Type::LINEAR_SLIDER, Type::RADIAL_SLIDER, Type::ZEDO_MATRIX_BUTTONS,
                       Type::ZEDO_TOUCHPAD, Type::PROXIMITY })
        addWidget(configuration, type);
}

// Kalibra refuses multi-frequency scan, so the configurations with it tune by hand.
void multiFrequency(KvConfiguration &configuration)
{
    configuration.zedoProperties()->autotune()->setValue(KvEnum::TuningMode::DISABLE);
    configuration.generalProperties()->multiFreqScanEn()->setValue(true);
}

void single(KvConfiguration &configuration, Type type)
{
    addWidget(configuration, type);
}

} // namespace

// Case names and their order are fixed here. Settings that concern the whole configuration come
// before the widgets, so that the layout update inside each addWidget already sees them; changes
// to single widgets come after, followed by one more update.
const std::vector<ConfigurationCase> &configurationCases()
{
    static const std::vector<ConfigurationCase> cases = {
        { "empty", [](KvConfiguration &) {} },
        { "zedo_button", [](KvConfiguration &c) { single(c, Type::ZEDO_BUTTON); } },
        { "mibo_button", [](KvConfiguration &c) { single(c, Type::MIBO_BUTTON); } },
        { "linear_slider", [](KvConfiguration &c) { single(c, Type::LINEAR_SLIDER); } },
        { "radial_slider", [](KvConfiguration &c) { single(c, Type::RADIAL_SLIDER); } },
        { "zedo_matrix", [](KvConfiguration &c) { single(c, Type::ZEDO_MATRIX_BUTTONS); } },
        { "mibo_matrix", [](KvConfiguration &c) { single(c, Type::MIBO_MATRIX_BUTTONS); } },
        { "zedo_touchpad", [](KvConfiguration &c) { single(c, Type::ZEDO_TOUCHPAD); } },
        { "mibo_touchpad", [](KvConfiguration &c) { single(c, Type::MIBO_TOUCHPAD); } },
        { "proximity", [](KvConfiguration &c) { single(c, Type::PROXIMITY); } },
        { "all_types", allTypes },
        { "all_types_multi_frequency",
          [](KvConfiguration &c) {
              multiFrequency(c);
              allTypes(c);
          } },
        { "all_types_kalibra_full",
          [](KvConfiguration &c) {
              // Differs from the next case in its tuning mode and in switching on idacAutocalEn,
              // which that case leaves as the reset configuration has it.
              c.zedoProperties()->autotune()->setValue(KvEnum::TuningMode::HWTH);
              c.zedoProperties()->idacAutocalEn()->setValue(true);
              allTypes(c);
          } },
        { "all_types_kalibra_hw",
          [](KvConfiguration &c) {
              c.zedoProperties()->autotune()->setValue(KvEnum::TuningMode::HW);
              allTypes(c);
          } },
        { "gestures",
          [](KvConfiguration &c) {
              for (Type type : { Type::ZEDO_TOUCHPAD, Type::MIBO_TOUCHPAD, Type::LINEAR_SLIDER }) {
                  KvWidgetProperties &p = addWidget(c, type)->properties();
                  p.gestureEnable()->setValue(true);
                  p.gesture1fSingleClickEnable()->setValue(true);
                  p.gesture2fZoomEnable()->setValue(true);
                  p.gestureFilteringEnable()->setValue(true);
                  p.ballisticMult()->setValue(true);
                  p.medianFilter()->setValue(true);
                  p.iirFilter()->setValue(true);
                  p.aiirFilter()->setValue(true);
              }
              // Index 0 is the ZEDO touchpad, because it was added first in the loop above.
              // Reordering that list would put this centroid type on another widget.
              c.widgetSet()->at(0)->properties().centroidType()->setValue(KvEnum::CentroidType::ZEDO5X5);
              // The properties were changed after the last addWidget, so the model needs this
              // further update.
              c.onWidgetLayoutChanged();
          } },
        { "shields",
          [](KvConfiguration &c) {
              c.zedoProperties()->shieldEn()->setValue(true);
              c.zedoProperties()->shieldTankEn()->setValue(true);
              c.zedoProperties()->totalShieldCount()->setValue(2);
              zedoTypes(c);
          } },
        { "shield_without_tank",
          [](KvConfiguration &c) {
              c.zedoProperties()->shieldEn()->setValue(true);
              // Sets no shieldTankEn, which keeps the value of the reset configuration.
              c.zedoProperties()->totalShieldCount()->setValue(1);
              single(c, Type::ZEDO_BUTTON);
          } },
        { "diplexing",
          [](KvConfiguration &c) {
              for (int i = 0; i < 2; ++i) {
                  KvWidget *slider = addWidget(c, Type::LINEAR_SLIDER);
                  // Gives 8 columns for the first slider and 5 for the second, so both an even and
                  // an odd count are covered.
                  slider->setColumnCount(8 - i * 3);
                  // The column count changed after the widget was added, so its sensors are built
                  // again before diplexing is set.
                  slider->sensors().rebuild();
                  slider->properties().diplexing()->setValue(true);
              }
              c.onWidgetLayoutChanged();
          } },
        { "shared_pins",
          [](KvConfiguration &c) {
              single(c, Type::ZEDO_BUTTON);
              KvWidget *matrix = addWidget(c, Type::ZEDO_MATRIX_BUTTONS);
              // The name refers to the sensor of the button added just above, which carries its
              // default name. The first electrode gets that sensor alone; the second gets a
              // comma-separated list of a dedicated pin and the same sensor.
              matrix->electrodes().at(0)->properties().pinsProperty()->setVariantValue(QStringLiteral("Button0_Sns0"));
              matrix->electrodes().at(1)->properties().pinsProperty()->setVariantValue(
                  QStringLiteral("Dedicated pin,Button0_Sns0"));
              c.onWidgetLayoutChanged();
          } },
        { "widgets_128",
          [](KvConfiguration &c) {
              multiFrequency(c);
              // Even indexes give MIBO touchpads and odd ones ZEDO touchpads, 64 of each. The
              // widget set is called directly here, so the layout update runs once after the loop
              // and not 128 times.
              for (int i = 0; i < 128; ++i)
                  c.widgetSet()->addWidget(i % 2 ? Type::ZEDO_TOUCHPAD : Type::MIBO_TOUCHPAD, QString());
              c.onWidgetLayoutChanged();
          } },
    };
    return cases;
}

} // namespace orvia::plexa::test
