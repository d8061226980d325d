/*
 * Checks the writers that turn a personality's firmware items into C text, comparing whole strings
 * so that tabs, line breaks and order count too. The tests share a context that knows two
 * identifiers and a pair of texts, header and source, to which the writers append. Small builders
 * fill in the item arguments a test does not care about. Further tests cover the tool list, the
 * combined preview and the section break helper, which build on the same item types or texts.
 */
#include "toolkit/codegen/KvFirmwareRuns.h"
#include "toolkit/codegen/KvFirmwareSections.h"

#include "toolkit/expressions/KvExprTypeMgr.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;
using namespace orvia::config_toolkit::config_hw::codegen;
using namespace orvia::config_toolkit::config_hw::codegen::personality_utils;
using namespace orvia::config_toolkit::personalities;

namespace {

// Answers a few identifiers with fixed texts; anything else is unknown and so fails to evaluate.
class NamesContext : public expressions::IKvExprContext
{
public:
    explicit NamesContext(QMap<QString, QString> values)
        : m_values(std::move(values))
    {
    }

    std::optional<expressions::KvExprItem> lookupIdentifier(const expressions::KvExprTypeMgr &types,
                                                            const QString &name) override
    {
        // Unknown and empty must stay distinct: a missing name yields no value, which the failure
        // tests below rely on.
        if (!m_values.contains(name))
            return std::nullopt;
        return expressions::KvExprItem(types.stringType(), m_values.value(name));
    }

    std::optional<expressions::KvExprItem> callFunction(const expressions::KvExprTypeMgr &, const QString &,
                                                        const std::vector<expressions::KvExprItem> &) override
    {
        return std::nullopt;
    }

private:
    QMap<QString, QString> m_values;
};

// The part between the backticks is evaluated, so with the fixture's context this becomes "A" and
// instName + "_EN" becomes "A_EN".
const QString instName = QStringLiteral("`${INST_NAME}`");
// Names an identifier the fixture's context lacks, so evaluating it fails wherever it is placed.
const QString failing = QStringLiteral("`${NO_SUCH_NAME}`");

// The flags travel as the texts "true" and "false" because the items hold expressions. A public
// define goes to the header, another one to the source; include decides whether the item is
// written at all.
KvConditionalFirmware<KvPersonalityFwDefine> define(const QString &name, const QString &value, bool isPublic,
                                                    bool preventOverride = false, const QString &replicate = "false",
                                                    const QString &include = "true")
{
    return { KvPersonalityFwDefine(name, value, isPublic ? "true" : "false", preventOverride ? "true" : "false", "",
                                   replicate),
             include };
}

// Replication is on by default here, unlike in define, so a name built from the instance is
// repeated for the aliases.
KvConditionalFirmware<KvPersonalityFwInclude> include(const QString &value, const QString &replicate = "true")
{
    return { KvPersonalityFwInclude(value, "", replicate), "true" };
}

// An empty guard gives a bare instruction; any other text becomes the condition of an #if around
// it.
KvConditionalFirmware<KvPersonalityFwInstruction> instruction(const QString &value, const QString &guard = "")
{
    return { KvPersonalityFwInstruction(value, guard, "false"), "true" };
}

// A new fixture is made for each test, so both texts start empty and nothing carries over.
class KvFirmwareSectionsTest : public ::testing::Test
{
protected:
    NamesContext context { { { "INST_NAME", "A" }, { "VALUE", "42" } } };
    QString header;
    QString source;
};

TEST_F(KvFirmwareSectionsTest, DefinesGoByPublicAndGuardAgainstOverride)
{
    // FOO is private and protected, so it lands in the source inside an #ifndef; BAR is public and
    // takes its value from the context.
    ASSERT_TRUE(writeDefines({ define("FOO", "1", false, true), define("BAR", "`${VALUE}`", true) }, context, header,
                             source, {})
                    .isSuccess());
    EXPECT_EQ(source, QStringLiteral("#ifndef FOO\n\t#define FOO 1\n#endif\n"));
    EXPECT_EQ(header, QStringLiteral("#define BAR 42\n"));
}

TEST_F(KvFirmwareSectionsTest, AliasesReplicateNamesAsIdentifiers)
{
    // The instance's own define holds the value and the further aliases refer to it, so the value
    // stands in one place. A repeated alias or the instance's own name adds no line: B, B, C gives
    // one line for B and one for C. Texts that are no C identifiers are adapted: "my alias"
    // becomes my_alias, and "9lives" gets a leading underscore.
    const struct
    {
        QStringList aliases;
        QString expected;
    } cases[] = {
        { QStringList { QStringLiteral("A"), QStringLiteral("B") }, "#define A_EN 1\n#define B_EN A_EN\n" },
        { { "A" }, "#define A_EN 1\n" },
        { { "B", "B", "C" }, "#define A_EN 1\n#define B_EN A_EN\n#define C_EN A_EN\n" },
        { QStringList { QStringLiteral("my alias"), QStringLiteral("9lives") }, "#define A_EN 1\n#define my_alias_EN A_EN\n#define _9lives_EN A_EN\n" },
    };
    for (const auto &test : cases) {
        // One string serves as both header and source; the define is public, so its lines arrive
        // in order.
        QString text;
        ASSERT_TRUE(writeDefines({ define(instName + "_EN", "1", true, false, "true") }, context, text, text,
                                 test.aliases)
                        .isSuccess());
        EXPECT_EQ(text, test.expected) << test.aliases.join(',').toStdString();
    }
}

TEST_F(KvFirmwareSectionsTest, IncludeLinesAreWrittenOnce)
{
    // Seeding the header shows that lines already present count as duplicates, as does the second
    // a.h. The last item is written once per alias, as A.h and B.h.
    header = QStringLiteral("#include \"present.h\"\n");
    ASSERT_TRUE(writeIncludes({ include("present.h"), include("a.h"), include("a.h"), include(instName + ".h") },
                              context, header, source, QStringList { QStringLiteral("A"), QStringLiteral("B") })
                    .isSuccess());
    EXPECT_EQ(header, QStringLiteral("#include \"present.h\"\n#include \"a.h\"\n#include \"A.h\"\n#include \"B.h\"\n"));
    EXPECT_TRUE(source.isEmpty());
}

TEST_F(KvFirmwareSectionsTest, VariablesAndStructures)
{
    // The third text of a member is its condition, so "skip" must be missing from both
    // initializers.
    std::vector<KvPersonalityFwStructMember> members { { "x", "1", "true" }, { "skip", "0", "false" },
                                                       { "y", "`${VALUE}`", "true" } };
    // The three flags after the members select public, const and array. The public table is
    // declared extern in the header and uses [x] designators; the structure uses .x; "plain" has
    // no value and so no initializer; "seed" is wrapped in its guard G. Those that are not public
    // become static.
    KvFirmwareItems<KvPersonalityFwVariable> items {
        { KvPersonalityFwVariable("tbl", "uint8_t", "", members, "true", "false", "true", "", "false"), "true" },
        { KvPersonalityFwVariable("cfg", "cfg_t", "", members, "false", "true", "false", "", "false"), "true" },
        { KvPersonalityFwVariable("plain", "int", "", {}, "false", "false", "false", "", "false"), "true" },
        { KvPersonalityFwVariable("seed", "int", "`${VALUE}`", {}, "false", "false", "false", "G", "false"), "true" },
    };
    ASSERT_TRUE(writeVariables(items, context, header, source, {}).isSuccess());
    EXPECT_EQ(header, QStringLiteral("extern uint8_t tbl[];\n"));
    EXPECT_EQ(source, QStringLiteral("uint8_t tbl[] = \n{\n\t[x] = 1,\n\t[y] = 42,\n};\n"
                                     "static const cfg_t cfg = \n{\n\t.x = 1,\n\t.y = 42,\n};\n"
                                     "static int plain;\n"
                                     "#if G\n\tstatic int seed = 42;\n#endif //G\n"));
}

TEST_F(KvFirmwareSectionsTest, FunctionsAreDeclaredWhenPublic)
{
    // The evaluated name replaces %1 in the prototype, giving void start_A(void), and alias B
    // becomes a macro for that function. The helper has no name, so its prototype is used as it
    // stands and the header does not mention it.
    KvFirmwareItems<KvPersonalityFwFunction> items {
        { KvPersonalityFwFunction("start_" + instName, "void %1(void)", "\tgo();", "true", "", "true"), "true" },
        { KvPersonalityFwFunction("", "static void helper(void)", "\treturn;", "false", "", "true"), "true" },
    };
    ASSERT_TRUE(writeFunctions(items, context, header, source, QStringList { QStringLiteral("A"), QStringLiteral("B") }).isSuccess());
    EXPECT_EQ(header, QStringLiteral("void start_A(void);\n#define start_B start_A\n"));
    EXPECT_EQ(source, QStringLiteral("void start_A(void)\n{\n\tgo();\n}\nstatic void helper(void)\n{\n\treturn;\n}\n"));
}

TEST_F(KvFirmwareSectionsTest, InstructionsIndentOrGuard)
{
    // The existing text has no final line break, so the writer has to add one before the first
    // instruction.
    source = QStringLiteral("x");
    ASSERT_TRUE(writeInstructions({ instruction("a();"), instruction("b();", "G") }, context, header, source, {})
                    .isSuccess());
    EXPECT_EQ(source, QStringLiteral("x\n\ta();\n#if G\n\tb();\n#endif //G\n"));
}

TEST_F(KvFirmwareSectionsTest, FailuresStopTheWalkAndKeepEarlierItems)
{
    // An excluded item evaluates nothing else.
    EXPECT_TRUE(writeDefines({ define(failing, failing, true, false, "false", "false") }, context, header, source, {})
                    .isSuccess());
    EXPECT_TRUE(header.isEmpty());

    // The walk stops at the second item: OK is already in the header and stays, LATER is not
    // reached. The message must name the identifier that could not be resolved.
    const KvError failed = writeDefines(
        { define("OK", "1", true), define("BAD", failing, true), define("LATER", "1", true) }, context, header, source,
        {});
    EXPECT_TRUE(failed.isFailure());
    EXPECT_TRUE(failed.message().contains(QStringLiteral("NO_SUCH_NAME"))) << failed.message().toStdString();
    EXPECT_EQ(header, QStringLiteral("#define OK 1\n"));

    // A condition that cannot be evaluated is an error and must not pass as "false", which would
    // drop the item silently.
    EXPECT_TRUE(writeDefines({ define("X", "1", true, false, "true", failing) }, context, header, source, {})
                    .isFailure());
}

TEST_F(KvFirmwareSectionsTest, ToolsCollectEvaluatedArguments)
{
    std::vector<KvToolInvocation> tools;
    // The excluded tool leaves no entry, and the placeholder argument arrives evaluated, so "-n"
    // is followed by "A".
    ASSERT_TRUE(collectToolInvocations({ { KvPersonalityFwTool("prog", { "-n", instName }), "true" },
                                         { KvPersonalityFwTool("skipped", {}), "false" } },
                                       context, tools)
                    .isSuccess());
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0].first, "prog");
    EXPECT_EQ(tools[0].second, (std::vector<std::string> { "-n", "A" }));

    EXPECT_TRUE(
        collectToolInvocations({ { KvPersonalityFwTool("p", { failing }), "true" } }, context, tools).isFailure());
    // The failing tool is not added half-filled; the entry from the first call is still the only
    // one.
    EXPECT_EQ(tools.size(), 1u);
}

TEST_F(KvFirmwareSectionsTest, PreviewCombinesBothSides)
{
    const QString note =
        QStringLiteral("/* NOTE: This is a preview only. It combines elements of the .c and .h files. */\n\n");
    KvPersonalityFirmware none;
    // With no items the preview is still the note plus a line break, not an empty text.
    EXPECT_EQ(personalityPreview(none, {}, context, "kvcfg_x").value(), note + "\n");

    KvPersonalityFirmware onlyInstructions;
    // Instructions are shown inside an init function whose name is built from the last argument,
    // here init_kvcfg_x.
    onlyInstructions.instructions = { instruction("go();") };
    EXPECT_EQ(personalityPreview(onlyInstructions, {}, context, "kvcfg_x").value(),
              note + "\n\nvoid init_kvcfg_x(void)\n{\n\tgo();\n}\n");

    KvPersonalityFirmware broken;
    // A failing item makes the whole preview fail, so no partial text is returned.
    broken.defines = { define(failing, "1", true) };
    EXPECT_TRUE(personalityPreview(broken, {}, context, "kvcfg_x").isFailure());
}

TEST_F(KvFirmwareSectionsTest, SectionBreaks)
{
    QString text;
    // The second argument is where the current section starts, and the result is where the next
    // one starts. Empty text needs no break. "abc" grew from 0 to 3, so a line break is added and
    // the result is 4; asking again from 4 finds nothing new and leaves the text alone.
    EXPECT_EQ(appendSectionBreak(text, 0), 0);
    text = QStringLiteral("abc");
    EXPECT_EQ(appendSectionBreak(text, 0), 4);
    EXPECT_EQ(appendSectionBreak(text, 4), 4);
    EXPECT_EQ(text, QStringLiteral("abc\n"));
}

} // namespace
