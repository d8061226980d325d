/*
 * Builds in memory what tests of personality code would otherwise need a template file, an
 * evaluator and an open design for. The template comes from free functions that hand over
 * ownership through unique_ptr. The result table and the design are plain public containers: a
 * test fills them and passes the lookup function or the design interface to the code it tests.
 * Both read their container at the moment of the call, so later changes show up in later calls.
 */
#pragma once

#include "base/KvVersion.h"
#include "toolkit/personalities/IKvGlobalDesignContext.h"
#include "toolkit/devicedb/KvFitChipLocation.h"
#include "toolkit/expressions/KvParamEvaluationResultObj.h"
#include "toolkit/personalities/KvParamResultLookup.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamTemplateChoice.h"
#include "toolkit/personalities/KvParamTemplateMux.h"
#include "toolkit/personalities/KvParamTemplateString.h"
#include "toolkit/personalities/KvPersonality.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <QHash>

#include <memory>

namespace orvia::test {

namespace personalities = orvia::config_toolkit::personalities;

// Decodes its three texts as UTF-8 and fills the rest with fixed values, so parameters made here
// differ only in id, name and default.
inline std::unique_ptr<personalities::KvParamTemplate> stringTemplate(const char *id, const char *name,
                                                                      const char *defaultValue)
{
    return std::make_unique<personalities::KvParamTemplateString>(
        QString::fromUtf8(id), QString::fromUtf8(name), QStringLiteral("G"), QString(), QString::fromUtf8(defaultValue),
        QStringLiteral("true"), QStringLiteral("true"), QStringLiteral("false"));
}

// A small template of our own: a gain, a mode choice (whose values include one that equals a parameter id and
// one that is hidden), two connection parameters and a two-arm mux; it exposes the gain and a dangling member.
inline std::unique_ptr<personalities::KvPersonalityTemplateInfo> zedoLikeTemplate()
{
    // The list holds unique_ptrs and can't be copied, so it is filled entry by entry and moved
    // into the template at the end.
    personalities::KvPersonalityTemplateInfo::ParamTemplates params;
    params.push_back(stringTemplate("Gain", "Gain", "3"));
    params.push_back(std::make_unique<personalities::KvParamTemplateChoice>(
        QStringLiteral("mode"), QStringLiteral("Mode"), QStringLiteral("G"), QString(), QStringLiteral("FAST"),
        QStringLiteral("true"), QStringLiteral("true"), QStringLiteral("false"), false,
        std::vector<personalities::KvParamTemplateChoiceEntry> {
            { QStringLiteral("FAST"), QStringLiteral("Fast"), QStringLiteral("true") },
            { QStringLiteral("Gain"), QStringLiteral("Gain as mode"), QStringLiteral("true") },
            { QStringLiteral("INST_NAME"), QStringLiteral("Shadowed"), QStringLiteral("true") },
        }));
    // The default is the empty text, which is also the value of the second entry. H1 carries
    // "false" and the empty entry "true", so the one entry left to show has an empty value.
    params.push_back(std::make_unique<personalities::KvParamTemplateChoice>(
        QStringLiteral("hidden"), QStringLiteral("Hidden"), QStringLiteral("G"), QString(), QString(),
        QStringLiteral("true"), QStringLiteral("true"), QStringLiteral("false"), false,
        std::vector<personalities::KvParamTemplateChoiceEntry> {
            { QStringLiteral("H1"), QStringLiteral("H1"), QStringLiteral("false") },
            { QString(), QStringLiteral("Nothing"), QStringLiteral("true") },
        }));
    // One default can name several connections split by a semicolon: here zedo[0].tx and
    // zedo[0].rx. The next parameter, tx[1], starts with none.
    params.push_back(stringTemplate("tx[0]", "TX 0", "zedo[0].tx;zedo[0].rx"));
    params.push_back(stringTemplate("tx[1]", "TX 1", ""));
    params.push_back(std::make_unique<personalities::KvParamTemplateMux>(
        QStringLiteral("sense"), QStringLiteral("Sense"), QStringLiteral("G"), QStringList { QStringLiteral("a") },
        std::vector<personalities::KvParamMuxArmTemplate> {
            { QStringLiteral("Arm 0"), QString(), QString(), QStringLiteral("true"), QStringLiteral("false"),
              QStringLiteral("true") },
            { QStringLiteral("Arm 1"), QString(), QString(), QStringLiteral("true"), QStringLiteral("false"),
              QStringLiteral("true") },
        },
        QString(), QStringLiteral("false"), orvia::config_toolkit::validation::KvConstraintTemplateList()));
    // The exposed name "gain" leads to the id "Gain" added above, while "dangling" leads to
    // "NoSuchParam", an id that no parameter in the list has.
    return std::make_unique<personalities::KvPersonalityTemplateInfo>(
        QStringLiteral("zedolike"), QStringLiteral("Zedo-like"), QStringLiteral("Test/Zedo"),
        orvia::config_toolkit::KvVersion { 1, 0, -1, -1 }, QString(),
        std::unordered_map<QString, orvia::config_toolkit::KvVersion>(), personalities::KvPersonalityDependencies(),
        std::unordered_map<QString, QString> { { QStringLiteral("gain"), QStringLiteral("Gain") },
                                               { QStringLiteral("dangling"), QStringLiteral("NoSuchParam") } },
        std::move(params), std::vector<personalities::KvPersonalityDrc>(), personalities::KvPersonalityFirmware(),
        QFileInfo());
}

// Results set by hand, as the evaluator would store them.
struct KvResultTable
{
    // The returned function keeps a pointer to this table, so the table must outlive it and stay
    // at the same address. A parameter without an entry gives a default-constructed result, not an
    // error.
    personalities::KvParamResultLookup lookup()
    {
        return [this](const orvia::config_toolkit::parameters::KvParam *param) {
            return results.value(param);
        };
    }
    // Keyed by the parameter's address, not its id: two parameters with the same id stay apart,
    // and an entry is of use only while that very object lives.
    QHash<const orvia::config_toolkit::parameters::KvParam *, personalities::KvParamEvaluationResultObj> results;
};

// A design whose personalities are named by hand.
class FakeDesign : public orvia::config_toolkit::config_hw::IKvGlobalDesignContext
{
public:
    using Record = orvia::config_toolkit::config_hw::KvPersonalityRecord;

    // Ignores the pattern and returns a copy of the whole list, so a test has to put in only the
    // records it wants found.
    std::vector<Record> findPersonalities(const QString &) override { return records; }
    // Compares the whole name, case included, and returns the first match; with duplicate names
    // the later record can't be reached this way. An unknown name gives an error that quotes it.
    orvia::config_toolkit::KvResultOrError<Record> getPersonalityByName(const QString &name) override
    {
        for (const Record &record : records) {
            if (record.identifierName == name)
                return record;
        }
        return orvia::config_toolkit::KvError(QStringLiteral("No personality with the name '%1' was found.").arg(name));
    }
    orvia::config_toolkit::config_hw::eval::KvExprContextPersonalityGloballyExposedMembers *
    getGloballyExposedMembersContext() override
    {
        // This design exposes no members globally, so code given it has to cope with null here.
        return nullptr;
    }
    std::vector<std::shared_ptr<orvia::config_toolkit::validation::KvConstraintBase>>
    constraintsAt(const QString &, const QString &) override
    {
        return {};
    }
    // Leaves the records untouched: renaming a parameter has no effect on this design.
    void replaceParameterReferences(const QString &, const QString &) override {}

    // Filled directly by the test; its order decides which of two equal names is found.
    std::vector<Record> records;
};

} // namespace orvia::test
