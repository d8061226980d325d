/*
 * Makes the numbered copies of template items that are written once with a count. The
 * repeatIndexCopy overloads build a new item field by field and pass its texts through a
 * Substitute, which holds the index as decimal text and hands each text to one shared replace
 * function. That function also reports newly made texts to the calling thread's meter. Parameter
 * templates are polymorphic, so their overload picks a copy routine by kind, and
 * expandRepeatedParamTemplates runs it over a whole group once per index. A caller that wants the
 * sizes must set the meter on the same thread before expanding.
 */
#include "toolkit/personalities/KvRepeatExpansion.h"

#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamConstraintTemplateChoice.h"
#include "toolkit/personalities/KvParamConstraintTemplateFixed.h"
#include "toolkit/personalities/KvParamConstraintTemplateRange.h"
#include "toolkit/personalities/KvParamKind.h"
#include "toolkit/personalities/KvParamTemplateBlock.h"
#include "toolkit/personalities/KvParamTemplateBool.h"
#include "toolkit/personalities/KvParamTemplateChoice.h"
#include "toolkit/personalities/KvParamTemplateCustom.h"
#include "toolkit/personalities/KvParamTemplateDoc.h"
#include "toolkit/personalities/KvParamTemplateMux.h"
#include "toolkit/personalities/KvParamTemplateRange.h"
#include "toolkit/personalities/KvParamTemplateSignal.h"
#include "toolkit/personalities/KvParamTemplateString.h"

#include <QStringList>

#include <utility>

namespace orvia::config_toolkit::personalities {

namespace {

using parameters::KvParamKind;
using validation::KvConstraintTemplate;
using validation::KvConstraintTemplateList;
using validation::KvParamConstraintTemplate;

// One meter per thread, null until that thread sets it, so readers on different threads count
// their own copies without locking.
thread_local KvCopiedTextMeter copiedTextMeter = nullptr;

// A text without the placeholder is shared with the item copied; only one holding it makes new bytes.
QString replaced(const QString &text, const QString &placeholder, const QString &indexText)
{
    // Returning the same QString shares its data through Qt's implicit sharing, so texts without
    // the placeholder cost no new bytes and are not reported to the meter.
    if (!text.contains(placeholder))
        return text;
    // The replace runs on a copy because the source item is used again for the next index. With
    // index 12, "ch$idx" becomes "ch12", reported below as 4 characters of 2 bytes, that is 8
    // bytes.
    QString copy = QString(text).replace(placeholder, indexText);
    if (copiedTextMeter)
        copiedTextMeter(qint64(copy.size()) * qint64(sizeof(QChar)));
    return copy;
}

// Replaces "$idx" by one index, written once; the copy makers below apply it to the texts that take the index.
class Substitute
{
public:
    // The placeholder is kept by reference, so it must outlive this object. The two placeholder
    // functions return static strings, which meet that; a temporary passed here would not. The
    // index is expected to be 0 or more, as the cast to unsigned would turn -1 into a large
    // number.
    explicit Substitute(int index, const QString &placeholder = repeatIndexPlaceholder())
        : m_indexText(QString::number(static_cast<unsigned>(index)))
        , m_placeholder(placeholder)
    {
    }
    QString operator()(const QString &text) const { return replaced(text, m_placeholder, m_indexText); }
    // Lists keep their length and order; each text is replaced on its own and reported to the
    // meter separately.
    QStringList operator()(const QStringList &texts) const
    {
        QStringList copies;
        copies.reserve(texts.size());
        for (const QString &text : texts)
            copies << (*this)(text);
        return copies;
    }

private:
    QString m_indexText;
    const QString &m_placeholder;
};

// Finds the concrete class by dynamic_cast, as each one has its own value texts beside the shared
// parameter id, severity, reason and validity. The severity is carried over as it is. A class not
// tested for here gives null, which copyConstraints leaves out.
std::unique_ptr<KvParamConstraintTemplate> copyParamConstraint(const KvParamConstraintTemplate &item,
                                                               const Substitute &s)
{
    if (const auto *fixed = dynamic_cast<const validation::KvParamConstraintTemplateFixed *>(&item))
        return std::make_unique<validation::KvParamConstraintTemplateFixed>(
            s(item.paramId()), item.severity(), s(item.reason()), s(item.valid()), s(fixed->value()));
    if (const auto *range = dynamic_cast<const validation::KvParamConstraintTemplateRange *>(&item))
        return std::make_unique<validation::KvParamConstraintTemplateRange>(
            s(item.paramId()), item.severity(), s(item.reason()), s(item.valid()), s(range->minimum()),
            s(range->maximum()), s(range->preferred()));
    if (const auto *choice = dynamic_cast<const validation::KvParamConstraintTemplateChoice *>(&item))
        return std::make_unique<validation::KvParamConstraintTemplateChoice>(
            s(item.paramId()), item.severity(), s(item.reason()), s(item.valid()), s(choice->options()));
    return nullptr;
}

// Builds new constraint objects, since the lists own their elements and each index needs its own
// set. Neither list may hold a null entry, because both levels are dereferenced directly.
KvConstraintTemplateList copyConstraints(const KvConstraintTemplateList &constraints, const Substitute &s)
{
    KvConstraintTemplateList copies;
    for (const auto &constraint : constraints) {
        KvConstraintTemplate::ParamTemplates params;
        for (const auto &param : constraint->paramTemplates()) {
            if (auto copy = copyParamConstraint(*param, s))
                params.push_back(std::move(copy));
        }
        copies.push_back(std::make_unique<KvConstraintTemplate>(constraint->action(), constraint->targetLocation(),
                                                                constraint->valid(), std::move(params)));
    }
    return copies;
}

// Copies the records nested in a template, such as choice entries or mux arms. It takes the index
// and not the Substitute because the repeatIndexCopy overload chosen for the record type makes its
// own.
template<typename Record> std::vector<Record> copyAll(const std::vector<Record> &records, int index)
{
    std::vector<Record> copies;
    copies.reserve(records.size());
    for (const auto &record : records)
        copies.push_back(repeatIndexCopy(record, index));
    return copies;
}

// Needs both forms of the index: the Substitute for the template's own texts and the plain number
// for its entries. The multi-select setting is passed on unchanged.
std::unique_ptr<KvParamTemplate> copyChoice(const KvParamTemplateChoice &t, int index, const Substitute &s)
{
    return std::make_unique<KvParamTemplateChoice>(s(t.id()), s(t.name()), s(t.group()), s(t.description()),
                                                   s(t.defaultValue()), s(t.visible()), s(t.editable()),
                                                   s(t.inSummary()), t.multiSelect(), copyAll(t.entries(), index));
}

// Signals are built without a default value or an editable text, unlike the plain kinds, and take
// their constraints as a deep copy. The multi-select and dependency settings hold no placeholder
// and pass through unchanged.
std::unique_ptr<KvParamTemplate> copySignal(const KvParamTemplateSignal &t, const Substitute &s)
{
    return std::make_unique<KvParamTemplateSignal>(s(t.id()), s(t.name()), s(t.group()), s(t.description()),
                                                   s(t.visible()), s(t.inSummary()), t.multiSelect(), s(t.canBeEmpty()),
                                                   s(t.allowedIp()), s(t.requirePreferred()), t.isDependency(),
                                                   copyConstraints(t.constraints(), s));
}

std::unique_ptr<KvParamTemplate> copyBlock(const KvParamTemplateBlock &t, const Substitute &s)
{
    return std::make_unique<KvParamTemplateBlock>(s(t.id()), s(t.name()), s(t.group()), s(t.description()),
                                                  s(t.visible()), s(t.inSummary()), s(t.blockType()), s(t.canBeEmpty()),
                                                  copyConstraints(t.constraints(), s));
}

// A repeated mux is copied whole, so that a Repeat group holding one gives one mux per index.
std::unique_ptr<KvParamTemplate> copyMux(const KvParamTemplateMux &t, int index, const Substitute &s)
{
    return std::make_unique<KvParamTemplateMux>(s(t.id()), s(t.name()), s(t.group()), s(t.commonPorts()),
                                                copyAll(t.arms(), index), s(t.allowedIp()), s(t.requirePreferred()),
                                                copyConstraints(t.constraints(), s));
}

// Serves the kinds whose constructor takes just these eight texts, all readable through the base
// class, so no cast is needed. A kind with further fields must have its own case in the switch
// below, or those fields would be lost in the copy.
template<typename Template> std::unique_ptr<KvParamTemplate> copyPlain(const KvParamTemplate &t, const Substitute &s)
{
    return std::make_unique<Template>(s(t.id()), s(t.name()), s(t.group()), s(t.description()), s(t.defaultValue()),
                                      s(t.visible()), s(t.editable()), s(t.inSummary()));
}

} // namespace

// Returning the previous meter lets a caller put it back when its own expansion ends, so that
// nested uses on one thread do not disturb each other.
KvCopiedTextMeter setCopiedTextMeter(KvCopiedTextMeter meter)
{
    return std::exchange(copiedTextMeter, meter);
}

// The static string is built once and lives until the program ends, which lets Substitute hold a
// reference to it.
const QString &repeatIndexPlaceholder()
{
    static const QString placeholder = QStringLiteral("$idx");
    return placeholder;
}

// Differs from the repeat placeholder so that a struct member can carry its own count inside a
// variable that is repeated too: neither replacement touches the other's mark.
const QString &memberCountPlaceholder()
{
    static const QString placeholder = QStringLiteral("##");
    return placeholder;
}

// Goes through the same replace function as the item copies, so a text changed here is also
// reported to the thread's meter.
QString substituteRepeatIndex(const QString &text, int index, const QString &placeholder)
{
    return replaced(text, placeholder, QString::number(static_cast<unsigned>(index)));
}

KvExposedMember repeatIndexCopy(const KvExposedMember &item, int index)
{
    const Substitute s(index);
    return { s(item.first), s(item.second) };
}

KvParamTemplateChoiceEntry repeatIndexCopy(const KvParamTemplateChoiceEntry &item, int index)
{
    const Substitute s(index);
    return { s(item.value), s(item.name), s(item.visible) };
}

KvParamMuxArmTemplate repeatIndexCopy(const KvParamMuxArmTemplate &item, int index)
{
    const Substitute s(index);
    return { s(item.name), s(item.description), s(item.group), s(item.visible), s(item.inSummary), s(item.canBeEmpty) };
}

// The severity and each fix-it's action are carried over as they are; the other texts take the
// index. The fix-its keep their order.
KvPersonalityDrc repeatIndexCopy(const KvPersonalityDrc &item, int index)
{
    const Substitute s(index);
    KvPersonalityDrc copy;
    copy.severity = item.severity;
    copy.condition = s(item.condition);
    copy.text = s(item.text);
    copy.paramId = s(item.paramId);
    copy.location = s(item.location);
    for (const auto &fixIt : item.fixIts)
        copy.fixIts.emplace_back(fixIt.action, s(fixIt.target), s(fixIt.value), s(fixIt.valid));
    return copy;
}

// Substitutes both the firmware item's value and the include text stored beside it, so the two
// always carry the same index. The guard and the alias setting do not depend on the index.
KvConditionalFirmware<KvPersonalityFwInclude> repeatIndexCopy(const KvConditionalFirmware<KvPersonalityFwInclude> &item,
                                                              int index)
{
    const Substitute s(index);
    const auto &i = item.item;
    return { KvPersonalityFwInclude(s(i.value), i.guard, i.replicateForAliases), s(item.include) };
}

KvConditionalFirmware<KvPersonalityFwInstruction>
repeatIndexCopy(const KvConditionalFirmware<KvPersonalityFwInstruction> &item, int index)
{
    const Substitute s(index);
    const auto &i = item.item;
    return { KvPersonalityFwInstruction(s(i.value), i.guard, i.replicateForAliases), s(item.include) };
}

// The public and prevent-override fields are texts here, not flags, so they may hold the
// placeholder and differ from one copy to the next.
KvConditionalFirmware<KvPersonalityFwDefine> repeatIndexCopy(const KvConditionalFirmware<KvPersonalityFwDefine> &item,
                                                             int index)
{
    const Substitute s(index);
    const auto &i = item.item;
    return { KvPersonalityFwDefine(s(i.name), s(i.value), s(i.isPublic), s(i.preventOverride), i.guard,
                                   i.replicateForAliases),
             s(item.include) };
}

KvConditionalFirmware<KvPersonalityFwFunction>
repeatIndexCopy(const KvConditionalFirmware<KvPersonalityFwFunction> &item, int index)
{
    const Substitute s(index);
    const auto &i = item.item;
    return { KvPersonalityFwFunction(s(i.name), s(i.signature), s(i.body), s(i.isPublic), i.guard,
                                     i.replicateForAliases),
             s(item.include) };
}

// Members are copied with the variable's index, so "$idx" in a member's name, value or include
// text follows the variable. "##" is left alone here and belongs to the member's own overload. For
// example, "m##_$idx" becomes "m1_$idx" for member index 1, and "m1_3" in the variable copy for
// index 3.
KvConditionalFirmware<KvPersonalityFwVariable>
repeatIndexCopy(const KvConditionalFirmware<KvPersonalityFwVariable> &item, int index)
{
    const Substitute s(index);
    const auto &i = item.item;
    std::vector<KvPersonalityFwStructMember> members;
    members.reserve(i.members.size());
    for (const auto &member : i.members)
        members.emplace_back(s(member.name), s(member.value), s(member.include));
    return { KvPersonalityFwVariable(s(i.name), s(i.type), s(i.value), std::move(members), s(i.isArray), s(i.isConst),
                                     s(i.isPublic), i.guard, i.replicateForAliases),
             s(item.include) };
}

// The arguments are a std::vector and not a QStringList, so the list form of Substitute does not
// apply and they are copied one by one, in order.
KvConditionalFirmware<KvPersonalityFwTool> repeatIndexCopy(const KvConditionalFirmware<KvPersonalityFwTool> &item,
                                                           int index)
{
    const Substitute s(index);
    std::vector<QString> args;
    args.reserve(item.item.args.size());
    for (const QString &arg : item.item.args)
        args.push_back(s(arg));
    return { KvPersonalityFwTool(s(item.item.value), std::move(args)), s(item.include) };
}

// The one overload that passes its own placeholder: it replaces "##" and leaves "$idx" in place
// for the copy of the enclosing variable.
KvPersonalityFwStructMember repeatIndexCopy(const KvPersonalityFwStructMember &item, int index)
{
    const Substitute s(index, memberCountPlaceholder());
    return KvPersonalityFwStructMember(s(item.name), s(item.value), s(item.include));
}

std::unique_ptr<KvParamTemplate> repeatIndexCopy(const KvParamTemplate &item, int index)
{
    const Substitute s(index);
    // The static casts below trust kind() to name the concrete class, so each template class must
    // report the kind whose case casts to it. A new kind needs a case here; until then it gives
    // null and expandRepeatedParamTemplates drops it.
    switch (item.kind()) {
    case KvParamKind::Signal:
        return copySignal(static_cast<const KvParamTemplateSignal &>(item), s);
    case KvParamKind::Block:
        return copyBlock(static_cast<const KvParamTemplateBlock &>(item), s);
    case KvParamKind::Choice:
        return copyChoice(static_cast<const KvParamTemplateChoice &>(item), index, s);
    case KvParamKind::Bool:
        return copyPlain<KvParamTemplateBool>(item, s);
    case KvParamKind::String:
        return copyPlain<KvParamTemplateString>(item, s);
    case KvParamKind::Range: {
        const auto &t = static_cast<const KvParamTemplateRange &>(item);
        return std::make_unique<KvParamTemplateRange>(
            s(t.id()), s(t.name()), s(t.group()), s(t.description()), s(t.defaultValue()), s(t.visible()),
            s(t.editable()), s(t.inSummary()), s(t.minimum()), s(t.maximum()), s(t.resolution()));
    }
    case KvParamKind::Custom: {
        const auto &t = static_cast<const KvParamTemplateCustom &>(item);
        return std::make_unique<KvParamTemplateCustom>(s(t.id()), s(t.name()), s(t.group()), s(t.description()),
                                                       s(t.defaultValue()), s(t.visible()), s(t.editable()),
                                                       s(t.inSummary()), s(t.path()), s(t.modal()), s(t.arguments()));
    }
    case KvParamKind::Doc: {
        const auto &t = static_cast<const KvParamTemplateDoc &>(item);
        return std::make_unique<KvParamTemplateDoc>(s(t.id()), s(t.name()), s(t.group()), s(t.description()),
                                                    s(t.defaultValue()), s(t.visible()), s(t.inSummary()),
                                                    s(t.linkText()));
    }
    case KvParamKind::Mux:
        return copyMux(static_cast<const KvParamTemplateMux &>(item), index, s);
    default:
        return nullptr;
    }
}

// Takes the list by value, so a count of 0 or less hands the same objects back with their
// placeholders still in the texts. Otherwise the originals serve only as patterns and are
// destroyed on return.
KvParamTemplateList expandRepeatedParamTemplates(KvParamTemplateList templates, int count)
{
    if (count <= 0)
        return templates;
    KvParamTemplateList copies;
    // An upper bound, as templates without copy rules add nothing to the result.
    copies.reserve(templates.size() * static_cast<std::size_t>(count));
    // The index is the outer loop, which keeps the copies of one index together: templates "a$idx"
    // and "b$idx" with count 2 give a0, b0, a1, b1.
    for (int index = 0; index < count; ++index) {
        for (const auto &item : templates) {
            if (auto copy = repeatIndexCopy(*item, index))
                copies.push_back(std::move(copy));
        }
    }
    return copies;
}

} // namespace orvia::config_toolkit::personalities
