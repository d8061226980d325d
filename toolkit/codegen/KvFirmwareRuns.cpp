/*
 * Assembles firmware text and tool calls from the section writers. The preview runs the writers
 * over one personality in the order includes, defines, variables, functions, instructions, and
 * sends the sides it does not show to a scratch string. The tool walk goes over whole records
 * instead and gathers their invocations in one list.
 */
#include "toolkit/codegen/KvFirmwareRuns.h"

#include <QCoreApplication>

namespace orvia::config_toolkit::config_hw::codegen {

using namespace personality_utils;

void appendInitFunction(QString &source, const QString &baseName, const QString &instructions)
{
    if (!instructions.isEmpty())
        source += QStringLiteral("\nvoid %1(void)\n{\n%2}\n").arg(initFunctionName(baseName), instructions);
}

int appendSectionBreak(QString &text, int mark)
{
    // With mark 100 and a text of 120 characters a break is added and 121 returned; if the next
    // section writes nothing, the size is still 121 and no second break follows.
    if (text.size() > mark)
        text += QLatin1Char('\n');
    return text.size();
}

KvResultOrError<QString> personalityPreview(const personalities::KvPersonalityFirmware &items,
                                            const QStringList &aliases, expressions::IKvExprContext &context,
                                            const QString &baseName)
{
    QString text = QCoreApplication::translate(
        "codegen", "/* NOTE: This is a preview only. It combines elements of the .c and .h files. */\n\n");
    QString scratch;
    KvError result = writeIncludes(items.includes, context, text, scratch, aliases);
    if (result.isFailure())
        return result;
    int mark = appendSectionBreak(text, 0);
    // The same text serves as header and source, so public and private defines appear together in
    // item order.
    result = writeDefines(items.defines, context, text, text, aliases);
    if (result.isFailure())
        return result;
    mark = appendSectionBreak(text, mark);
    result = writeVariables(items.variables, context, scratch, text, aliases);
    if (result.isFailure())
        return result;
    appendSectionBreak(text, mark);
    result = writeFunctions(items.functions, context, scratch, text, aliases);
    if (result.isFailure())
        return result;
    QString instructions;
    // Collected apart from the text, because the init function around them is left out when there
    // are none.
    result = writeInstructions(items.instructions, context, scratch, instructions, aliases);
    if (result.isFailure())
        return result;
    appendInitFunction(text, baseName, instructions);
    return text;
}

KvError collectFirmwareTools(const std::vector<KvFirmwareRecord> &records, std::vector<KvToolInvocation> &tools)
{
    for (const KvFirmwareRecord &record : records) {
        // The context is dereferenced unchecked, so each record needs one set before this call.
        const KvError result = collectToolInvocations(record.items.tools, *record.context, tools);
        if (result.isFailure())
            return result;
    }
    return KvError::success();
}

} // namespace orvia::config_toolkit::config_hw::codegen
