/*
 * Walks the firmware descriptions of a set of templates on a second thread and hands their
 * expression texts to the shared evaluator for parsing ahead of use. The constructor starts the
 * walk; each template's item lists are visited in turn, and an overload for the item's type picks
 * the texts to prepare. The destructor joins the thread, so the object's lifetime bounds the work.
 */
#include "toolkit/codegen/KvFirmwareExpressionWarmUp.h"

#include "base/KvSpareThread.h"
#include "toolkit/expressions/KvExprEval.h"
#include "toolkit/personalities/KvPersonalityTemplateInfo.h"

#include <initializer_list>

namespace orvia::config_toolkit::config_hw::codegen {

namespace {

using expressions::KvExprEval;
using personalities::KvConditionalFirmware;
using personalities::KvPersonalityFirmware;
using personalities::KvPersonalityFwDefine;
using personalities::KvPersonalityFwFunction;
using personalities::KvPersonalityFwInclude;
using personalities::KvPersonalityFwInstruction;
using personalities::KvPersonalityFwStructMember;
using personalities::KvPersonalityFwTool;
using personalities::KvPersonalityFwVariable;
using personalities::KvPersonalityTemplateInfo;

// Takes pointers so that listing an item's fields copies no strings; they point into the item,
// which outlives the call.
void prepareFirmwareTexts(std::initializer_list<const QString *> texts)
{
    for (const QString *text : texts)
        KvExprEval::prepare(*text);
}

void prepareFirmwareItem(const KvPersonalityFwInclude &item)
{
    prepareFirmwareTexts({ &item.guard, &item.replicateForAliases, &item.value });
}

void prepareFirmwareItem(const KvPersonalityFwDefine &item)
{
    prepareFirmwareTexts(
        { &item.guard, &item.replicateForAliases, &item.name, &item.value, &item.isPublic, &item.preventOverride });
}

void prepareFirmwareItem(const KvPersonalityFwVariable &item)
{
    prepareFirmwareTexts({ &item.guard, &item.replicateForAliases, &item.name, &item.type, &item.value, &item.isArray,
                           &item.isConst, &item.isPublic });
    for (const KvPersonalityFwStructMember &member : item.members)
        prepareFirmwareTexts({ &member.name, &member.value, &member.include });
}

void prepareFirmwareItem(const KvPersonalityFwFunction &item)
{
    prepareFirmwareTexts(
        { &item.guard, &item.replicateForAliases, &item.name, &item.signature, &item.body, &item.isPublic });
}

void prepareFirmwareItem(const KvPersonalityFwInstruction &item)
{
    prepareFirmwareTexts({ &item.guard, &item.replicateForAliases, &item.value });
}

void prepareFirmwareItem(const KvPersonalityFwTool &item)
{
    KvExprEval::prepare(item.value);
    for (const QString &argument : item.args)
        KvExprEval::prepare(argument);
}

// The include condition belongs to the wrapper and not to the item, so it is prepared here for all
// kinds. The overload is chosen by T, so a new kind of item needs its own prepareFirmwareItem.
template<typename T> void prepareFirmwareItems(const std::vector<KvConditionalFirmware<T>> &items)
{
    for (const KvConditionalFirmware<T> &conditional : items) {
        KvExprEval::prepare(conditional.include);
        prepareFirmwareItem(conditional.item);
    }
}

void prepareTemplateFirmware(const KvPersonalityFirmware &firmware)
{
    prepareFirmwareItems(firmware.includes);
    prepareFirmwareItems(firmware.defines);
    prepareFirmwareItems(firmware.variables);
    prepareFirmwareItems(firmware.functions);
    prepareFirmwareItems(firmware.instructions);
    prepareFirmwareItems(firmware.tools);
}

} // namespace

KvFirmwareExpressionWarmUp::KvFirmwareExpressionWarmUp(std::vector<const KvPersonalityTemplateInfo *> templates)
    : m_thread(KvSpareThread::start([templates = std::move(templates)] {
        // The thread owns the moved vector but not the templates it points to, and each pointer is
        // dereferenced, so none may be null.
        for (const KvPersonalityTemplateInfo *templateInfo : templates)
            prepareTemplateFirmware(templateInfo->firmware());
    }))
{
}

KvFirmwareExpressionWarmUp::~KvFirmwareExpressionWarmUp()
{
    // Joining a thread that is not joinable throws, while destroying one that still is ends the
    // program.
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace orvia::config_toolkit::config_hw::codegen
