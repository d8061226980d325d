// Evaluation asks the contexts by interned name and with argument values; every context must answer exactly
// as it does by text and with items: the same presence, kind, type and text, and the same thrown message.
#include "KvExprContextTestSupport.h"
#include "KvPersonalityFixture.h"
#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/devicedb/KvHwIpBlocks.h"
#include "toolkit/expressions/KvExprArguments.h"
#include "toolkit/expressions/KvExprContextChain.h"
#include "toolkit/expressions/KvExprName.h"
#include "toolkit/expressions/KvExprValue.h"
#include "toolkit/personalities/KvExprContextExternalTool.h"
#include "toolkit/personalities/KvExprContextFitter.h"
#include "toolkit/personalities/KvExprContextIpBlock.h"
#include "toolkit/personalities/KvExprContextMpnCharacteristics.h"
#include "toolkit/personalities/KvExprContextPersonality.h"
#include "toolkit/personalities/KvExprContextPersonalityExposedMembers.h"
#include "toolkit/personalities/KvExprContextPersonalityGloballyExposedMembers.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>

using namespace orvia::test;
using orvia::config_toolkit::KvBackendEnvironment;
using orvia::config_toolkit::KvError;
using orvia::config_toolkit::config_hw::eval::KvExprContextExternalTool;
using orvia::config_toolkit::config_hw::eval::KvExprContextFitter;
using orvia::config_toolkit::config_hw::eval::KvExprContextIpBlock;
using orvia::config_toolkit::config_hw::eval::KvExprContextMpnCharacteristics;
using orvia::config_toolkit::config_hw::eval::KvExprContextPersonality;
using orvia::config_toolkit::config_hw::eval::KvExprContextPersonalityExposedMembers;
using orvia::config_toolkit::config_hw::eval::KvExprContextPersonalityGloballyExposedMembers;
using orvia::config_toolkit::expressions::KvExprArguments;
using orvia::config_toolkit::expressions::KvExprContextChain;
using orvia::config_toolkit::expressions::KvExprName;
using orvia::config_toolkit::expressions::KvExprType;
using orvia::config_toolkit::expressions::KvExprValue;
using orvia::config_toolkit::fitter::fitlib::KvFitChipLocation;
using orvia::config_toolkit::korpa_arch::KvHwIpParameter;
using orvia::config_toolkit::personalities::KvParamEvaluationResultObj;
using orvia::config_toolkit::personalities::KvPersonality;

namespace {

// What a context gave for one question: nothing, an item, or a thrown message.
struct Answer
{
    // False both when the context had no answer and when it threw; a thrown message tells the two
    // apart.
    bool present = false;
    // Compared by address. That works because both ways of asking pass the same type manager from
    // exprTypes(), and it stays null when there is no item.
    const KvExprType *type = nullptr;
    QString item;
    QString thrown;

    bool operator==(const Answer &other) const
    {
        return present == other.present && type == other.type && item == other.item && thrown == other.thrown;
    }
};

// Used by gtest to print a mismatch. The type is not printed, so two answers that differ only in
// type show the same text.
std::ostream &operator<<(std::ostream &stream, const Answer &answer)
{
    if (!answer.thrown.isEmpty())
        return stream << "throws " << answer.thrown.toStdString();
    return stream << (answer.present ? answer.item.toStdString() : std::string("absent"));
}

// Runs one question and turns its outcome into a comparable Answer. An exception becomes data
// rather than ending the test, so a call that throws by value can be compared with the same call
// by items, message included.
Answer answerOf(const std::function<std::optional<KvExprItem>()> &ask)
{
    Answer answer;
    try {
        if (const auto item = ask()) {
            answer.present = true;
            answer.type = item->type();
            answer.item = describeItem(*item);
        }
    } catch (const std::exception &exception) {
        answer.thrown = QString::fromUtf8(exception.what());
    }
    return answer;
}

Answer lookedUpByText(IKvExprContext &context, const QString &name)
{
    return answerOf([&] { return context.lookupIdentifier(exprTypes(), name); });
}

// Converts the value back into an item so that both ways end in the same form. The lambda's return
// type is spelled out because its branches return an item and nullopt, from which no common type
// can be deduced.
Answer lookedUpByValue(IKvExprContext &context, const QString &name)
{
    return answerOf([&]() -> std::optional<KvExprItem> {
        if (auto value = context.lookupValue(exprTypes(), KvExprName(name)))
            return std::move(*value).takeItem();
        return std::nullopt;
    });
}

Answer calledWithItems(IKvExprContext &context, const QString &name, const std::vector<KvExprItem> &arguments)
{
    return answerOf([&] { return context.callFunction(exprTypes(), name, arguments); });
}

// Makes the same call as calledWithItems, with each argument converted first. The conversion
// happens outside answerOf, so a throw from it would not be recorded as the context's answer.
Answer calledWithValues(IKvExprContext &context, const QString &name, const std::vector<KvExprItem> &arguments)
{
    std::vector<KvExprValue> values;
    for (const KvExprItem &argument : arguments)
        values.push_back(KvExprValue::fromItem(argument));
    // Built from a pointer and a count over the vector, which therefore has to stay alive and
    // unchanged until the call is done.
    const KvExprArguments passed(values.data(), values.size());
    return answerOf([&]() -> std::optional<KvExprItem> {
        if (auto value = context.callFunctionValue(exprTypes(), KvExprName(name), passed))
            return std::move(*value).takeItem();
        return std::nullopt;
    });
}

// The values are integers, while the personality's own "Gain" answers as a STRING, so the kind
// alone shows which context answered.
KvHwIpParameter ipInstance()
{
    KvHwIpParameter instance;
    instance.type = QStringLiteral("zedo");
    instance.version = 3;
    instance.parameters.insert(QStringLiteral("CHANNELS"), 4);
    instance.parameters.insert(QStringLiteral("Gain"), -2); // answers before the personality's parameter
    return instance;
}

// Every context of a personality's chain over one Zedo-like personality, one of its parameters failed and one
// not evaluated yet, with its members exposed on its device.
struct Contexts
{
    // The body runs when all contexts already exist. It can still set up results and values
    // because they are looked up at the time of a question.
    Contexts()
        : personality(templateInfo.get(), KvFitChipLocation::fromString(QStringLiteral("zedo[2].sense[5]")))
    {
        for (auto *param : personality.params())
            results.results.insert(param, KvParamEvaluationResultObj(KvError::success()));
        // This failed entry and the missing one for "hidden" must lead to the same error by value
        // as by text.
        results.results[personality.param(QStringLiteral("tx[1]"))]
            = KvParamEvaluationResultObj(KvError(QStringLiteral("bad range")));
        results.results.remove(personality.param(QStringLiteral("hidden")));
        // Replaces the template's value, so that "STRING 12" at the end of the calls test can only
        // come from the stored value.
        personality.param(QStringLiteral("Gain"))->storeValue(QStringLiteral("12"));
        // Registers the personality under its location id together with the members its template
        // exposes. Without this the exposed member calls in the table would have nothing to find.
        members.addMembers(personality.locationId(), &personality, templateInfo->exposedMembers(), results.lookup());
        global.addDeviceContext(&members);
    }

    // The pointers refer to members of this object and are valid only while it lives. A context
    // added to the struct must be listed here too, or neither table will cover it.
    std::vector<std::pair<const char *, IKvExprContext *>> all()
    {
        return { { "ip block", &ipBlock },     { "personality", &own },   { "external tool", &tool },
                 { "fitter", &fitter },        { "device", &device },     { "members", &members },
                 { "global members", &global }, { "chain", &chain } };
    }

    // Comes first because the personality is constructed from its raw pointer; the contexts
    // further down in turn take addresses of the members above them.
    std::unique_ptr<orvia::config_toolkit::personalities::KvPersonalityTemplateInfo> templateInfo = zedoLikeTemplate();
    KvPersonality personality;
    KvResultTable results;
    KvHwIpParameter instance = ipInstance();
    KvExprContextIpBlock ipBlock { &instance };
    KvExprContextPersonality own { personality.location(), &personality, [] { return QStringLiteral("MyZedo"); },
                                   results.lookup() };
    KvBackendEnvironment environment;
    KvExprContextExternalTool tool { QFileInfo(QStringLiteral("/work/designs/board.kvdesign")),
                                     QDir(QStringLiteral("/work/templates")), &environment };
    KvExprContextFitter fitter;
    // Made without a device, so its answers are compared for that state only.
    KvExprContextMpnCharacteristics device { nullptr };
    KvExprContextPersonalityExposedMembers members {
        QStringLiteral("dev0"), QSet<QString> { QStringLiteral("zedo[2]") },
        [this] { return std::vector<const KvPersonality *> { &personality }; }
    };
    FakeDesign design;
    KvExprContextPersonalityGloballyExposedMembers global { &design };
    // The order decides who answers a name that several contexts know. The IP block stands before
    // the personality, so "Gain" gives INT64 -2 here, not the personality's choice value.
    KvExprContextChain chain { &global, &ipBlock, &own, &tool, &fitter, &device, &members };
};

} // namespace

TEST(KvExprContextValue, IdentifiersByValueAnswerAsByText)
{
    Contexts contexts;
    // Besides known names the list has a function name used as an identifier, an unknown name and
    // the empty name, since a missing answer must match as well.
    const char *names[] = {
        "INST_NAME", // also a choice value: the instance name wins
        "Gain",      // a block parameter, a choice value and a parameter: each context's own order decides
        "FAST",  "H1", "mode",
        "tx[0]",     // a parameter whose text is a list of signals
        "tx[1]",     // a failed parameter
        "hidden",    // a parameter not evaluated yet
        "CHANNELS", "PI", "getInstNumber", "nope", "",
    };
    // Asks each context alone and then the chain, so a mismatch is traced to the context that
    // caused it and not just to the chain.
    for (auto [contextName, context] : contexts.all()) {
        for (const char *name : names) {
            SCOPED_TRACE(std::string(contextName) + ": " + name);
            const QString text = QString::fromUtf8(name);
            EXPECT_EQ(lookedUpByValue(*context, text), lookedUpByText(*context, text));
        }
    }
    // The table compares like with like only if the contexts answer at all.
    EXPECT_EQ(lookedUpByValue(contexts.chain, QStringLiteral("Gain")).item, QStringLiteral("INT64 -2"));
    EXPECT_EQ(lookedUpByValue(contexts.own, QStringLiteral("INST_NAME")).item, QStringLiteral("STRING MyZedo"));
    // The chain itself reports absence when none of its contexts knows the name.
    EXPECT_FALSE(lookedUpByValue(contexts.chain, QStringLiteral("nope")).present);
}

TEST(KvExprContextValue, CallsWithValuesAnswerAsWithItems)
{
    Contexts contexts;
    const auto &types = exprTypes();
    const auto text = [&](const char *value) { return KvExprItem(types.stringType(), QString::fromUtf8(value)); };
    const auto integer = [&](qlonglong value) { return KvExprItem(types.int64Type(), value); };
    // Stands for an inner expression that already failed and is now passed on as an argument.
    const KvExprItem error(types.errorType(), QStringLiteral("earlier failure"));
    // Each row runs on all contexts, also on those that don't know the function; there both ways
    // must report the same absence. Many rows are wrong on purpose in count, kind or name, because
    // thrown messages have to match too.
    const struct { const char *name; std::vector<KvExprItem> arguments; } cases[] = {
        {"getInstNumber", {text("sense")}},
        {"getInstNumber", {text("port")}},               // an unknown segment
        {"getInstNumber", {integer(5)}},                 // a number read as the text "5"
        {"getInstNumber", {text("2")}},                  // a text that reads as a number stays a text
        {"getInstNumber", {error}},                      // a failed argument throws its message
        {"getInstNumber", {}},                           // too few arguments throw
        {"getInstNumber", {text("sense"), text("zedo")}}, // too many arguments throw
        {"getParamValue", {text("Gain")}},
        {"getParamValue", {text("tx[1]")}},
        {"getParamValue", {text("hidden")}},
        {"getParamValue", {text("nope")}},
        {"getParamValue", {KvExprItem(types.boolType(), true)}},
        {"getDisplayName", {text("mode")}},
        {"getBlockType", {integer(1)}},
        {"getBlockType", {text("x")}},
        {"getMuxArmSignal", {text("sense"), integer(2)}},
        {"getBlockFromSignal", {text("tx[0]")}},
        {"hasConnection", {text("tx"), integer(0)}},
        {"hasVisibleOption", {text("Gain")}},
        {"getVersion", {}},
        {"getVersion", {integer(1)}},
        {"lookupExpression", {text("CHANNELS")}},
        {"lookupExpression", {text("nope"), integer(7)}},
        {"kv_design_path", {}},
        {"kv_design_file", {integer(1)}},
        {"getInstFromLocation", {text("zedo[2].sense[5]"), text("sense")}},
        {"getInstFromLocation", {text("zedo[2]")}},
        {"getDeviceAttr", {text("CPU_MAX_MHZ")}},
        {"getDeviceAttr", {text("NOPE")}},
        {"isBlockUsed", {text("zedo[2].sense[5]")}},
        {"hasBlock", {text("zedo[2]")}},
        {"hasExposedMember", {text("zedo[2].sense[5]"), text("gain")}},
        {"getExposedMember", {text("zedo[2].sense[5]"), text("gain")}},
        {"getExposedMember", {text("zedo[2].sense[5]"), text("dangling")}},
        {"getDefineNameFromSignal", {text("zedo[2].sense[5].tx")}},
        {"getExposedMemberFromIdentifierName", {text("MyZedo"), text("gain")}},
        {"sqrt", {integer(4)}}, // a function none of these contexts knows
        {"nope", {text("sense")}},
    };
    for (auto [contextName, context] : contexts.all()) {
        for (const auto &c : cases) {
            // The trace holds the argument count but not the values, so rows such as the two
            // getInstNumber calls with one text share the same trace.
            SCOPED_TRACE(std::string(contextName) + ": " + c.name + " with "
                         + std::to_string(c.arguments.size()) + " arguments");
            const QString name = QString::fromUtf8(c.name);
            // States no expected result, only that the two ways agree. A new row therefore needs
            // nothing but a name and its arguments.
            EXPECT_EQ(calledWithValues(*context, name, c.arguments), calledWithItems(*context, name, c.arguments));
        }
    }
    // Fixed answers show that the calls really reach a context: two absent answers would also
    // compare as equal. The 5 comes from the location zedo[2].sense[5].
    EXPECT_EQ(calledWithValues(contexts.chain, QStringLiteral("getInstNumber"), { text("sense") }).item,
              QStringLiteral("INT64 5"));
    EXPECT_EQ(calledWithValues(contexts.chain, QStringLiteral("getParamValue"), { text("Gain") }).item,
              QStringLiteral("STRING 12"));
    // An unknown function passes through the whole chain and comes out absent, without a throw or
    // an ERROR item.
    EXPECT_FALSE(calledWithValues(contexts.chain, QStringLiteral("sqrt"), { integer(4) }).present);
}
