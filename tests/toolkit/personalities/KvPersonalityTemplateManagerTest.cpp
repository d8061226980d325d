/*
 * Tests the template catalogue from end to end: which templates a location gets, how personalities
 * are made from stored values, and how loading from disk reports files it can't read. Tests on
 * locations use a fixture that joins an example device with a small hand-made tree. Tests on load
 * order write a temporary library, record the expected keys and warnings from one reading, and
 * compare later loads with that record. Warnings are caught by a process-wide message handler
 * whose list is cleared when the next capture begins, so a result has to be copied out before
 * then.
 */
#include "toolkit/personalities/KvPersonalityTemplateManager.h"

#include "base/KvSettingsStore.h"
#include "tests/toolkit/personalities/KvContentTestSupport.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/personalities/KvDesignDeviceData.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/personalities/KvExplicitLocationPathUtils.h"
#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamTemplateString.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityFileReader.h"
#include "toolkit/personalities/KvPersonalityTemplateLoad.h"

#include <QtDebug>

#include <algorithm>
#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::content;
using devicedb::KvDcDevice;
using devicedb::KvDesignDeviceData;
using devicedb::KvLocationNode;
using fitter::fitlib::KvFitChipLocation;
using personalities::KvPersonalityTemplateInfo;

namespace {

// Keeps the order of the input, so a test can check order as well as content. A key is the id, a
// dash and the version, such as "tvk5gpio-1.0".
QStringList keysOf(const std::vector<const KvPersonalityTemplateInfo *> &templates)
{
    QStringList keys;
    for (const auto *t : templates)
        keys << t->key();
    return keys;
}

// A template usable everywhere (no hardware needs), with string parameters of the given ids.
std::unique_ptr<KvPersonalityTemplateInfo> makeTemplate(const QString &id, const KvVersion &version,
                                                        const QString &name = QStringLiteral("Name"),
                                                        const QStringList &params = {}, const char *resource = nullptr)
{
    KvPersonalityTemplateInfo::ParamTemplates templates;
    // The id also serves as the name, and the default is empty, so a value found later in such a
    // parameter must have come from stored data.
    for (const QString &param : params)
        templates.push_back(std::make_unique<personalities::KvParamTemplateString>(param, param, "g", "d", "", "true",
                                                                                   "true", "false"));
    personalities::KvPersonalityDependencies dependencies;
    // With a resource given, the template is no longer usable everywhere. The pattern is anchored
    // at both ends, so "ab" becomes "^ab$" and matches neither "b" nor "abc". The text goes in
    // unescaped, so regular expression characters in it would keep their meaning.
    if (resource) {
        dependencies.resourcePattern = QRegularExpression(QStringLiteral("^%1$").arg(QString::fromUtf8(resource)));
        dependencies.ipBlocks.emplace_back(QStringList { QStringLiteral("zedo") }, std::unordered_map<QString, int>());
    }
    return std::make_unique<KvPersonalityTemplateInfo>(
        id, name, "p", version, "", std::unordered_map<QString, KvVersion>(), dependencies,
        std::unordered_map<QString, QString>(), std::move(templates), std::vector<personalities::KvPersonalityDrc>(),
        personalities::KvPersonalityFirmware(), QFileInfo());
}

// The example part TVK52A-32QFN with a hand-made location tree, and device data over the manager under test.
class ExampleDevice : public ::testing::Test
{
protected:
    // Runs before each test of the fixture. A failed ASSERT here ends the setup and GoogleTest
    // skips the test body, so the tests can use the device without checking it for null.
    void SetUp() override
    {
        auto opened = KvDcDevice::open(QDir(orvia::test::exampleLibraryRoot()
                                            + QStringLiteral("/libraries/korpa-1.0/devices/tvk5/tvk52/TVK52A-32QFN")),
                                       &cache);
        ASSERT_TRUE(opened.isSuccess()) << opened.message().toStdString();
        device = std::move(opened.value());
        // addChild gives back the new child, so the chained call puts the channel below the block:
        // the path is zedo[0].zedo[0]. The ioss node gets no children, yet tests ask about
        // ioss[0].port[1], so such a query can't depend on a port node being in this tree.
        root.addChild("zedo", 0, "Zedo")->addChild("zedo", 0, "Channel 0");
        root.addChild("tcpwm", 0, "TCPWM")->addChild("cnt", 0, "Counter 0");
        root.addChild("ioss", 0, "IO");
        root.addChild("peri", 0, "Clocks");
        // The environment is given plain addresses of fixture members, so the manager that the
        // device data reaches through it is the one the test fills.
        environment.templateManager = &manager;
        environment.schemaRegistry = &registry;
    }

    // Makes a new object on each call, built on the fixture's shared device, tree and environment.
    // It needs the device opened by SetUp. The routing callback reports no reachable ports for
    // whatever it is asked.
    std::unique_ptr<KvDesignDeviceData> deviceData()
    {
        return std::make_unique<KvDesignDeviceData>(
            QStringLiteral("dev1"), device->name, device.get(), &root, nullptr, nullptr, &environment, nullptr, nullptr,
            [](const auto &, const auto *, const QString &) { return fitter::router::KvReachablePorts(); });
    }

    // The device data is gone when this returns, while the caller goes on using the list. The
    // reference therefore relies on the list being kept elsewhere, not in that object.
    const std::vector<const KvPersonalityTemplateInfo *> &usableAt(const char *location)
    {
        auto data = deviceData();
        return manager.templatesForLocation(*data, root, *device, KvFitChipLocation(QString::fromUtf8(location)));
    }

    // Declared before the device, which is opened with its address: members are destroyed in
    // reverse order, so the cache outlives the device.
    devicedb::KvDeviceDbCache cache;
    std::unique_ptr<KvDcDevice> device;
    KvLocationNode root;
    // The single upgrade entry is there to be read back through upgradeMap(); the templates "a"
    // made by the tests don't rely on it.
    KvPersonalityTemplateManager manager { personalities::KvTemplateUpgradeMap { { "a-1.0", "a-2.0" } } };
    xml_utils::KvXmlSchemaRegistry registry { KvVersion(1, 0) };
    KvBackendEnvironment environment;
};

// Collects the warning lines written while it lives.
class WarningCapture
{
public:
    // Clears the shared list before installing the handler, so lines from an earlier capture can't
    // be counted in this one. The earlier handler is kept for the destructor.
    WarningCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&WarningCapture::handle);
    }
    // Puts back the handler found at the start. Captures must therefore end in the reverse order
    // of their start, which block scope ensures. The lines already collected stay readable until
    // the next capture begins.
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    // Static because Qt takes a plain function pointer as handler, which has no object to store
    // into. One list thus serves the whole process, and two captures alive together would share
    // it.
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Messages of other types are dropped, not passed on to the earlier handler, so debug
        // output is lost while a capture lives.
        if (type == QtWarningMsg)
            lines() << message;
    }
    QtMessageHandler m_previous;
};

} // namespace

// Loads the example library and checks the filter at several depths of the location path, then the
// memoised lists, the newest-version list and placing a template.
TEST_F(ExampleDevice, ExampleLibraryTemplatesByLocation)
{
    KvExplicitLocationPathUtils paths { QDir(orvia::test::exampleLibraryRoot()) };
    loadPersonalityTemplates(manager, paths, environment);
    // Counts the whole catalogue first, so that a template missing from a location below can be
    // put down to the filter and not to a file that failed to load.
    EXPECT_EQ(keysOf(manager.allTemplates()).size(), 11);
    auto data = deviceData();

    // Sorted before comparing, because the order of templatesForLocation isn't what is checked
    // here; the same goes for the counters below.
    QStringList channel = keysOf(usableAt("zedo[0].zedo[0]"));
    channel.sort();
    EXPECT_EQ(channel, QStringList({ "tvk52prox-1.0", "tvk52zedo-1.0" }));
    // A template fits one level of the path only: port[1] gets the GPIO template, its parent
    // ioss[0] gets the IOSS one, and pin[0] below the port gets nothing.
    EXPECT_EQ(keysOf(usableAt("ioss[0].port[1]")), QStringList({ "tvk5gpio-1.0" }));
    QStringList counters = keysOf(usableAt("tcpwm[0].cnt[0]"));
    counters.sort();
    EXPECT_EQ(counters, QStringList({ "tvk5counter-1.0", "tvk5counter-2.0" }));
    EXPECT_EQ(keysOf(usableAt("ioss[0]")), QStringList({ "tvk5ioss-1.0" }));
    EXPECT_TRUE(usableAt("ioss[0].port[1].pin[0]").empty());
    // The device itself, which the device data asks about first, holds no block to configure.
    EXPECT_TRUE(manager.templatesForLocation(*data, root, *device, KvFitChipLocation()).empty());
    // Compares addresses, not contents. Each call makes its own device data, so equal addresses
    // show that the list is remembered by the manager for the device and location and not rebuilt
    // for each data object.
    EXPECT_EQ(&usableAt("tcpwm[0].cnt[0]"), &usableAt("tcpwm[0].cnt[0]"));
    // The same location offered both 1.0 and 2.0 of the counter above; here only the higher
    // version of the id remains.
    EXPECT_EQ(keysOf(manager.latestTemplatesForLocation(*data, root, *device, KvFitChipLocation("tcpwm[0].cnt[0]"))),
              QStringList({ "tvk5counter-2.0" }));

    const auto &atChannel = usableAt("zedo[0].zedo[0]");
    const auto touchAt = std::find_if(atChannel.begin(), atChannel.end(), [](const KvPersonalityTemplateInfo *t) {
        return t->key() == QLatin1String("tvk52zedo-1.0");
    });
    // Has to be an ASSERT: the iterator is dereferenced on the next line, which would be undefined
    // at the end of the list.
    ASSERT_NE(touchAt, atChannel.end());
    const KvPersonalityTemplateInfo *touch = *touchAt;
    const auto placed = manager.instantiateAt(*data, root, *device, KvFitChipLocation("zedo[0].zedo[0]"), *touch);
    ASSERT_TRUE(placed.isSuccess()) << placed.message().toStdString();
    // Checks identity: the personality refers to the catalogue's own template object, not to a
    // copy, so the manager has to outlive it.
    EXPECT_EQ(placed.value()->templateData(), touch);
    // The same template is refused at a counter, where it isn't usable. The message names the
    // template by its display name, not its key, and gives the full location.
    const auto refused = manager.instantiateAt(*data, root, *device, KvFitChipLocation("tcpwm[0].cnt[0]"), *touch);
    EXPECT_EQ(refused.message(),
              QStringLiteral("Unable to instantiate template Zedo touch sensing at the location tcpwm[0].cnt[0]"));
    EXPECT_EQ(manager.upgradeMap().at("a-1.0"), QStringLiteral("a-2.0"));
}

// The templates go in as b, a, a, a and come out with a before b, so the result follows the id and
// not the order of adding. For a, 1.2 beats 1.0, and of the two entries with version 1.2 the one
// added first is kept.
TEST_F(ExampleDevice, LatestVersionPerIdOrderedById)
{
    manager.addTemplate(makeTemplate("b", KvVersion(2, 0)));
    manager.addTemplate(makeTemplate("a", KvVersion(1, 0)));
    manager.addTemplate(makeTemplate("a", KvVersion(1, 2), "first"));
    manager.addTemplate(makeTemplate("a", KvVersion(1, 2), "second"));
    auto data = deviceData();
    const auto &latest = manager.latestTemplatesForLocation(*data, root, *device, KvFitChipLocation("ioss[0]"));
    EXPECT_EQ(keysOf(latest), QStringList({ "a-1.2", "b-2.0" }));
    EXPECT_EQ(latest.front()->name(), QStringLiteral("first"));
}

// The two queries are chosen so that device name and location run together into the same text:
// "dev" + "ab[0]" and "deva" + "b[0]" both give "devab[0]". A memo keyed by that plain joining
// would answer the second query with the first one's list.
TEST_F(ExampleDevice, MemoKeepsDeviceAndLocationApart)
{
    // Requires the resource "ab", so the right answers differ: the template fits ab[0] but not
    // b[0]. A mixed-up memo entry would show as a list that isn't empty.
    manager.addTemplate(makeTemplate("t", KvVersion(1, 0), "T", {}, "ab"));
    auto data = deviceData();
    device->name = QStringLiteral("dev");
    EXPECT_EQ(keysOf(manager.templatesForLocation(*data, root, *device, KvFitChipLocation("ab[0]"))),
              QStringList({ "t-1.0" }));
    // Only the name of the device changes; the device object, the tree and the device data stay
    // the same, so the name has to be part of what tells the two queries apart.
    device->name = QStringLiteral("deva");
    EXPECT_TRUE(manager.templatesForLocation(*data, root, *device, KvFitChipLocation("b[0]")).empty());
}

// Making a personality from stored values needs no device or location tree, so this runs on a bare
// manager without the fixture.
TEST(KvPersonalityTemplateManager, CreatesStoredPersonalities)
{
    KvPersonalityTemplateManager manager { personalities::KvTemplateUpgradeMap() };
    // Two templates share the key counter-2.1. The first one added is used, as the name check
    // below shows, so the order of these two lines matters.
    manager.addTemplate(makeTemplate("counter", KvVersion(2, 1), "first", { "Period" }));
    manager.addTemplate(makeTemplate("counter", KvVersion(2, 1), "second", { "Period" }));
    manager.addTemplate(makeTemplate("timer", KvVersion(1, 0, 0), "Timer"));
    const KvFitChipLocation location("tcpwm[0].cnt[0]");

    // Has to start before the personality is made, since the warning about the unknown parameter
    // comes during that call.
    WarningCapture warnings;
    // "Period" exists in the template and its stored value 100 replaces the empty default. "Gone"
    // doesn't, which costs one warning but not the personality: old designs with dropped
    // parameters still open.
    const auto made = manager.createPersonality("counter", KvVersion(2, 1), { { "Period", "100" }, { "Gone", "1" } },
                                                location, QStringLiteral("locked"));
    ASSERT_TRUE(made.isSuccess()) << made.message().toStdString();
    EXPECT_EQ(made.value()->templateData()->name(), QStringLiteral("first"));
    EXPECT_EQ(made.value()->lockReason(), QStringLiteral("locked"));
    EXPECT_EQ(made.value()->param("Period")->value(), QStringLiteral("100"));
    ASSERT_EQ(WarningCapture::lines().size(), 1);
    EXPECT_TRUE(WarningCapture::lines().front().contains(QStringLiteral("'Gone'")));
    EXPECT_FALSE(hasMissingTemplate(*made.value()));

    // Only timer 1.0.0 is in the catalogue. Version 1.0 has fewer parts and counts as a different
    // version, so the lookup fails, and the message writes the version as it was asked for.
    const auto missing = manager.createPersonality("timer", KvVersion(1, 0), {}, location, QString());
    EXPECT_EQ(missing.message(), QStringLiteral("Unable to find template 'timer' version '1.0'"));

    // hasTemplate wants the full key with the version written just as the template has it:
    // "timer-1.0.0" is found, while "timer-1.0" and the bare id "counter" are not.
    EXPECT_TRUE(manager.hasTemplate("counter-2.1"));
    EXPECT_TRUE(manager.hasTemplate("timer-1.0.0"));
    EXPECT_FALSE(manager.hasTemplate("counter"));
    EXPECT_FALSE(manager.hasTemplate("timer-1.0"));
}

// A placeholder keeps the values of a personality whose template can't be found. The test checks
// that id, version and values come through unchanged, that the failure is shown as a design rule
// message, and that no stored text is evaluated.
TEST(KvPersonalityTemplateManager, Placeholders)
{
    const struct
    {
        const char *id;
        personalities::KvStoredParamValues values;
        // The expected display name. For "timer" another version is in the catalogue, so its name
        // "Timer" is borrowed although 1.0 itself is absent; for an unknown id the id itself
        // serves as the name.
        const char *name;
    } cases[] = {
        { "timer", { { "Period", "5" }, { "Mode", "x" } }, "Timer" },
        { "unknown", {}, "unknown" },
        // Texts of the design, never run: the stored values stay what the design held.
        { "gone`${1+2}`",
          { { "Sum", "`${1+2}`" }, { "File", "`${kv_design_file()}`" }, { "`${name}`", "x" } },
          "gone`${1+2}`" },
    };
    KvPersonalityTemplateManager manager { personalities::KvTemplateUpgradeMap() };
    manager.addTemplate(makeTemplate("timer", KvVersion(1, 0, 0), "Timer"));
    const KvFitChipLocation location("tcpwm[0].cnt[0]");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // Made up here and passed in, so the check on the rule's text below shows that the
        // placeholder repeats the caller's message instead of writing its own.
        const KvError failure(QStringLiteral("Unable to find template '%1' version '1.0'").arg(c.id));
        const auto personality = manager.createPlaceholderPersonality(c.id, KvVersion(1, 0), c.values, location,
                                                                      QStringLiteral("why"), failure);
        ASSERT_NE(personality, nullptr);
        const KvPersonalityTemplateInfo &info = *personality->templateData();
        EXPECT_TRUE(hasMissingTemplate(*personality));
        EXPECT_EQ(info.key(), QStringLiteral("%1-1.0").arg(c.id));
        EXPECT_EQ(info.name(), QString::fromUtf8(c.name));
        EXPECT_EQ(personality->lockReason(), QStringLiteral("why"));
        // One rule with the condition "true" holds whatever the parameters are, so the failure
        // stays visible at the personality's location. The count is asserted first because the
        // checks below index the list.
        ASSERT_EQ(info.drcs().size(), 1u);
        EXPECT_EQ(info.drcs()[0].severity, 0);
        EXPECT_EQ(info.drcs()[0].condition, QStringLiteral("true"));
        EXPECT_EQ(info.drcs()[0].text, failure.message());
        EXPECT_EQ(info.drcs()[0].location, location.text);
        // The loop pairs the lists by index, so their sizes must agree first. It also fixes the
        // order: parameter i comes from stored value i.
        ASSERT_EQ(info.paramTemplates().size(), c.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            const auto &param = *info.paramTemplates()[i];
            EXPECT_EQ(param.id(), c.values[i].first);
            // The stored value becomes the default of a made-up parameter, and the personality's
            // current value agrees with it. The parameter is hidden but stays editable.
            EXPECT_EQ(param.defaultValue(), c.values[i].second);
            EXPECT_EQ(param.visible(), QStringLiteral("false"));
            EXPECT_EQ(param.editable(), QStringLiteral("true"));
            EXPECT_EQ(param.group(), QStringLiteral("missing"));
            EXPECT_EQ(personality->param(c.values[i].first)->value(), c.values[i].second);
        }
        for (parameters::KvParam *param : personality->params()) {
            SCOPED_TRACE(param->id().toStdString());
            // The callback stands for the expression evaluator and records being called. A text
            // such as `${1+2}` must get through evaluate() without reaching it, and evaluation
            // must still succeed.
            bool evaluated = false;
            EXPECT_TRUE(param
                            ->evaluate([&](const QString &, expressions::KvExprKind) {
                                evaluated = true;
                                return expressions::KvExprItem(expressions::KvExprEval::instance().types().stringType(),
                                                               QString());
                            })
                            .isSuccess());
            EXPECT_FALSE(evaluated);
            // The name isn't evaluated either: for the id `${name}` in backquotes it is still that
            // same text.
            EXPECT_EQ(param->name(), param->id());
        }
    }
    // Making a placeholder leaves the catalogue alone; otherwise a later lookup would take the
    // made-up template for a real one.
    EXPECT_FALSE(manager.hasTemplate("unknown-1.0"));
}

TEST(KvPersonalityTemplateManager, UnreadableTemplateFilesAreSkippedWithAWarning)
{
    QTemporaryDir root;
    // Well-formed XML with the wrong root element, so the failure comes from the reader's own
    // check on the root and not from the XML parser.
    orvia::test::writeText(root, "libraries/lib-1.0/personalities/bad.kvpersonality", "<nothing/>");
    orvia::test::makeFolders(root, { "tools" });
    KvExplicitLocationPathUtils paths { QDir(root.path()) };
    KvPersonalityTemplateManager manager { personalities::KvTemplateUpgradeMap() };
    xml_utils::KvXmlSchemaRegistry registry { KvVersion(1, 0) };
    KvBackendEnvironment environment;
    environment.schemaRegistry = &registry;
    WarningCapture warnings;
    loadPersonalityTemplates(manager, paths, environment);
    EXPECT_TRUE(manager.allTemplates().empty());
    // Compares the whole list: the bad file gives exactly one line, and nothing else in the load
    // warns.
    EXPECT_EQ(WarningCapture::lines(), QStringList({ "Expected 'Personality' element" }));
}

// A template read once and then edited so that the schema rejects it is read as it is now by the next scan: the
// scan warns with the validator's message and the catalogue leaves it out.
TEST(KvPersonalityTemplateManager, TemplateEditedBetweenScansIsValidatedAgain)
{
    // Works on a copy of an example template in a temporary folder, so the edit below leaves the
    // example library as it is.
    QFile example(orvia::test::examplePersonalitiesPath(QStringLiteral("pins/tvk5gpio-1.0.kvpersonality")));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(example.readAll());
    QTemporaryDir root;
    const QString relative = QStringLiteral("libraries/lib-1.0/personalities/gpio.kvpersonality");
    orvia::test::writeText(root, relative, text);
    orvia::test::makeFolders(root, { "tools" });
    KvExplicitLocationPathUtils paths { QDir(root.path()) };
    xml_utils::KvXmlSchemaRegistry registry { KvVersion(1, 0) };
    KvBackendEnvironment environment;
    // Registry, environment and file path are the same for both scans, so anything remembered from
    // the first reading has its chance to be wrongly used again in the second.
    environment.schemaRegistry = &registry;

    KvPersonalityTemplateManager first { personalities::KvTemplateUpgradeMap() };
    loadPersonalityTemplates(first, paths, environment);
    EXPECT_EQ(keysOf(first.allTemplates()), QStringList({ "tvk5gpio-1.0" }));

    // The root loses its required name attribute.
    QString broken = text;
    broken.replace(QStringLiteral(" name=\"GPIO port\""), QString());
    // Makes sure the edit took effect. If the example's wording changed, replace() would find
    // nothing and the second scan would read a valid file.
    ASSERT_NE(broken, text);
    orvia::test::writeText(root, relative, broken);
    // A new manager, so a template left from the first scan can't be mistaken for one that the
    // second scan accepted.
    KvPersonalityTemplateManager second { personalities::KvTemplateUpgradeMap() };
    WarningCapture warnings;
    loadPersonalityTemplates(second, paths, environment);
    EXPECT_TRUE(second.allTemplates().empty());
    EXPECT_FALSE(second.hasTemplate(QStringLiteral("tvk5gpio-1.0")));
    ASSERT_EQ(WarningCapture::lines().size(), 1);
    // Only the start is compared, since the text goes on with the file, whose temporary path
    // differs from run to run.
    EXPECT_TRUE(WarningCapture::lines().front().startsWith(QStringLiteral("schema validation failed: \nIn file ")))
        << WarningCapture::lines().front().toStdString();
}

namespace {

// A template file of a library: a copy of an example template, or a text of its own, with every `from` (when given)
// replaced by `to`.
struct LibraryTemplateFile
{
    // Path below the library's personalities folder, subfolder included. The struct owns none of
    // its texts, so they must live until the files are written.
    const char *relative;
    // Path of the example template to copy; null means that `text` is written instead.
    const char *example;
    // Used only when `example` is null. An empty text gives an empty file.
    const char *text;
    // Null leaves the text as it is. Otherwise it must occur in the text, or writing the files
    // fails the test.
    const char *from;
    // Read only when `from` is set; an empty text cuts the match out.
    const char *to;
};

// What reading a library's templates gave: the templates' keys and files, in the catalogue's order, and the
// warnings, in their order.
struct TemplateScan
{
    // Runs parallel to `files`: entry i of both describes the same template. The warnings have a
    // count of their own.
    QStringList keys;
    QStringList files;
    QStringList warnings;
};

// Takes the warnings from the shared list, so it has to be called before the next capture clears
// them. The copy it returns is independent of both the manager and the capture.
TemplateScan scanOf(const KvPersonalityTemplateManager &manager)
{
    TemplateScan scan;
    for (const auto *t : manager.allTemplates()) {
        scan.keys << t->key();
        scan.files << t->fileInfo().absoluteFilePath();
    }
    scan.warnings = WarningCapture::lines();
    return scan;
}

// Returns void because GoogleTest's ASSERT macros need that; they can't be used in a constructor,
// which is why TemplateLibrary calls this function instead of writing the files itself.
void writeLibraryTemplates(const QTemporaryDir &root, const std::vector<LibraryTemplateFile> &files)
{
    // Makes the personalities folder even when there are no files, so the empty case scans an
    // empty folder and not a missing one.
    orvia::test::makeFolders(root, { "tools", "libraries/lib-1.0/personalities" });
    for (const LibraryTemplateFile &file : files) {
        QString text = QString::fromUtf8(file.text);
        if (file.example) {
            QFile example(orvia::test::examplePersonalitiesPath(QString::fromUtf8(file.example)));
            ASSERT_TRUE(example.open(QIODevice::ReadOnly)) << file.example;
            text = QString::fromUtf8(example.readAll());
        }
        if (file.from) {
            // replace() changes its string in place, so it works on a copy; the original is still
            // needed to see whether anything changed.
            const QString edited = QString(text).replace(QString::fromUtf8(file.from), QString::fromUtf8(file.to));
            ASSERT_NE(edited, text) << file.relative;
            text = edited;
        }
        orvia::test::writeText(root, QStringLiteral("libraries/lib-1.0/personalities/") + file.relative, text);
    }
}

// A library of the given template files, and the environment its templates are read with.
struct TemplateLibrary
{
    // The members are set up before this body runs, so `paths` is made on a folder that is still
    // empty and has to find the files when it is asked for them later.
    explicit TemplateLibrary(const std::vector<LibraryTemplateFile> &files)
    {
        writeLibraryTemplates(root, files);
        environment.schemaRegistry = &registry;
    }

    // Declared first, so it is destroyed last: the folder stays on disk until the objects that use
    // its path are gone.
    QTemporaryDir root;
    KvExplicitLocationPathUtils paths { QDir(root.path()) };
    xml_utils::KvXmlSchemaRegistry registry { KvVersion(1, 0) };
    KvBackendEnvironment environment;
};

} // namespace

// However many threads read a library's templates, the catalogue and the warnings are those of reading the files
// one after another in the order the library lists them: the same templates in the same order, the same warnings
// in the same order.
TEST(KvPersonalityTemplateManager, TemplatesAndWarningsFollowTheFilesOrder)
{
    // Differs from the namespace of the example templates only in its ending, _v9 for _v1, so a
    // file edited to use it is otherwise an intact template.
    const char *unknownNamespace = "urn:orvia:config-toolkit:schemas:/xsd/kvhwpersonality_v9";
    // The broken files fail in different ways: a wrong root, names turned into labels, a missing
    // end tag, an unknown namespace, an empty file, a version that isn't a number. They stand
    // between readable ones, some in subfolders, so a warning or template out of place changes the
    // lists.
    const struct
    {
        const char *title;
        std::vector<LibraryTemplateFile> files;
    } cases[] = {
        { "no file", {} },
        { "one file", { { "gpio.kvpersonality", "pins/tvk5gpio-1.0.kvpersonality", "", nullptr, nullptr } } },
        { "readable files of every size",
          { { "a/system.kvpersonality", "system/tvk5system-1.0.kvpersonality", "", nullptr, nullptr },
            { "gpio.kvpersonality", "pins/tvk5gpio-1.0.kvpersonality", "", nullptr, nullptr },
            { "b/zedo.kvpersonality", "touch/tvk52zedo-1.0.kvpersonality", "", nullptr, nullptr },
            { "ioss.kvpersonality", "pins/tvk5ioss-1.0.kvpersonality", "", nullptr, nullptr },
            { "b/counter2.kvpersonality", "timer/tvk5counter-2.0.kvpersonality", "", nullptr, nullptr },
            { "dsi.kvpersonality", "digital/tvk5dsi-1.0.kvpersonality", "", nullptr, nullptr },
            { "a/clkdiv.kvpersonality", "clocks/tvk5clkdiv-1.0.kvpersonality", "", nullptr, nullptr } } },
        { "broken files among readable ones",
          { { "a/system.kvpersonality", "system/tvk5system-1.0.kvpersonality", "", nullptr, nullptr },
            { "no-root.kvpersonality", nullptr, "<nothing/>", nullptr, nullptr },
            { "gpio.kvpersonality", "pins/tvk5gpio-1.0.kvpersonality", "", nullptr, nullptr },
            { "unnamed.kvpersonality", "timer/tvk5counter-2.0.kvpersonality", "", " name=\"", " label=\"" },
            { "b/zedo.kvpersonality", "touch/tvk52zedo-1.0.kvpersonality", "", nullptr, nullptr },
            { "cut.kvpersonality", "touch/tvk52prox-1.0.kvpersonality", "", "</Personality>", "" },
            { "b/unknown.kvpersonality", "pins/tvk5ioss-1.0.kvpersonality", "",
              "urn:orvia:config-toolkit:schemas:/xsd/kvhwpersonality_v1", unknownNamespace },
            { "empty.kvpersonality", nullptr, "", nullptr, nullptr },
            { "dsi.kvpersonality", "digital/tvk5dsi-1.0.kvpersonality", "", nullptr, nullptr } } },
        { "only broken files",
          { { "no-root.kvpersonality", nullptr, "<nothing/>", nullptr, nullptr },
            { "unversioned.kvpersonality", "pins/tvk5gpio-1.0.kvpersonality", "", "version=\"1.0\"\n",
              "version=\"one\"\n" },
            { "a/unknown.kvpersonality", "timer/tvk5tcpwm-1.0.kvpersonality", "",
              "urn:orvia:config-toolkit:schemas:/xsd/kvhwpersonality_v1", unknownNamespace } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        TemplateLibrary library(c.files);
        KvExplicitLocationPathUtils &paths = library.paths;
        KvBackendEnvironment &environment = library.environment;

        // The files one after another, as the library lists them.
        KvPersonalityTemplateManager oneByOne { personalities::KvTemplateUpgradeMap() };
        // Declared outside the block below, so that the baseline outlives its capture. That
        // capture ends before the second one starts, and the second clears the shared list.
        TemplateScan expected;
        {
            WarningCapture warnings;
            // The baseline avoids the loader under test: it calls the reader directly, one file at
            // a time, in the order forEachFile gives.
            paths.forEachFile(QStringLiteral("personalities"), QStringLiteral("kvpersonality"),
                              [&](const QFileInfo &file) {
                                  auto [error, record] = personalities::readPersonalityFile(file, environment);
                                  // A QString streamed into qWarning() would come out in quotes;
                                  // noquote() leaves the bare message, as the loader writes it.
                                  if (error.isFailure())
                                      qWarning().noquote() << error.message();
                                  else
                                      oneByOne.addTemplate(std::move(record));
                              });
            expected = scanOf(oneByOne);
        }
        // Checks the baseline itself: a file gives either one template or one warning. With nine
        // files, four of them readable, that is 4 + 5 = 9. A file passed over in silence would
        // break the sum.
        ASSERT_EQ(expected.keys.size() + expected.warnings.size(), int(c.files.size()));

        KvPersonalityTemplateManager loaded { personalities::KvTemplateUpgradeMap() };
        WarningCapture warnings;
        loadPersonalityTemplates(loaded, paths, environment);
        const TemplateScan scan = scanOf(loaded);
        EXPECT_EQ(scan.keys, expected.keys);
        // The keys could agree even if a template came from the wrong file, so the source paths
        // are compared too.
        EXPECT_EQ(scan.files, expected.files);
        EXPECT_EQ(scan.warnings, expected.warnings);
    }
}

// A load started before other work on the same thread gives its templates and warnings only when it is finished,
// after that work's own messages; one dropped unfinished adds nothing and says nothing.
TEST(KvPersonalityTemplateLoad, ReadsAreGivenAtTheFinishAfterWhatTheThreadDidMeanwhile)
{
    // Three readable files with two broken ones between them, so the finish has both templates and
    // warnings to hand over.
    TemplateLibrary library({ { "a/system.kvpersonality", "system/tvk5system-1.0.kvpersonality", "", nullptr, nullptr },
                              { "no-root.kvpersonality", nullptr, "<nothing/>", nullptr, nullptr },
                              { "gpio.kvpersonality", "pins/tvk5gpio-1.0.kvpersonality", "", nullptr, nullptr },
                              { "empty.kvpersonality", nullptr, "", nullptr, nullptr },
                              { "b/zedo.kvpersonality", "touch/tvk52zedo-1.0.kvpersonality", "", nullptr, nullptr } });
    KvExplicitLocationPathUtils &paths = library.paths;
    KvBackendEnvironment &environment = library.environment;

    KvPersonalityTemplateManager oneByOne { personalities::KvTemplateUpgradeMap() };
    TemplateScan expected;
    {
        WarningCapture warnings;
        // The baseline here is a plain complete load, since this test is about when results appear
        // and not about how the files are read.
        loadPersonalityTemplates(oneByOne, paths, environment);
        expected = scanOf(oneByOne);
    }
    // These two counts make sure the comparisons below aren't between empty lists.
    ASSERT_EQ(expected.keys.size(), 3);
    ASSERT_EQ(expected.warnings.size(), 2);

    KvPersonalityTemplateManager loaded { personalities::KvTemplateUpgradeMap() };
    {
        WarningCapture warnings;
        // Starts without being told the manager; the catalogue comes in only at finish(), so there
        // is nothing the load could add to before then.
        KvPersonalityTemplateLoad load(paths, environment);
        // Written between start and finish to mark the order. A warning given out while reading
        // could land before this line.
        qWarning("meanwhile");
        EXPECT_TRUE(loaded.allTemplates().empty());
        load.finish(loaded);
        const TemplateScan scan = scanOf(loaded);
        EXPECT_EQ(scan.keys, expected.keys);
        // The expected lines are "meanwhile" followed by the two file warnings, three in all. The
        // order counts, since the lists are compared entry by entry.
        EXPECT_EQ(scan.warnings, QStringList { QStringLiteral("meanwhile") } + expected.warnings);
    }
    {
        WarningCapture warnings;
        {
            // The inner block destroys the load while the capture is still alive, so a warning
            // given during its destruction would be caught by the check below.
            KvPersonalityTemplateLoad dropped(paths, environment);
        }
        EXPECT_TRUE(WarningCapture::lines().isEmpty());
    }
}

namespace {

// A template whose Repeat group makes `copies` Bool parameters, each with a description of 20,000 characters that
// holds the index, so that every copy is a new text.
std::string repeatedTemplate(const QString &id, int copies)
{
    // The placeholders are filled in steps: the first arg() takes namespace and id together, the
    // next ones the count and the description. The description is 19,996 letters plus the four
    // characters of "$idx", 20,000 in all; the index then put in is shorter, so a real copy is a
    // few characters less.
    return QStringLiteral("<Personality xmlns=\"%1\" id=\"%2\" name=\"T\" path=\"p\" version=\"1.0\">"
                          "<Dependencies><IpBlock name=\"a\"/><Resource name=\"r\"/></Dependencies>"
                          "<ExposedMembers/><Parameters><Repeat count=\"%3\"><ParamBool id=\"b$idx\" "
                          "name=\"B\" group=\"g\" desc=\"%4\" default=\"false\" visible=\"true\" "
                          "editable=\"true\"/></Repeat></Parameters><ConfigFirmware/></Personality>")
        .arg(xml_utils::KvXmlSchemaRegistry::xsdNamespace(QStringLiteral("kvhwpersonality_v1")), id)
        .arg(copies)
        .arg(QString(19996, QLatin1Char('x')) + QStringLiteral("$idx"))
        .toStdString();
}

} // namespace

// The templates of a load share the bound on the bytes their copies make, counted in the files' order whatever
// the threads do: the same files give the same catalogue and the same warnings on every load, those of reading
// the files one after another. Near the bound, a large first file read beside small ones must not be crowded out
// by the small ones that the threads happen to finish first.
TEST(KvPersonalityTemplateLoad, TheByteBoundRefusesTheSameTemplatesOnEveryLoad)
{
    // Both cases put the bound between two file boundaries, so the number of templates kept
    // depends on the order in which bytes are counted.
    const struct
    {
        const char *title;
        std::vector<std::pair<QString, int>> files; // id and copies, in the files' order
        // For the first case, at two bytes for a QString character, ten copies of 20,000
        // characters take about 400,000 bytes. Two templates make 800,000 and fit into 1,000,000;
        // a third would make 1,200,000.
        int bound;
        // For the second case, a0 takes about 10,000,000 bytes and a small template 160,000. After
        // a0, 500,000 are left, enough for three small ones: four kept. Were the twelve small ones
        // counted first, they would use 1,920,000 and a0 would no longer fit.
        int kept;
    } cases[] = {
        { "four equal templates, two of which fit", { { "t0", 10 }, { "t1", 10 }, { "t2", 10 }, { "t3", 10 } },
          1000000, 2 },
        { "a large template first, then small ones",
          { { "a0", 250 }, { "b01", 4 }, { "b02", 4 }, { "b03", 4 }, { "b04", 4 }, { "b05", 4 }, { "b06", 4 },
            { "b07", 4 }, { "b08", 4 }, { "b09", 4 }, { "b10", 4 }, { "b11", 4 }, { "b12", 4 } },
          10500000, 4 },
    };
    const QString key = QStringLiteral("Personalities/maxTemplateBytes");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // These own the characters that the file list below only points to, so they have to stay
        // alive until the library is written.
        std::vector<std::string> names;
        std::vector<std::string> texts;
        for (const auto &[id, copies] : c.files) {
            names.push_back((id + QStringLiteral(".kvpersonality")).toStdString());
            texts.push_back(repeatedTemplate(id, copies));
        }
        std::vector<LibraryTemplateFile> files;
        // A second loop on purpose: the pointers are taken once both vectors have stopped growing.
        // A push_back can move the strings, and a short string may hold its characters inside
        // itself, which would leave earlier c_str() pointers dangling.
        for (std::size_t i = 0; i < c.files.size(); ++i)
            files.push_back({ names[i].c_str(), nullptr, texts[i].c_str(), nullptr, nullptr });
        TemplateLibrary library(files);
        // Has to be set before the limits are read for the baseline and before the loads start.
        orvia::config_toolkit::openSettingsStore()->setValue(key, c.bound);

        // The files one after another, as the library lists them, sharing the bound.
        KvPersonalityTemplateManager oneByOne { personalities::KvTemplateUpgradeMap() };
        TemplateScan expected;
        {
            WarningCapture warnings;
            // Made once, outside the callback, so that the bytes of earlier files count against
            // later ones. With new limits for each file, every template of the first case would
            // fit by itself.
            const auto limits = personalities::KvTemplateLimits::fromSettings();
            library.paths.forEachFile(QStringLiteral("personalities"), QStringLiteral("kvpersonality"),
                                      [&](const QFileInfo &file) {
                                          auto [error, record]
                                              = personalities::readPersonalityFile(file, library.environment, limits);
                                          if (error.isFailure())
                                              qWarning().noquote() << error.message();
                                          else
                                              oneByOne.addTemplate(std::move(record));
                                      });
            expected = scanOf(oneByOne);
        }
        // Checks the baseline against the worked-out number, so the loads below aren't compared
        // with a baseline that is itself wrong. The rest must have warned: 4 - 2 = 2 in the first
        // case, 13 - 4 = 9 in the second.
        ASSERT_EQ(expected.keys.size(), c.kept);
        ASSERT_EQ(expected.warnings.size(), int(c.files.size()) - c.kept);
        // Makes sure the templates were refused because of the bound and not for another reason.
        // Only the end is compared; what stands before the colon is left open.
        for (const QString &warning : expected.warnings)
            EXPECT_TRUE(warning.endsWith(QStringLiteral(": The copies of its Repeat element make more than the %1 "
                                                        "bytes of text allowed to the templates read together (the "
                                                        "setting \"Personalities/maxTemplateBytes\").")
                                             .arg(c.bound)))
                << warning.toStdString();

        // Repeated because the threads may finish in a different order each time; a count that
        // depended on that order could pass a single load by luck.
        for (int load = 0; load < 5; ++load) {
            SCOPED_TRACE(load);
            KvPersonalityTemplateManager loaded { personalities::KvTemplateUpgradeMap() };
            WarningCapture warnings;
            // Started and finished in one expression: the temporary load lives until the end of
            // the statement, so finish() runs on a live object.
            KvPersonalityTemplateLoad(library.paths, library.environment).finish(loaded);
            const TemplateScan scan = scanOf(loaded);
            EXPECT_EQ(scan.keys, expected.keys);
            EXPECT_EQ(scan.warnings, expected.warnings);
        }
        // The setting would outlast this test's objects, so it is removed to let later tests run
        // with the usual bound.
        orvia::config_toolkit::openSettingsStore()->remove(key);
    }
}
