// Template catalogue speed: reading 300 generated templates (each with a Repeat of 256 parameters and a mux of 64
// arms) with the share taken by schema validation, and the usable-template query at 500 locations, cold (a device
// name not seen before) against memoised.
#include "bench/common/KvCoreBenchmarks.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/devicedb/KvDcDevice.h"
#include "toolkit/personalities/KvDesignDeviceData.h"
#include "toolkit/devicedb/KvLocationNode.h"
#include "toolkit/devicedb/KvXmlSchema.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/fitter/router/KvRouteSearch.h"
#include "toolkit/personalities/KvExplicitLocationPathUtils.h"
#include "toolkit/personalities/KvPersonalityResources.h"
#include "toolkit/personalities/KvPersonalityTemplateManager.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::content;
using fitter::fitlib::KvFitChipLocation;

namespace {

// Writes a temporary library of generated templates, then times reading it back and asking which
// templates suit each of a list of locations. One shared library is built on first use; the load
// benchmark makes a new template manager from it in each iteration and afterwards times schema
// validation alone to work out its share. Both query benchmarks use a second lazily built setup,
// which keeps one loaded manager and one device, and each sets the device's name before querying,
// since remembered answers depend on it. Files and setups are prepared before the timed loops
// begin.
constexpr int templateCount = 300;
constexpr int locationCount = 500;

// Each arg call fills its placeholder wherever it occurs, so n = 7 gives both the id gen7 and the
// name "Generated 7". The $idx and ${...} parts pass through unchanged for the template reader.
QString templateText(int n)
{
    return QStringLiteral(R"(<Personality xmlns="%1" id="gen%2" name="Generated %2" path="Gen" version="1.0">
  <Dependencies><IpBlock name="zedo"/><Resource name="zedo\.zedo"/></Dependencies>
  <ExposedMembers><ExposedMember key="count" paramId="Count"/></ExposedMembers>
  <Parameters>
    <ParamRange id="Count" name="Count" group="g" desc="d" default="1" visible="true" editable="true" min="0" max="256" resolution="1"/>
    <Repeat count="256">
      <ParamBool id="Enable$idx" name="Enable $idx" group="g" desc="Channel $idx" default="false" visible="`${$idx &lt; Count}`" editable="true"/>
    </Repeat>
    <ParamMux id="sense" name="Pins" group="g">
      <Common port="sense_a"/>
      <Arm name="Pin $idx" desc="Pin $idx" visible="true" canBeEmpty="true" repeatCount="64"/>
    </ParamMux>
  </Parameters>
  <DRCs><DRC type="WARNING" condition="`${Count == 0}`" text="Nothing enabled"/></DRCs>
  <ConfigFirmware><ConfigDefine name="GEN_$idx" value="$idx" public="true" include="true" repeatCount="4"/></ConfigFirmware>
</Personality>
)")
        .arg(xml_utils::KvXmlSchemaRegistry::xsdNamespace(QStringLiteral("kvhwpersonality_v1")))
        .arg(n);
}

// A library root with one library of generated templates, written once.
struct GeneratedLibrary
{
    GeneratedLibrary()
    {
        QDir(root.path()).mkpath(QStringLiteral("libraries/gen-1.0/personalities"));
        QDir(root.path()).mkpath(QStringLiteral("tools"));
        for (int n = 0; n < templateCount; ++n) {
            QFile file(root.filePath(QStringLiteral("libraries/gen-1.0/personalities/gen%1.kvpersonality").arg(n)));
            if (!file.open(QIODevice::WriteOnly) || file.write(templateText(n).toUtf8()) < 0)
                qFatal("Cannot write the generated templates");
        }
        environment.schemaRegistry = &registry;
    }

    std::unique_ptr<KvPersonalityTemplateManager> load()
    {
        // A new manager per call keeps one load from finding the catalogue of the last; only the
        // files, the registry and the environment are shared between loads.
        auto manager = std::make_unique<KvPersonalityTemplateManager>(personalities::KvTemplateUpgradeMap());
        KvExplicitLocationPathUtils paths { QDir(root.path()) };
        loadPersonalityTemplates(*manager, paths, environment);
        return manager;
    }

    QTemporaryDir root;
    xml_utils::KvXmlSchemaRegistry registry { KvVersion(1, 0) };
    KvBackendEnvironment environment;
};

GeneratedLibrary &library()
{
    // The first call constructs the library and so writes all its files; later calls only return
    // the reference. The temporary directory is removed when the static is destroyed at exit.
    static GeneratedLibrary generated;
    return generated;
}

// Validation alone of every generated file, in seconds.
double validationSeconds()
{
    personalities::initPersonalityResources();
    const xml_utils::KvXmlSchema *schema = library().registry.schemaFor(
        xml_utils::KvXmlSchemaRegistry::xsdNamespace(QStringLiteral("kvhwpersonality_v1")));
    // Started after the schema lookup, so that finding the schema is not counted, while the
    // directory walk is.
    QElapsedTimer timer;
    timer.start();
    QDirIterator files(library().root.filePath(QStringLiteral("libraries")), { QStringLiteral("*.kvpersonality") },
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        if (schema->validate(files.next()).isFailure())
            qFatal("A generated template does not validate");
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void BM_LoadPersonalityTemplates(benchmark::State &state)
{
    // Called for its side effect: the files are written here and not inside the first timed
    // iteration.
    library();
    QElapsedTimer timer;
    double loadSeconds = 0;
    std::size_t loaded = 0;
    for (auto _ : state) {
        // This timer stops as soon as load returns, whereas the benchmark's own time also covers
        // destroying the manager at the end of each pass.
        timer.start();
        auto manager = library().load();
        loadSeconds += static_cast<double>(timer.nsecsElapsed()) / 1e9;
        loaded = manager->allTemplates().size();
        benchmark::DoNotOptimize(manager);
    }
    if (loaded != templateCount)
        state.SkipWithError("not every generated template was read");
    const double perLoad = loadSeconds / static_cast<double>(state.iterations());
    state.counters["templates"] = static_cast<double>(loaded);
    // Both sides are seconds for one pass over all templates: 0.6 s of validation against 2.0 s
    // per load gives a share of 0.3.
    state.counters["validationShare"] = validationSeconds() / perLoad;
}
BENCHMARK(BM_LoadPersonalityTemplates)->Unit(benchmark::kMillisecond)->Iterations(3);

// The example part with zedo[0] holding 500 channels, and device data over a catalogue of the generated templates.
struct QuerySetup
{
    QuerySetup()
        : manager(library().load())
    {
        auto opened = devicedb::KvDcDevice::open(
            QDir(QStringLiteral(KV_SOURCE_DIR
                                "/examples/devicesupport/libraries/korpa-1.0/devices/tvk5/tvk52/TVK52A-32QFN")),
            &cache);
        device = std::move(opened.value());
        root.addChild(QStringLiteral("zedo"), 0, QStringLiteral("Zedo"));
        environment.templateManager = manager.get();
        // The callback answers every call with a default-constructed set of ports, so no route
        // search enters the measured time.
        data = std::make_unique<devicedb::KvDesignDeviceData>(
            QStringLiteral("dev"), device->name, device.get(), &root, nullptr, nullptr, &environment, nullptr, nullptr,
            [](const auto &, const auto *, const QString &) { return fitter::router::KvReachablePorts(); });
        for (int i = 0; i < locationCount; ++i)
            locations.emplace_back(QStringLiteral("zedo[0].zedo[%1]").arg(i));
    }

    std::size_t queryAll()
    {
        std::size_t found = 0;
        for (const auto &location : locations)
            found += manager->templatesForLocation(*data, root, *device, location).size();
        return found;
    }

    // Members are destroyed in reverse order, so the device data goes first, then the environment,
    // root and device it was given pointers to, and the manager last. Keep that order when adding
    // members.
    std::unique_ptr<KvPersonalityTemplateManager> manager;
    devicedb::KvDeviceDbCache cache;
    std::unique_ptr<devicedb::KvDcDevice> device;
    devicedb::KvLocationNode root;
    KvBackendEnvironment environment;
    std::unique_ptr<devicedb::KvDesignDeviceData> data;
    std::vector<KvFitChipLocation> locations;
};

QuerySetup &querySetup()
{
    static QuerySetup setup;
    return setup;
}

void BM_TemplatesForLocationCold(benchmark::State &state)
{
    QuerySetup &setup = querySetup();
    int round = 0;
    for (auto _ : state) {
        // A device name not seen before makes every query miss the memo.
        setup.device->name = QStringLiteral("cold%1").arg(++round);
        // Every template must be offered at every location, which makes 300 * 500 = 150,000 hits
        // for one round.
        if (setup.queryAll() != std::size_t(templateCount) * locationCount)
            state.SkipWithError("a generated template was not usable");
    }
    state.counters["queries"] = locationCount;
}
BENCHMARK(BM_TemplatesForLocationCold)->Unit(benchmark::kMillisecond);

void BM_TemplatesForLocationMemoised(benchmark::State &state)
{
    QuerySetup &setup = querySetup();
    setup.device->name = QStringLiteral("warm");
    // This untimed round fills the memo under the name "warm", so the loop below repeats queries
    // that were already answered.
    setup.queryAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.queryAll());
    state.counters["queries"] = locationCount;
}
BENCHMARK(BM_TemplatesForLocationMemoised)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The BENCHMARK macros have registered their functions during static initialisation, before
    // main starts.
    return orvia::bench::runCoreBenchmarks(argc, argv);
}
