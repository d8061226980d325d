#pragma once

#include "base/KvError.h"
#include "base/KvResultOrError.h"
#include "toolkit/codegen/KvFirmwareRecord.h"
#include "toolkit/codegen/KvFirmwareSections.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace orvia::config_toolkit::config_hw::codegen {

template<typename T>
using KvSectionWriter = KvError (*)(const personality_utils::KvFirmwareItems<T> &, expressions::IKvExprContext &,
                                    QString &, QString &, const QStringList &);

// Appends "\nvoid init_<base>(void)\n{\n<instructions>}\n" when there are instructions.
void appendInitFunction(QString &source, const QString &baseName, const QString &instructions);

// Appends a line break when the text grew past the mark; the text's length is the next section's mark.
int appendSectionBreak(QString &text, int mark);

// Runs one section writer over the items of its kind of every record, in record order, each in the record's
// context and with its aliases; the first failure ends the run.
template<typename T>
KvError writeFirmwareSection(const std::vector<KvFirmwareRecord> &records,
                             personality_utils::KvFirmwareItems<T> personalities::KvPersonalityFirmware::*kind,
                             KvSectionWriter<T> writer, QString &first, QString &second)
{
    for (const KvFirmwareRecord &record : records) {
        const KvError result = writer(record.items.*kind, *record.context, first, second, record.aliases);
        if (result.isFailure())
            return result;
    }
    return KvError::success();
}

// The code of one personality as one text for the code preview: the header side of the includes, both sides of
// the defines, the definitions of variables and functions, and the init function.
KvResultOrError<QString> personalityPreview(const personalities::KvPersonalityFirmware &items,
                                            const QStringList &aliases, expressions::IKvExprContext &context,
                                            const QString &baseName);

// Appends the evaluated tool invocations of every record in order; the first failure ends the walk.
KvError collectFirmwareTools(const std::vector<KvFirmwareRecord> &records, std::vector<KvToolInvocation> &tools);

} // namespace orvia::config_toolkit::config_hw::codegen
