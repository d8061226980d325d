/*
 * Stands in for the personality evaluator in tests: answers come from public tables the test
 * fills, and two counters record how often evaluation and context chains were requested. Contexts
 * are created on first request and shared with the test through the same map, so a changed text is
 * seen at the next lookup. Change notifications are passed on as signals without evaluating
 * anything. Two helpers build firmware templates and tool items to go with it.
 */
#pragma once

#include "base/KvVersion.h"
#include "toolkit/expressions/IKvExprContext.h"
#include "toolkit/expressions/KvExprTypeMgr.h"
#include "toolkit/personalities/IKvPersonalityEvaluator.h"
#include "toolkit/personalities/KvPersonalityFirmware.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QString>

#include <map>
#include <memory>

namespace orvia::test {

// Answers a few identifiers (INST_NAME among them) with texts the test may change, as a re-evaluated
// personality would; anything else is unknown and so fails to evaluate.
class KvIdentifierContext : public config_toolkit::expressions::IKvExprContext
{
public:
    std::optional<config_toolkit::expressions::KvExprItem>
    lookupIdentifier(const config_toolkit::expressions::KvExprTypeMgr &types, const QString &name) override
    {
        // Tested separately because value() would return an empty text for an unknown name, which
        // would then count as a valid answer.
        if (!values.contains(name))
            return std::nullopt;
        return config_toolkit::expressions::KvExprItem(types.stringType(), values.value(name));
    }
    std::optional<config_toolkit::expressions::KvExprItem>
    callFunction(const config_toolkit::expressions::KvExprTypeMgr &, const QString &,
                 const std::vector<config_toolkit::expressions::KvExprItem> &) override
    {
        // No function is known, so an expression that calls one gets no value.
        return std::nullopt;
    }

    // Replaces the earlier name, which is how a test imitates a renamed instance.
    void setInstance(const QString &name) { values.insert(QStringLiteral("INST_NAME"), name); }

    QHash<QString, QString> values;
};

// An evaluator of a few personalities: one context per personality, aliases by location text, and counts of
// what was asked of it.
class KvFakePersonalityEvaluator : public config_toolkit::personalities::IKvPersonalityEvaluator
{
public:
    using KvPersonality = config_toolkit::personalities::KvPersonality;
    using KvDesignNotice = config_toolkit::personalities::KvDesignNotice;

    QList<KvDesignNotice> notices() override { return {}; }
    QList<KvDesignNotice> evaluateAll() override
    {
        // Counted so that a test can tell whether, and how often, an evaluation was asked for.
        ++evaluations;
        return {};
    }
    KvPersonality *personalityById(const QString &) override { return nullptr; }
    // A location missing from the table gives an empty list and adds no entry.
    QStringList aliases(const QString &location) override { return aliasTable.value(location); }
    const Personalities &chainedPersonalities() override { return m_none; }
    config_toolkit::expressions::IKvExprContext *contextChain(const KvPersonality *personality, bool local) override
    {
        // Code under test is expected to ask for the full chain; a local one fails the test but is
        // still answered.
        EXPECT_FALSE(local);
        ++chains;
        // The first request creates an empty context. Map nodes do not move, so the returned
        // pointer stays valid while other personalities are added.
        return &contexts[personality];
    }
    void markDirty() override { emit markedDirty(); }
    void notifyPersonalityChanged(const KvPersonality *personality, bool) override
    {
        // The flag is dropped, so listeners learn only which personality changed.
        emit personalityChanged(personality);
    }
    void clearCaches() override {}
    void invalidatePersonality(const KvPersonality *) override {}

    std::map<const KvPersonality *, KvIdentifierContext> contexts;
    QHash<QString, QStringList> aliasTable;
    int evaluations = 0;
    int chains = 0;

private:
    // A member because chainedPersonalities returns a reference, which must outlive the call.
    Personalities m_none;
};

// A template of nothing but the given firmware.
inline std::unique_ptr<config_toolkit::personalities::KvPersonalityTemplateInfo>
firmwareTemplate(const config_toolkit::personalities::KvPersonalityFirmware &firmware)
{
    using namespace config_toolkit::personalities;
    // Apart from the firmware the arguments are fixed or empty, so templates made here differ in
    // nothing else.
    return std::make_unique<KvPersonalityTemplateInfo>(
        QStringLiteral("fw"), QStringLiteral("Firmware"), QStringLiteral("Test/Fw"),
        config_toolkit::KvVersion { 1, 0, -1, -1 }, QString(),
        std::unordered_map<QString, config_toolkit::KvVersion>(), KvPersonalityDependencies(),
        std::unordered_map<QString, QString>(), KvPersonalityTemplateInfo::ParamTemplates(),
        std::vector<KvPersonalityDrc>(), firmware, QFileInfo());
}

inline config_toolkit::personalities::KvConditionalFirmware<config_toolkit::personalities::KvPersonalityFwTool>
toolItem(const QString &program, std::vector<QString> arguments)
{
    // The condition "true" means the tool is included whenever the items are collected.
    return { config_toolkit::personalities::KvPersonalityFwTool(program, std::move(arguments)),
             QStringLiteral("true") };
}

} // namespace orvia::test
