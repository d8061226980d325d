/*
 * Exercises the code generator's preview cache, firmware records and tool collection against a
 * fake evaluator, so no design or device library is loaded. The fixture builds personalities from
 * small firmware templates whose texts hold `${...}` placeholders, and the evaluator supplies the
 * instance name for each personality. Tests change that name behind the generator's back and then
 * compare texts: an old name in a preview means it came from the cache, a new one that it was
 * composed again. The evaluator's counters tell the two apart where the text alone cannot, as with
 * a failure.
 */
#include "toolkit/codegen/KvCodeGenerator.h"

#include "tests/toolkit/codegen/KvFakePersonalityEvaluator.h"

#include "toolkit/codegen/KvFirmwareSections.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/personalities/KvPersonality.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::personalities;
using config_hw::codegen::KvFirmwareRecord;
using config_hw::codegen::KvToolInvocation;
using orvia::test::firmwareTemplate;

namespace {

// Name and value are stored as given, placeholders included; they are expanded only when the
// define is written. The final "true" belongs to the conditional wrapper, not to the define.
KvConditionalFirmware<KvPersonalityFwDefine> publicDefine(const char *name, const char *value)
{
    return { KvPersonalityFwDefine(QString::fromUtf8(name), QString::fromUtf8(value), QStringLiteral("true"),
                                   QStringLiteral("false"), QString(), QStringLiteral("false")),
             QStringLiteral("true") };
}

// Two personalities share one template and differ in location and instance name, so the same
// define comes out as A_MODE for the first and S_MODE for the second. Instance names are set
// straight on the evaluator's contexts, which does not tell the generator anything.
class KvCodeGeneratorTest : public ::testing::Test
{
protected:
    KvCodeGeneratorTest()
    {
        KvPersonalityFirmware firmware;
        firmware.defines.push_back(publicDefine("`${INST_NAME}`_MODE", "2"));
        firmware.tools.push_back(orvia::test::toolItem(QStringLiteral("cfgtool"), { QStringLiteral("--name"), QStringLiteral("`${INST_NAME}`") }));
        templateInfo = firmwareTemplate(firmware);
        KvPersonalityFirmware broken;
        broken.defines.push_back(publicDefine("`${NO_SUCH_NAME}`", "1"));
        brokenInfo = firmwareTemplate(broken);
        emptyInfo = firmwareTemplate(KvPersonalityFirmware());

        first = std::make_unique<KvPersonality>(templateInfo.get(), location("zedo[0].zedo[0]"));
        second = std::make_unique<KvPersonality>(templateInfo.get(), location("zedo[0].zedo[1]"));
        evaluator.contexts[first.get()].setInstance(QStringLiteral("A"));
        evaluator.contexts[second.get()].setInstance(QStringLiteral("S"));
    }

    static fitter::fitlib::KvFitChipLocation location(const char *text)
    {
        return fitter::fitlib::KvFitChipLocation(QString::fromUtf8(text));
    }

    // The templates are declared before the personalities that are built on raw pointers to them,
    // so they are destroyed after them.
    std::unique_ptr<KvPersonalityTemplateInfo> templateInfo;
    std::unique_ptr<KvPersonalityTemplateInfo> brokenInfo;
    std::unique_ptr<KvPersonalityTemplateInfo> emptyInfo;
    std::unique_ptr<KvPersonality> first;
    std::unique_ptr<KvPersonality> second;
    orvia::test::KvFakePersonalityEvaluator evaluator;
    // Declared after the evaluator because it takes its address and reaches it through that
    // pointer.
    KvCodeGenerator generator { &evaluator };
};

} // namespace

TEST_F(KvCodeGeneratorTest, PreviewIsComposedOnceAndKeptUntilItsPersonalityChanges)
{
    const auto text = generator.preview({}, first.get(), QStringLiteral("kvcfg_a"));
    ASSERT_TRUE(text.isSuccess()) << text.message().toStdString();
    EXPECT_TRUE(text.value().contains(QStringLiteral("#define A_MODE 2\n"))) << text.value().toStdString();
    EXPECT_EQ(evaluator.evaluations, 1);

    // The personality is re-evaluated under another name, but nobody said so: the cached text stays, whatever
    // the aliases and base name of the call.
    evaluator.contexts[first.get()].setInstance(QStringLiteral("B"));
    const auto cached = generator.preview({ QStringLiteral("X") }, first.get(), QStringLiteral("kvcfg_other"));
    EXPECT_EQ(cached.value(), text.value());
    EXPECT_EQ(evaluator.evaluations, 2) << "every preview brings the evaluation up to date first";
    // Stays at 1 while the evaluation count rises to 2: the second call evaluated but composed
    // nothing.
    EXPECT_EQ(evaluator.chains, 1);

    // A change of another personality keeps this entry; a change of this one drops it.
    generator.preview({}, second.get(), QStringLiteral("kvcfg_a"));
    evaluator.notifyPersonalityChanged(second.get(), true);
    // The context already says B here, so getting the A text back shows that the entry survived
    // the other personality's change.
    EXPECT_EQ(generator.preview({}, first.get(), QStringLiteral("kvcfg_a")).value(), text.value());
    evaluator.notifyPersonalityChanged(first.get(), true);
    EXPECT_TRUE(generator.preview({}, first.get(), QStringLiteral("kvcfg_a"))
                    .value()
                    .contains(QStringLiteral("#define B_MODE 2\n")));
}

TEST_F(KvCodeGeneratorTest, MarkedDirtyOrResetEmptiesTheWholeCache)
{
    const QString a = generator.preview({}, first.get(), QString()).value();
    const QString s = generator.preview({}, second.get(), QString()).value();
    // Both names change before the cache is emptied, so a text that differs can only come from
    // composing again.
    evaluator.contexts[first.get()].setInstance(QStringLiteral("A2"));
    evaluator.contexts[second.get()].setInstance(QStringLiteral("S2"));
    evaluator.markDirty();
    EXPECT_NE(generator.preview({}, first.get(), QString()).value(), a);
    EXPECT_NE(generator.preview({}, second.get(), QString()).value(), s);

    // The preview above has just cached the A2 text, so finding A3 below shows that the reset
    // dropped it.
    evaluator.contexts[first.get()].setInstance(QStringLiteral("A3"));
    generator.reset();
    EXPECT_TRUE(generator.preview({}, first.get(), QString()).value().contains(QStringLiteral("A3_MODE")));
}

TEST_F(KvCodeGeneratorTest, FailedPreviewIsCachedLikeASuccess)
{
    KvPersonality broken(brokenInfo.get(), location("zedo[0].zedo[2]"));
    const auto failed = generator.preview({}, &broken, QString());
    ASSERT_TRUE(failed.isFailure());
    EXPECT_FALSE(failed.hasValue());
    EXPECT_TRUE(failed.message().contains(QStringLiteral("NO_SUCH_NAME"))) << failed.message().toStdString();
    generator.preview({}, &broken, QString());
    // The second call returned the stored failure. After the reset of this one personality the
    // count goes to 2, so the failure was worked out afresh.
    EXPECT_EQ(evaluator.chains, 1);
    generator.resetPersonality(&broken);
    EXPECT_TRUE(generator.preview({}, &broken, QString()).isFailure());
    EXPECT_EQ(evaluator.chains, 2);
}

TEST_F(KvCodeGeneratorTest, FirmwareStartsWithTheEnabledDefineReplicatedForAliases)
{
    // Aliases are looked up by location. The second personality has no entry and gets an empty
    // list.
    evaluator.aliasTable.insert(QStringLiteral("zedo[0].zedo[0]"),
                                { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    std::vector<KvFirmwareRecord> records;
    generator.appendFirmware(records, { first.get(), second.get() });
    ASSERT_EQ(records.size(), 2u);
    // Compares addresses: the record points at the evaluator's own context instead of holding a
    // copy.
    EXPECT_EQ(records[0].context, &evaluator.contexts[first.get()]);
    EXPECT_EQ(records[0].aliases, QStringList({ "A", "B", "C" }));
    EXPECT_TRUE(records[1].aliases.isEmpty());
    // The template has a single define; the generated ENABLED one is placed in front of it, which
    // moves the template's own to index 1.
    ASSERT_EQ(records[0].items.defines.size(), 2u);
    EXPECT_EQ(records[0].items.defines[1].item.name, QStringLiteral("`${INST_NAME}`_MODE"));
    EXPECT_EQ(evaluator.evaluations, 0) << "records are built without evaluating";

    QString header;
    QString source;
    // Only the ENABLED define is written. The first alias, A, carries the value 1U, and B and C
    // are defined as A_ENABLED, so the value appears once.
    ASSERT_TRUE(config_hw::codegen::personality_utils::writeDefines(
                    { records[0].items.defines[0] }, *records[0].context, header, source, records[0].aliases)
                    .isSuccess());
    EXPECT_EQ(header, QStringLiteral("#define A_ENABLED 1U\n#define B_ENABLED A_ENABLED\n#define C_ENABLED A_ENABLED\n"));
    EXPECT_TRUE(source.isEmpty());
}

TEST_F(KvCodeGeneratorTest, ToolsAreCollectedInPersonalityOrder)
{
    KvPersonality quiet(emptyInfo.get(), location("zedo[0].zedo[3]"));
    // The entry already in the list shows that collecting appends and does not clear what the
    // caller passed in.
    std::vector<KvToolInvocation> tools { { "kept", {} } };
    ASSERT_TRUE(generator.collectTools(tools, { &quiet }).isSuccess());
    EXPECT_EQ(tools, (std::vector<KvToolInvocation> { { "kept", {} } }));

    // Passed in reverse of their creation, so S before A shows that the order follows the
    // argument.
    ASSERT_TRUE(generator.collectTools(tools, { second.get(), first.get() }).isSuccess());
    EXPECT_EQ(tools, (std::vector<KvToolInvocation> {
                         { "kept", {} }, { "cfgtool", { "--name", "S" } }, { "cfgtool", { "--name", "A" } } }));

    KvPersonalityFirmware failing;
    failing.tools.push_back(orvia::test::toolItem(QStringLiteral("other"), { QStringLiteral("`${NO_SUCH_NAME}`") }));
    const auto failingInfo = firmwareTemplate(failing);
    KvPersonality broken(failingInfo.get(), location("zedo[0].zedo[4]"));
    tools.clear();
    // Collecting stops at the first failure without rolling back: the tool of the personality
    // before the broken one stays in the list, and the one after it is not added.
    const KvError result = generator.collectTools(tools, { first.get(), &broken, second.get() });
    EXPECT_TRUE(result.isFailure());
    EXPECT_EQ(tools, (std::vector<KvToolInvocation> { { "cfgtool", { "--name", "A" } } }));
}
