#pragma once

#include "toolkit/personalities/KvConditionalFirmware.h"
#include "toolkit/personalities/KvParamMuxArmTemplate.h"
#include "toolkit/personalities/KvParamTemplate.h"
#include "toolkit/personalities/KvParamTemplateChoiceEntry.h"
#include "toolkit/personalities/KvPersonalityDrc.h"
#include "toolkit/personalities/KvPersonalityFwDefine.h"
#include "toolkit/personalities/KvPersonalityFwFunction.h"
#include "toolkit/personalities/KvPersonalityFwInclude.h"
#include "toolkit/personalities/KvPersonalityFwInstruction.h"
#include "toolkit/personalities/KvPersonalityFwStructMember.h"
#include "toolkit/personalities/KvPersonalityFwTool.h"
#include "toolkit/personalities/KvPersonalityFwVariable.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace orvia::config_toolkit::personalities {

// Template items written once with a count are multiplied while the file is read: every copy replaces the
// placeholder ("$idx", or "##" for struct members) by its index, 0 to count - 1, in the texts that take it.

const QString &repeatIndexPlaceholder();
const QString &memberCountPlaceholder();

// Told of every text a copy below makes anew (a text holding the placeholder), with its size in bytes, before the
// next is made, so that a reader can bound what an expansion makes while it is made; it may throw to stop the copy.
using KvCopiedTextMeter = void (*)(qint64 bytes);

// Sets the calling thread's meter (null: none) for the copies made on it, and gives back the one it replaces.
KvCopiedTextMeter setCopiedTextMeter(KvCopiedTextMeter meter);

// Every occurrence of the placeholder replaced by the index in decimal.
QString substituteRepeatIndex(const QString &text, int index, const QString &placeholder);

using KvExposedMember = std::pair<QString, QString>;
using KvParamTemplateList = std::vector<std::unique_ptr<KvParamTemplate>>;

KvExposedMember repeatIndexCopy(const KvExposedMember &item, int index);
KvParamTemplateChoiceEntry repeatIndexCopy(const KvParamTemplateChoiceEntry &item, int index);
KvParamMuxArmTemplate repeatIndexCopy(const KvParamMuxArmTemplate &item, int index);
KvPersonalityDrc repeatIndexCopy(const KvPersonalityDrc &item, int index);
KvConditionalFirmware<KvPersonalityFwInclude> repeatIndexCopy(const KvConditionalFirmware<KvPersonalityFwInclude> &item,
                                                              int index);
KvConditionalFirmware<KvPersonalityFwInstruction>
repeatIndexCopy(const KvConditionalFirmware<KvPersonalityFwInstruction> &item, int index);
KvConditionalFirmware<KvPersonalityFwDefine> repeatIndexCopy(const KvConditionalFirmware<KvPersonalityFwDefine> &item,
                                                             int index);
KvConditionalFirmware<KvPersonalityFwFunction>
repeatIndexCopy(const KvConditionalFirmware<KvPersonalityFwFunction> &item, int index);
KvConditionalFirmware<KvPersonalityFwVariable>
repeatIndexCopy(const KvConditionalFirmware<KvPersonalityFwVariable> &item, int index);
KvConditionalFirmware<KvPersonalityFwTool> repeatIndexCopy(const KvConditionalFirmware<KvPersonalityFwTool> &item,
                                                           int index);
// The struct member's copy for its own count, with "##" replaced.
KvPersonalityFwStructMember repeatIndexCopy(const KvPersonalityFwStructMember &item, int index);
// A new template of the same kind with "$idx" replaced in every text it took from the file; null for a kind
// without copy rules.
std::unique_ptr<KvParamTemplate> repeatIndexCopy(const KvParamTemplate &item, int index);

// The copies for indices 0 to count - 1, or the item itself once when the count is 0 or less.
template<typename T> std::vector<T> expandRepeatCount(const T &item, int count)
{
    std::vector<T> items;
    if (count <= 0) {
        items.push_back(item);
        return items;
    }
    items.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index)
        items.push_back(repeatIndexCopy(item, index));
    return items;
}

// A Repeat group: all copies for index 0 in the group's order, then those for 1, and so on; the group's templates
// unchanged when the count is 0 or less.
KvParamTemplateList expandRepeatedParamTemplates(KvParamTemplateList templates, int count);

} // namespace orvia::config_toolkit::personalities
