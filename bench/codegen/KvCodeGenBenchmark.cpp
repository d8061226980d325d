/*
 * Measures KvCodeGen::generate() on one made-up device with 500 personalities of twenty firmware
 * items each. One benchmark starts from an empty folder in each iteration, the other repeats the
 * run on a folder that is already filled. BenchDevice hands out the personalities, and an
 * InstanceContext for each one answers the lookup of its instance name.
 */
#include "bench/common/KvCoreBenchmarks.h"
#include "toolkit/codegen/KvCodeGen.h"
#include "toolkit/expressions/KvExprTypeMgr.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw::codegen;
using namespace orvia::config_toolkit::personalities;

namespace {

constexpr int personalityCount = 500;
constexpr int aliasCount = 5;

// Knows the one identifier INST_NAME; other names and all function calls get an empty optional.
class InstanceContext : public expressions::IKvExprContext
{
public:
    explicit InstanceContext(const QString &name)
        : m_name(name)
    {
    }
    std::optional<expressions::KvExprItem> lookupIdentifier(const expressions::KvExprTypeMgr &types,
                                                            const QString &name) override
    {
        if (name == QLatin1String("INST_NAME"))
            return expressions::KvExprItem(types.stringType(), m_name);
        return std::nullopt;
    }
    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &, const QString &,
                                                        const std::vector<expressions::KvExprItem> &) override
    {
        return std::nullopt;
    }

private:
    QString m_name;
};

// Twenty items per personality: defines, variables, a function and instructions, each naming the instance.
KvPersonalityFirmware twentyItems()
{
    // The name stays an expression, so one item list serves all personalities, while their
    // contexts answer with P0 to P499.
    const QString inst = QStringLiteral("`${INST_NAME}`");
    KvPersonalityFirmware items;
    // This define is the first of 1 + 8 + 5 + 1 + 5 = 20 items.
    items.defines.push_back(enabledDefine());
    for (int i = 0; i < 8; ++i)
        items.defines.push_back({ KvPersonalityFwDefine(inst + QStringLiteral("_D%1").arg(i), QString::number(i),
                                                        "true", "false", "", "true"),
                                  "true" });
    for (int i = 0; i < 5; ++i)
        items.variables.push_back({ KvPersonalityFwVariable(inst + QStringLiteral("_v%1").arg(i), "uint32_t", "0U", {},
                                                            "false", "false", "true", "", "true"),
                                    "true" });
    items.functions.push_back(
        { KvPersonalityFwFunction("start_" + inst, "void %1(void)", "\treturn;", "true", "", "true"), "true" });
    // All five are the same call of the function defined above.
    for (int i = 0; i < 5; ++i)
        items.instructions.push_back({ KvPersonalityFwInstruction("start_" + inst + "();", "", "false"), "true" });
    return items;
}

// Owns the contexts that the personalities point to, so it must outlive each list that
// personalities() returns.
class BenchDevice : public IKvCodeGenDevice
{
public:
    BenchDevice()
    {
        m_profile.fileName = QStringLiteral("blocks");
        for (int i = 0; i < personalityCount; ++i)
            m_contexts.push_back(std::make_unique<InstanceContext>(QStringLiteral("P%1").arg(i)));
    }
    std::string deviceId() const override { return "dev0"; }
    std::vector<devicedb::KvHwBlockProfile> archViewProfiles() const override { return { m_profile }; }
    // Builds the list anew on each call, but with the same names, aliases and contexts, so
    // repeated runs get equal input.
    std::vector<KvCodeGenPersonality> personalities() override
    {
        std::vector<KvCodeGenPersonality> result;
        for (int i = 0; i < personalityCount; ++i) {
            QStringList aliases;
            for (int a = 0; a < aliasCount; ++a)
                aliases << QStringLiteral("P%1_alias%2").arg(i).arg(a);
            // The index is padded to four digits, as in block[0007], so text order and number
            // order agree.
            result.push_back({ QStringLiteral("block[%1]").arg(i, 4, 10, QLatin1Char('0')), m_profile,
                               { m_items, m_contexts[i].get(), aliases }, {} });
        }
        return result;
    }
    void resetCodeGenerator() override {}
    // Without contributors, connectivity code is no part of these figures.
    std::vector<std::unique_ptr<IKvConnectivityGenContributor>> createContributors() override { return {}; }

private:
    devicedb::KvHwBlockProfile m_profile;
    KvPersonalityFirmware m_items = twentyItems();
    std::vector<std::unique_ptr<InstanceContext>> m_contexts;
};

// A new folder and generator in each iteration keep the files of one run from the next. Creating
// and removing the folder falls inside the loop and so counts in the measured time.
void generateFirstRun(benchmark::State &state)
{
    BenchDevice device;
    for (auto _ : state) {
        QTemporaryDir dir;
        KvCodeGen codeGen({ &device }, {}, QDir(dir.path()));
        benchmark::DoNotOptimize(codeGen.generate({}, {}));
    }
}
BENCHMARK(generateFirstRun)->Unit(benchmark::kMillisecond);

void generateUnchangedRerun(benchmark::State &state)
{
    BenchDevice device;
    QTemporaryDir dir;
    KvCodeGen codeGen({ &device }, {}, QDir(dir.path()));
    // This run is outside the loop and not timed: it fills the folder, so the first measured run
    // already finds its output there.
    codeGen.generate({}, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(codeGen.generate({}, {}));
}
BENCHMARK(generateUnchangedRerun)->Unit(benchmark::kMillisecond);

} // namespace

// The BENCHMARK lines have registered their functions before main starts.
int main(int argc, char **argv)
{
    return orvia::bench::runCoreBenchmarks(argc, argv);
}
