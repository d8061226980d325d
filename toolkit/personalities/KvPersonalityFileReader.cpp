/*
 * Reads a personality template from XML into a KvPersonalityTemplateInfo and bounds how far its
 * repeat counts may expand it. The file is loaded into memory once, refused if it declares
 * entities, validated against the schema of its root namespace, and only then parsed by small
 * readers that each consume one element up to its end tag. The readers share a budget kept per
 * thread, which must be set up before they run and is charged for copies before these are made.
 * Errors travel through the readers as exceptions and become a KvError in
 * readCountedPersonalityFile.
 */
#include "toolkit/personalities/KvPersonalityFileReader.h"
#include "toolkit/devicedb/KvRegularFile.h"
#include "base/KvSettingsStore.h"
#include "base/KvXmlEntityCheck.h"

#include "toolkit/personalities/KvBackendEnvironment.h"
#include "toolkit/devicedb/KvXmlParseException.h"
#include "toolkit/devicedb/KvXmlSchema.h"
#include "toolkit/devicedb/KvXmlSchemaRegistry.h"
#include "toolkit/devicedb/KvXmlUtils.h"
#include "toolkit/personalities/KvConstraintTemplate.h"
#include "toolkit/personalities/KvParamConstraintTemplateChoice.h"
#include "toolkit/personalities/KvParamConstraintTemplateFixed.h"
#include "toolkit/personalities/KvParamConstraintTemplateRange.h"
#include "toolkit/personalities/KvParamTemplateBlock.h"
#include "toolkit/personalities/KvParamTemplateBool.h"
#include "toolkit/personalities/KvParamTemplateChoice.h"
#include "toolkit/personalities/KvParamTemplateCustom.h"
#include "toolkit/personalities/KvParamTemplateDoc.h"
#include "toolkit/personalities/KvParamTemplateMux.h"
#include "toolkit/personalities/KvParamTemplateRange.h"
#include "toolkit/personalities/KvParamTemplateSignal.h"
#include "toolkit/personalities/KvParamTemplateString.h"
#include "toolkit/personalities/KvPersonalityResources.h"
#include "toolkit/personalities/KvRepeatExpansion.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QXmlStreamReader>

#include <exception>
#include <limits>
#include <new>

namespace orvia::config_toolkit::personalities {

namespace {

using validation::KvConstraintTemplate;
using validation::KvConstraintTemplateList;
using xml_utils::KvXmlParseException;

// Bounds a single repeat count: with this value 4096 passes and 4097 fails. The three values here
// are the fallbacks handed to the settings lookup at the end.
constexpr int defaultMaxRepeatCount = 4096;
constexpr qint64 defaultMaxTemplateElements = 100000;
constexpr qint64 defaultMaxTemplateBytes = qint64(64) << 20;
// The same keys are used to read the limits and to word the error messages, so a message names the
// very setting that has to change.
const char *const maxTemplateBytesSetting = "Personalities/maxTemplateBytes";
const char *const maxTemplateElementsSetting = "Personalities/maxTemplateElements";
const char *const maxRepeatCountSetting = "Personalities/maxRepeatCount";

// Free functions have no tr() of their own, so the translation context is given by hand. It must
// match the context the texts are translated under, or the source text is shown.
QString trPersonalityFileReader(const char *text)
{
    return QCoreApplication::translate("orvia::config_toolkit::personalities::KvPersonalityFileReader", text);
}

// Ends the read from any depth of nested readers; readCountedPersonalityFile turns the exception
// into the returned error.
[[noreturn]] void fail(const QString &message)
{
    throw KvXmlParseException(message);
}

// The limits of the file being read, taken from the settings once per file, and the elements built so far. Every
// count is bounded on its own, but counts nest (a counted struct member inside a counted struct, a counted entry
// inside a Repeat group) and groups add up, so the template's whole expansion is bounded too: each element read is
// counted as it is built, and the copies an expansion is about to make are counted before they are made. The bytes
// of the texts the copies make anew are counted as each is made, against a bound the reads made together share.
struct FileBudget
{
    QString path;
    int repeatCountCap = defaultMaxRepeatCount;
    qint64 elementCap = defaultMaxTemplateElements;
    qint64 elements = 0;
    qint64 byteCap = defaultMaxTemplateBytes;
    // One counter can serve reads on several threads, so it is atomic and jointly owned. The plain
    // count below is this read's own share of it, kept so that a failed read can give back exactly
    // what it added.
    std::shared_ptr<std::atomic<qint64>> sharedBytes;
    qint64 bytes = 0;
    bool overByteBound = false;
    QString expanding;

    // The sum is taken first and compared after, so a template of exactly elementCap elements
    // passes and one more fails. Callers charge copies before making them, so the failure comes
    // before their memory is used.
    void add(qint64 count, const QString &element)
    {
        elements += count;
        if (elements > elementCap)
            fail(trPersonalityFileReader("%1: The template expands to %2 elements at its %3 element, more than the "
                                         "%4 allowed (the setting \"%5\").")
                     .arg(path, QString::number(elements), element, QString::number(elementCap),
                          QLatin1String(maxTemplateElementsSetting)));
    }
    // The copies beyond the first of a part that built `weight` elements, `count` times in all.
    void addCopies(int count, qint64 weight, const QString &element)
    {
        expanding = element;
        // The part as read is already counted, so only the further copies are added: a part of 3
        // elements repeated 4 times adds 3 times 3, giving 12 in all. Counts of 1, 0 or less add
        // nothing. The count is widened to 64 bits before the multiplication.
        if (count > 1)
            add(qint64(count - 1) * weight, element);
    }
    void addBytes(qint64 count)
    {
        bytes += count;
        // The atomic addition returns the total with this amount included, so no other thread's
        // charge can slip in between the addition and the check. The flag is set before the
        // exception leaves, so that the caller of the read can tell this failure from others.
        overByteBound = (*sharedBytes += count) > byteCap;
        if (overByteBound)
            fail(trPersonalityFileReader("%1: The copies of its %2 element make more than the %3 bytes of text "
                                         "allowed to the templates read together (the setting \"%4\").")
                     .arg(path, expanding, QString::number(byteCap), QLatin1String(maxTemplateBytesSetting)));
    }
    // The bytes of a read that failed are freed with what it built.
    void giveBackBytes() const { *sharedBytes -= bytes; }
};
// Kept per thread because the text meter is a plain function with no argument for the file, and so
// that the readers need not pass the budget along. A thread can therefore read only one template
// at a time: starting another read replaces the budget.
thread_local FileBudget budget;

// Called while texts are being copied. When the bound is passed, addBytes throws from here and the
// expansion ends part way.
void countCopiedText(qint64 bytes)
{
    budget.addBytes(bytes);
}

// Counts the texts the copies make on this thread while it lives.
class CopiedTextCount
{
public:
    // Installs the meter and keeps the one it replaces; the destructor puts that back on every way
    // out, exceptions included. Copying is ruled out because two objects would each restore the
    // meter.
    CopiedTextCount()
        : m_previous(setCopiedTextMeter(countCopiedText))
    {
    }
    ~CopiedTextCount() { setCopiedTextMeter(m_previous); }
    CopiedTextCount(const CopiedTextCount &) = delete;
    CopiedTextCount &operator=(const CopiedTextCount &) = delete;

private:
    KvCopiedTextMeter m_previous;
};

// Counts the elements that the reading of one part builds, so that its copies can be counted before they exist.
class CountedPart
{
public:
    // Must be constructed before the first element of the part is counted, as the weight is the
    // growth of the budget since then. Copies charged by nested parts are in that growth too,
    // which makes nested counts multiply.
    CountedPart()
        : m_start(budget.elements)
    {
    }
    // Counts the copies of the part beyond the one read.
    void expand(int count, const QString &element) const
    {
        budget.addCopies(count, budget.elements - m_start, element);
    }

private:
    qint64 m_start;
};

// One element built as read.
void countElement(const QString &element)
{
    budget.add(1, element);
}

// The attributes of the element a reader stands on, read by name.
class Attributes
{
public:
    // Holds its own copy of the attributes, so they can still be read after the reader has moved
    // on. It has to be made while the reader stands on the start element.
    explicit Attributes(const QXmlStreamReader &reader)
        : m_attributes(reader.attributes())
    {
    }
    QString text(const char *name) const { return m_attributes.value(QLatin1String(name)).toString(); }
    bool has(const char *name) const { return m_attributes.hasAttribute(QLatin1String(name)); }
    // The text, or the fallback when the text is empty.
    QString text(const char *name, const QString &whenEmpty) const
    {
        const QString value = text(name);
        return value.isEmpty() ? whenEmpty : value;
    }
    // The text, or the fallback when the attribute is absent (an empty attribute stays empty).
    QString textOrAbsent(const char *name, const QString &whenAbsent) const
    {
        return has(name) ? text(name) : whenAbsent;
    }
    bool flag(const char *name, bool whenEmpty) const
    {
        const QString value = text(name);
        return value.isEmpty() ? whenEmpty : xml_utils::parseXmlBool(value);
    }
    // A base-10 count, 0 when it does not convert; larger counts than the cap fail naming the element.
    int count(const char *name, const QString &element, int whenAbsent = 0) const
    {
        // An absent attribute returns the caller's fallback without a check against the cap. Only
        // the upper bound is tested below; zero and negative values are handed back as they are.
        if (!has(name))
            return whenAbsent;
        const int value = text(name).toInt(nullptr, 10);
        const int cap = budget.repeatCountCap;
        if (value > cap)
            fail(trPersonalityFileReader("The %1 element repeats %2 times, more than the %3 allowed (the setting "
                                         "\"%4\").")
                     .arg(element, QString::number(value), QString::number(cap), QLatin1String(maxRepeatCountSetting)));
        return value;
    }

private:
    QXmlStreamAttributes m_attributes;
};

// A single element with its own repeat count, expanded once its copies are counted.
template<typename T> std::vector<T> countedCopies(const T &item, const Attributes &attributes, const QString &element)
{
    // The order matters: the element itself is counted, then its own count is checked against the
    // cap, then the copies are charged, and only then are they made. A repeatCount of 5 charges 1
    // and then 4.
    countElement(element);
    const int count = attributes.count("repeatCount", element);
    budget.addCopies(count, 1, element);
    return expandRepeatCount(item, count);
}

const QString &trueText()
{
    static const QString text = QStringLiteral("true");
    return text;
}

const QString &falseText()
{
    static const QString text = QStringLiteral("false");
    return text;
}

bool isNamed(const QXmlStreamReader &reader, const char *name)
{
    return reader.name() == QLatin1String(name);
}

// Visits the start elements inside the current element, leaving the reader on its end element. An element that
// the visitor does not take (it answers false) is passed over without reading it, so its own children are visited
// in turn.
template<typename Visit> void forEachChildElement(QXmlStreamReader &reader, Visit &&visit)
{
    // Counts the passed-over elements that are still open. For a refused wrapper around a wanted
    // element, depth goes to 1, the inner element is visited, and the wrapper's end tag brings
    // depth back to 0; the next end tag then closes the current element. A visitor that answers
    // true must have read its element up to the end tag, or that tag would be taken for another
    // element's.
    int depth = 0;
    // A stream error also makes atEnd true, so malformed input ends the loop quietly;
    // readValidatedFile checks for the error afterwards.
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                return;
            --depth;
        } else if (token == QXmlStreamReader::StartElement && !visit()) {
            ++depth;
        }
    }
}

int parseDrcSeverity(const QString &text)
{
    if (text == QLatin1String("WARNING"))
        return KvPersonalityDrc::WARNING;
    if (text == QLatin1String("INFO"))
        return KvPersonalityDrc::INFO;
    return KvPersonalityDrc::ERROR;
}

int parseFixItAction(const QString &text)
{
    return text == QLatin1String("SET_PARAM") ? KvDrcFixIt::SET_PARAM : KvDrcFixIt::ENABLE_BLOCK;
}

int parseConstraintType(const QString &text)
{
    if (text == QLatin1String("DENY"))
        return 1;
    if (text == QLatin1String("ACCEPT"))
        return 2;
    return 0;
}

// DEFAULT leaves the severity open, while an absent attribute does not: its empty text goes to
// parseDrcSeverity, where each unknown text becomes ERROR.
validation::KvOptionalSeverity parseConstraintSeverity(const QString &text)
{
    if (text == QLatin1String("DEFAULT"))
        return std::nullopt;
    return parseDrcSeverity(text);
}

void readLibraryRequirement(std::unordered_map<QString, KvVersion> &requirements, QXmlStreamReader &reader)
{
    const Attributes attributes(reader);
    const QString id = attributes.text("id");
    const auto minimum = KvVersion::fromString(attributes.text("min"));
    if (minimum.isFailure())
        fail(trPersonalityFileReader("Invalid version format for LibraryRequirement '%1': '%2'.")
                 .arg(id, minimum.message()));
    // Several requirements for one id merge into the strictest: a higher minimum raises the stored
    // one, and a lower or equal one leaves it alone.
    const auto stored = requirements.find(id);
    if (stored == requirements.end())
        requirements.emplace(id, minimum.value());
    else if (stored->second < minimum.value())
        stored->second = minimum.value();
    reader.skipCurrentElement();
}

// The name is a comma-separated list whose empty parts are kept, so A,,B gives three names with an
// empty one in the middle. A parameter value that is not a base-10 integer fails the whole file.
// Of two parameters with the same name the first is kept, because emplace does not overwrite.
KvIpBlockRequirement readIpBlock(QXmlStreamReader &reader)
{
    const QString name = Attributes(reader).text("name");
    std::unordered_map<QString, int> params;
    while (reader.readNextStartElement()) {
        if (isNamed(reader, "Param")) {
            const Attributes attributes(reader);
            bool ok = false;
            const int value = attributes.text("value").toInt(&ok, 10);
            if (!ok)
                fail(trPersonalityFileReader("IP block '%1' parameter '%2' is not an integer")
                         .arg(name, attributes.text("name")));
            params.emplace(attributes.text("name"), value);
        }
        reader.skipCurrentElement();
    }
    return KvIpBlockRequirement(name.split(QLatin1Char(','), Qt::KeepEmptyParts), std::move(params));
}

KvPersonalityDependencies readDependencies(QXmlStreamReader &reader)
{
    KvPersonalityDependencies dependencies;
    while (reader.readNextStartElement()) {
        if (isNamed(reader, "IpBlock")) {
            dependencies.ipBlocks.push_back(readIpBlock(reader));
            // readIpBlock has already read up to the end tag of its element; the skip below would
            // swallow the rest of the Dependencies element.
            continue;
        }
        // The anchors make the pattern match a whole name: X[0-9] accepts X3 but neither AX3 nor
        // X31. Of several Resource elements the last one counts, while DependentResource elements
        // add up.
        if (isNamed(reader, "Resource"))
            dependencies.resourcePattern
                = QRegularExpression(QStringLiteral("^%1$").arg(Attributes(reader).text("name")));
        else if (isNamed(reader, "DependentResource"))
            dependencies.dependentResources << Attributes(reader).text("name");
        reader.skipCurrentElement();
    }
    return dependencies;
}

std::unordered_map<QString, QString> readExposedMembers(QXmlStreamReader &reader)
{
    std::unordered_map<QString, QString> members;
    while (reader.readNextStartElement()) {
        if (isNamed(reader, "ExposedMember")) {
            const Attributes attributes(reader);
            const KvExposedMember member(attributes.text("key"), attributes.text("paramId"));
            // Inserting keeps an entry that is already there, so of several members or copies with
            // an equal key only the first remains.
            for (auto &copy : countedCopies(member, attributes, QStringLiteral("ExposedMember")))
                members.insert(std::move(copy));
        }
        reader.skipCurrentElement();
    }
    return members;
}

// The eight common texts of a parameter element; the kinds that do not read some of them leave them empty.
struct CommonTexts
{
    explicit CommonTexts(const Attributes &a)
        : id(a.text("id"))
        , name(a.text("name"))
        , group(a.text("group"))
        , description(a.text("desc"))
        , defaultValue(a.text("default"))
        , visible(a.text("visible"))
        , editable(a.text("editable"))
        , inSummary(a.text("inSummary", falseText()))
    {
    }
    QString id, name, group, description, defaultValue, visible, editable, inSummary;
};

// The texts are taken before the skip, because the skip moves the reader to the end tag, where
// there are no attributes to read. The readers of the other simple kinds keep the same order.
std::unique_ptr<KvParamTemplate> readParamBool(QXmlStreamReader &reader)
{
    const CommonTexts c { Attributes(reader) };
    reader.skipCurrentElement();
    return std::make_unique<KvParamTemplateBool>(c.id, c.name, c.group, c.description, c.defaultValue, c.visible,
                                                 c.editable, c.inSummary);
}

std::unique_ptr<KvParamTemplate> readParamString(QXmlStreamReader &reader)
{
    const CommonTexts c { Attributes(reader) };
    reader.skipCurrentElement();
    return std::make_unique<KvParamTemplateString>(c.id, c.name, c.group, c.description, c.defaultValue, c.visible,
                                                   c.editable, c.inSummary);
}

std::unique_ptr<KvParamTemplate> readParamRange(QXmlStreamReader &reader)
{
    const Attributes a(reader);
    const CommonTexts c { a };
    reader.skipCurrentElement();
    return std::make_unique<KvParamTemplateRange>(c.id, c.name, c.group, c.description, c.defaultValue, c.visible,
                                                  c.editable, c.inSummary, a.text("min"), a.text("max"),
                                                  a.text("resolution"));
}

std::unique_ptr<KvParamTemplate> readParamDoc(QXmlStreamReader &reader)
{
    const Attributes a(reader);
    const CommonTexts c { a };
    reader.skipCurrentElement();
    return std::make_unique<KvParamTemplateDoc>(c.id, c.name, c.group, c.description, c.defaultValue, c.visible,
                                                c.inSummary, a.text("linkText"));
}

std::unique_ptr<KvParamTemplate> readParamCustom(QXmlStreamReader &reader)
{
    const Attributes a(reader);
    const CommonTexts c { a };
    QStringList arguments;
    while (reader.readNextStartElement()) {
        if (isNamed(reader, "Arg")) {
            // An argument has no repeat count of its own but is charged all the same, because a
            // Repeat group around the parameter multiplies it.
            countElement(QStringLiteral("Arg"));
            arguments << Attributes(reader).text("value");
        }
        reader.skipCurrentElement();
    }
    return std::make_unique<KvParamTemplateCustom>(c.id, c.name, c.group, c.description, c.defaultValue, c.visible,
                                                   c.editable, c.inSummary, a.text("path"), a.text("modal"),
                                                   std::move(arguments));
}

std::unique_ptr<KvParamTemplate> readParamChoice(QXmlStreamReader &reader)
{
    const Attributes a(reader);
    const CommonTexts c { a };
    std::vector<KvParamTemplateChoiceEntry> entries;
    while (reader.readNextStartElement()) {
        if (isNamed(reader, "Entry")) {
            const Attributes e(reader);
            const KvParamTemplateChoiceEntry entry { e.text("value"), e.text("name"), e.text("visible") };
            for (auto &copy : countedCopies(entry, e, QStringLiteral("Entry")))
                entries.push_back(std::move(copy));
        }
        reader.skipCurrentElement();
    }
    return std::make_unique<KvParamTemplateChoice>(c.id, c.name, c.group, c.description, c.defaultValue, c.visible,
                                                   c.editable, c.inSummary, a.flag("multiSelect", false),
                                                   std::move(entries));
}

// Only the first child element decides the kind; later ones are skipped unread. If there is no
// child, or its name is none of the three, the result is null and readConstraint leaves it out of
// its list.
std::unique_ptr<validation::KvParamConstraintTemplate> readParameterConstraint(QXmlStreamReader &reader)
{
    const Attributes a(reader);
    const QString id = a.text("id");
    const auto severity = parseConstraintSeverity(a.text("severity"));
    const QString reason = a.text("reason");
    const QString valid = a.text("valid", trueText());
    std::unique_ptr<validation::KvParamConstraintTemplate> result;
    bool first = true;
    while (reader.readNextStartElement()) {
        if (!first) {
            reader.skipCurrentElement();
            continue;
        }
        first = false;
        const Attributes kind(reader);
        if (isNamed(reader, "Fixed")) {
            result = std::make_unique<validation::KvParamConstraintTemplateFixed>(id, severity, reason, valid,
                                                                                  kind.text("value"));
        } else if (isNamed(reader, "Range")) {
            result = std::make_unique<validation::KvParamConstraintTemplateRange>(
                id, severity, reason, valid, kind.text("min"), kind.text("max"), kind.text("preferred"));
        } else if (isNamed(reader, "Choice")) {
            QStringList options;
            while (reader.readNextStartElement()) {
                if (isNamed(reader, "Option")) {
                    countElement(QStringLiteral("Option"));
                    options << Attributes(reader).text("value");
                }
                reader.skipCurrentElement();
            }
            result = std::make_unique<validation::KvParamConstraintTemplateChoice>(id, severity, reason, valid,
                                                                                   std::move(options));
            // The option loop has stopped on the end tag of Choice, so the shared skip below must
            // not run for it; it would consume the remainder of the Parameter element.
            continue;
        }
        reader.skipCurrentElement();
    }
    return result;
}

std::unique_ptr<KvConstraintTemplate> readConstraint(QXmlStreamReader &reader)
{
    const Attributes a(reader);
    KvConstraintTemplate::ParamTemplates params;
    while (reader.readNextStartElement()) {
        if (isNamed(reader, "Parameter")) {
            countElement(QStringLiteral("Parameter"));
            if (auto param = readParameterConstraint(reader))
                params.push_back(std::move(param));
            continue;
        }
        reader.skipCurrentElement();
    }
    return std::make_unique<KvConstraintTemplate>(parseConstraintType(a.text("type")), a.text("targetLocation"),
                                                  a.text("valid"), std::move(params));
}

// Reads the Constraint children; other children are passed over without reading them.
KvConstraintTemplateList readConstraints(QXmlStreamReader &reader)
{
    KvConstraintTemplateList constraints;
    forEachChildElement(reader, [&] {
        if (!isNamed(reader, "Constraint"))
            return false;
        countElement(QStringLiteral("Constraint"));
        constraints.push_back(readConstraint(reader));
        return true;
    });
    return constraints;
}

// The port attribute serves as the id of a signal parameter; the id attribute is not used.
// multiSelect is on unless the element turns it off, the opposite of the default for ParamChoice.
std::unique_ptr<KvParamTemplate> readParamSignal(QXmlStreamReader &reader)
{
    const Attributes a(reader);
    const CommonTexts c { a };
    auto constraints = readConstraints(reader);
    return std::make_unique<KvParamTemplateSignal>(a.text("port"), c.name, c.group, c.description, c.visible,
                                                   c.inSummary, a.flag("multiSelect", true), a.text("canBeEmpty"),
                                                   a.text("allowedIp"), a.text("requirePreferred", falseText()),
                                                   a.flag("isDependency", false), std::move(constraints));
}

std::unique_ptr<KvParamTemplate> readParamBlock(QXmlStreamReader &reader)
{
    const Attributes a(reader);
    const CommonTexts c { a };
    // Reads the element up to its end tag, so no skip follows. The attributes are still at hand
    // because they were copied before.
    auto constraints = readConstraints(reader);
    return std::make_unique<KvParamTemplateBlock>(c.id, c.name, c.group, c.description, c.visible, c.inSummary,
                                                  a.text("blockType"), a.text("canBeEmpty"), std::move(constraints));
}

// Arms can be repeated through a repeatCount, common ports cannot. Both lists keep document order,
// with the copies of an arm next to each other.
std::unique_ptr<KvParamTemplate> readParamMux(QXmlStreamReader &reader)
{
    const Attributes a(reader);
    QStringList commonPorts;
    std::vector<KvParamMuxArmTemplate> arms;
    while (reader.readNextStartElement()) {
        const Attributes child(reader);
        if (isNamed(reader, "Common")) {
            countElement(QStringLiteral("Common"));
            commonPorts << child.text("port");
        } else if (isNamed(reader, "Arm")) {
            const KvParamMuxArmTemplate arm { child.text("name"),
                                              child.text("desc"),
                                              child.text("group"),
                                              child.text("visible"),
                                              child.text("inSummary", falseText()),
                                              child.text("canBeEmpty") };
            for (auto &copy : countedCopies(arm, child, QStringLiteral("Arm")))
                arms.push_back(std::move(copy));
        }
        reader.skipCurrentElement();
    }
    return std::make_unique<KvParamTemplateMux>(a.text("id"), a.text("name"), a.text("group"), std::move(commonPorts),
                                                std::move(arms), a.text("allowedIp"),
                                                a.text("requirePreferred", falseText()), KvConstraintTemplateList());
}

using ElementReader = std::unique_ptr<KvParamTemplate> (*)(QXmlStreamReader &);

// Null tells readParameters that the element is no parameter kind. A new kind becomes readable by
// adding its row to this table.
ElementReader paramElementReader(const QStringRef &name)
{
    static const std::pair<const char *, ElementReader> readers[] = {
        { "ParamBool", readParamBool },     { "ParamString", readParamString }, { "ParamRange", readParamRange },
        { "ParamDoc", readParamDoc },       { "ParamCustom", readParamCustom }, { "ParamChoice", readParamChoice },
        { "ParamSignal", readParamSignal }, { "ParamBlock", readParamBlock },   { "ParamMux", readParamMux },
    };
    for (const auto &entry : readers) {
        if (name == QLatin1String(entry.first))
            return entry.second;
    }
    return nullptr;
}

// Children of Parameters or of a Repeat group; elements of other names are passed over without reading them.
KvParamTemplateList readParameters(QXmlStreamReader &reader)
{
    KvParamTemplateList templates;
    forEachChildElement(reader, [&] {
        if (const ElementReader read = paramElementReader(reader.name())) {
            countElement(reader.name().toString());
            templates.push_back(read(reader));
        } else if (isNamed(reader, "Repeat")) {
            const QString element = QStringLiteral("Repeat");
            const int count = Attributes(reader).count("count", element);
            // Made before the children of the group are read, so its weight covers them and their
            // own copies. One ParamBool in a Repeat of 3 counts 1 and then 2 more; an outer Repeat
            // of 2 adds another 3, which makes 6. The Repeat element itself is not counted.
            const CountedPart group;
            KvParamTemplateList groupTemplates = readParameters(reader);
            group.expand(count, element);
            for (auto &copy : expandRepeatedParamTemplates(std::move(groupTemplates), count))
                templates.push_back(std::move(copy));
        } else {
            // Answering false lets the walk go on inside the unknown element, so parameters
            // wrapped in it still join this list.
            return false;
        }
        return true;
    });
    return templates;
}

KvDrcFixIt readFixIt(QXmlStreamReader &reader)
{
    const Attributes a(reader);
    reader.skipCurrentElement();
    return KvDrcFixIt(parseFixItAction(a.text("action")), a.text("target"), a.text("value"), a.text("valid"));
}

std::vector<KvPersonalityDrc> readDrcs(QXmlStreamReader &reader)
{
    std::vector<KvPersonalityDrc> drcs;
    while (reader.readNextStartElement()) {
        if (!isNamed(reader, "DRC")) {
            reader.skipCurrentElement();
            continue;
        }
        const QString element = QStringLiteral("DRC");
        // Made before the DRC is counted, so the DRC itself belongs to the weight. With 2 FixIt
        // children the weight is 3, and a repeatCount of 3 adds 6 for a total of 9. The fix-its
        // are read before the expansion, so that they are part of what is copied.
        const CountedPart part;
        countElement(element);
        const Attributes a(reader);
        KvPersonalityDrc drc;
        drc.severity = parseDrcSeverity(a.text("type"));
        drc.condition = a.text("condition");
        drc.text = a.text("text");
        drc.paramId = a.text("paramId");
        drc.location = a.text("location");
        const int count = a.count("repeatCount", element);
        while (reader.readNextStartElement()) {
            if (isNamed(reader, "FixIt")) {
                countElement(QStringLiteral("FixIt"));
                drc.fixIts.push_back(readFixIt(reader));
            } else {
                reader.skipCurrentElement();
            }
        }
        part.expand(count, element);
        for (auto &copy : expandRepeatCount(drc, count))
            drcs.push_back(std::move(copy));
    }
    return drcs;
}

// The ten attributes that every firmware element is asked for; the element itself is counted from here on.
struct FirmwareTexts
{
    FirmwareTexts(const Attributes &a, const QString &element)
        : elementName(element)
        , name(a.text("name"))
        , type(a.text("type"))
        , value(a.text("value"))
        , isConst(a.text("const"))
        , isPublic(a.text("public"))
        , include(a.text("include"))
        , guard(a.text("guard"))
        , replicateForAliases(a.text("replicateForAliases"))
        , preventOverride(a.text("preventOverride"))
        , repeatCount(a.count("repeatCount", element))
    {
        // The member part was set up before this body runs, so the element is included in its own
        // weight. Children read after the construction add to it: a ConfigTool with 2 Arg children
        // weighs 3, and a repeatCount of 3 adds 6.
        countElement(element);
    }
    QString elementName;
    CountedPart part;
    QString name, type, value, isConst, isPublic, include, guard, replicateForAliases, preventOverride;
    int repeatCount;

    QString aliasesOr(const QString &whenEmpty) const
    {
        return replicateForAliases.isEmpty() ? whenEmpty : replicateForAliases;
    }
};

template<typename Item>
void appendExpanded(std::vector<KvConditionalFirmware<Item>> &list, Item item, const FirmwareTexts &texts)
{
    // The item arrives fully built, children included, so the weight is complete at this point.
    // The include text is bound to the item before the expansion, so the two are copied together.
    texts.part.expand(texts.repeatCount, texts.elementName);
    for (auto &copy : expandRepeatCount(KvConditionalFirmware<Item>(std::move(item), texts.include), texts.repeatCount))
        list.push_back(std::move(copy));
}

std::vector<QString> readToolArgs(QXmlStreamReader &reader)
{
    std::vector<QString> args;
    while (reader.readNextStartElement()) {
        if (isNamed(reader, "Arg")) {
            countElement(QStringLiteral("Arg"));
            args.push_back(Attributes(reader).text("value"));
        }
        reader.skipCurrentElement();
    }
    return args;
}

std::vector<KvPersonalityFwStructMember> readStructMembers(QXmlStreamReader &reader)
{
    std::vector<KvPersonalityFwStructMember> members;
    while (reader.readNextStartElement()) {
        if (isNamed(reader, "Member")) {
            const Attributes a(reader);
            // An include attribute that is present but empty stays empty; only a missing one
            // becomes the text true.
            const KvPersonalityFwStructMember member(a.text("name"), a.text("value"),
                                                     a.textOrAbsent("include", trueText()));
            // A member is always expanded: without a count it becomes the single copy for index 0.
            const QString element = QStringLiteral("Member");
            countElement(element);
            const int count = a.count("count", element, 1);
            budget.addCopies(count, 1, element);
            // A count of 0 or less keeps the member once, exactly as read. A count of 3 gives
            // three copies made for the indexes 0, 1 and 2, and the original is not kept beside
            // them.
            if (count <= 0) {
                members.push_back(member);
            } else {
                for (int index = 0; index < count; ++index)
                    members.push_back(repeatIndexCopy(member, index));
            }
        }
        reader.skipCurrentElement();
    }
    return members;
}

// Reads one firmware element into its list; false for an element of another name, which is not read.
bool readFirmwareElement(KvPersonalityFirmware &firmware, QXmlStreamReader &reader)
{
    const Attributes a(reader);
    const QString element = reader.name().toString();
    if (element == QLatin1String("ConfigTool")) {
        const FirmwareTexts t(a, element);
        // readToolArgs runs while the argument is being built, before appendExpanded charges the
        // copies, so the arguments count toward the weight. It also leaves the reader on the end
        // tag, which is why this branch and the next return without the skip at the end.
        appendExpanded(firmware.tools, KvPersonalityFwTool(t.value, readToolArgs(reader)), t);
        return true;
    }
    if (element == QLatin1String("ConfigStruct")) {
        const FirmwareTexts t(a, element);
        auto members = readStructMembers(reader);
        // A struct is stored among the variables, with members in place of a value text, so
        // structs and plain variables keep their document order in one list.
        appendExpanded(firmware.variables,
                       KvPersonalityFwVariable(t.name, t.type, QString(), std::move(members),
                                               a.textOrAbsent("isArray", falseText()), t.isConst, t.isPublic, t.guard,
                                               t.aliasesOr(t.isPublic)),
                       t);
        return true;
    }
    // The fallback for replicateForAliases depends on the kind: true for includes and defines, the
    // text of the public attribute for structs, variables and functions, and false for
    // instructions.
    if (element == QLatin1String("ConfigInclude")) {
        const FirmwareTexts t(a, element);
        appendExpanded(firmware.includes, KvPersonalityFwInclude(t.value, t.guard, t.aliasesOr(trueText())), t);
    } else if (element == QLatin1String("ConfigDefine")) {
        const FirmwareTexts t(a, element);
        appendExpanded(
            firmware.defines,
            KvPersonalityFwDefine(t.name, t.value, t.isPublic, t.preventOverride, t.guard, t.aliasesOr(trueText())), t);
    } else if (element == QLatin1String("ConfigVariable")) {
        const FirmwareTexts t(a, element);
        appendExpanded(firmware.variables,
                       KvPersonalityFwVariable(t.name, t.type, t.value, {}, falseText(), t.isConst, t.isPublic, t.guard,
                                               t.aliasesOr(t.isPublic)),
                       t);
    } else if (element == QLatin1String("ConfigFunction")) {
        const FirmwareTexts t(a, element);
        appendExpanded(firmware.functions,
                       KvPersonalityFwFunction(t.name, a.text("signature"), a.text("body"), t.isPublic, t.guard,
                                               t.aliasesOr(t.isPublic)),
                       t);
    } else if (element == QLatin1String("ConfigInstruction")) {
        const FirmwareTexts t(a, element);
        appendExpanded(firmware.instructions, KvPersonalityFwInstruction(t.value, t.guard, t.aliasesOr(falseText())),
                       t);
    } else {
        return false;
    }
    // The kinds that get here have read no children, so one skip brings the reader to the end tag
    // that forEachChildElement expects.
    reader.skipCurrentElement();
    return true;
}

KvPersonalityFirmware readConfigFirmware(QXmlStreamReader &reader)
{
    KvPersonalityFirmware firmware;
    forEachChildElement(reader, [&] { return readFirmwareElement(firmware, reader); });
    return firmware;
}

std::unique_ptr<KvPersonalityTemplateInfo> readPersonalityElement(const QFileInfo &file, QXmlStreamReader &reader)
{
    // Made absolute on a copy, so the path kept in the record does not depend on a later change of
    // the working directory.
    QFileInfo absolute(file);
    absolute.makeAbsolute();
    const Attributes a(reader);
    const auto version = KvVersion::fromString(a.text("version"));
    if (version.isFailure())
        fail(version.message());

    std::unordered_map<QString, KvVersion> requirements;
    KvPersonalityDependencies dependencies;
    std::unordered_map<QString, QString> exposedMembers;
    KvParamTemplateList templates;
    std::vector<KvPersonalityDrc> drcs;
    KvPersonalityFirmware firmware;
    // Sections may come in any order and may sit inside elements of other names. A repeated
    // section replaces the earlier one because it is assigned, while LibraryRequirement elements
    // add to one map.
    forEachChildElement(reader, [&] {
        if (isNamed(reader, "LibraryRequirement"))
            readLibraryRequirement(requirements, reader);
        else if (isNamed(reader, "Dependencies"))
            dependencies = readDependencies(reader);
        else if (isNamed(reader, "ExposedMembers"))
            exposedMembers = readExposedMembers(reader);
        else if (isNamed(reader, "Parameters"))
            templates = readParameters(reader);
        else if (isNamed(reader, "DRCs"))
            drcs = readDrcs(reader);
        else if (isNamed(reader, "ConfigFirmware"))
            firmware = readConfigFirmware(reader);
        else
            return false;
        return true;
    });
    return std::make_unique<KvPersonalityTemplateInfo>(a.text("id"), a.text("name"), a.text("path"), version.value(),
                                                       a.text("documentation"), requirements, dependencies,
                                                       exposedMembers, std::move(templates), drcs, firmware, absolute);
}

// The steps build on each other: entities are refused before the content goes to the stream
// reader, the root namespace selects the schema, and a record is built only after the validation
// succeeded.
std::unique_ptr<KvPersonalityTemplateInfo> readValidatedFile(const QFileInfo &file,
                                                             const KvBackendEnvironment &environment)
{
    QFile source(file.filePath());
    const KvError opened = devicedb::openWithinLimits(source);
    if (opened.code == devicedb::kLimitExceededCode)
        fail(opened.message());
    if (opened.isFailure())
        fail(trPersonalityFileReader("Could not open file: %1").arg(file.absoluteFilePath()));
    // Every step below reads the file from its start; it is read from the disk once.
    QByteArray content = source.readAll();
    source.close();
    // The buffer works on content through a pointer, so content has to stay alive and unchanged
    // until the parsing is over.
    QBuffer device(&content);
    device.open(QIODevice::ReadOnly);
    if (declaresXmlEntities(device))
        fail(xmlEntitiesRefusedMessage(file.absoluteFilePath()));
    const QString xmlNamespace = personalityRootNamespace(device);
    initPersonalityResources();
    // A missing registry is treated like an unknown namespace: both leave no schema, and without
    // one the file is refused rather than read unvalidated.
    const xml_utils::KvXmlSchema *schema
        = environment.schemaRegistry ? environment.schemaRegistry->schemaFor(xmlNamespace) : nullptr;
    if (!schema)
        fail(
            trPersonalityFileReader("Could not find schema to validate %1 against. Check the xmlns version against the "
                                    "../personalities/version.xml file contents.")
                .arg(file.absoluteFilePath()));
    const KvError valid = schema->validate(device, file.filePath());
    if (valid.isFailure())
        fail(valid.message());

    device.seek(0);
    QXmlStreamReader reader(&device);
    std::unique_ptr<KvPersonalityTemplateInfo> record;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && isNamed(reader, "Personality"))
            record = readPersonalityElement(file, reader);
    }
    // The element readers stop quietly at a stream error, so this is where it comes to light. A
    // premature end of the document is exempt from the check.
    if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        fail(trPersonalityFileReader("Error encountered during parsing: %1").arg(reader.errorString()));
    return record;
}

} // namespace

// The byte counter is not set here. Several reads share one byte bound only when their limits
// carry the same counter in bytesMade.
KvTemplateLimits KvTemplateLimits::fromSettings()
{
    KvTemplateLimits limits;
    limits.maxRepeatCount = maxTemplateRepeatCount();
    limits.maxElements = maxTemplateElements();
    limits.maxBytes = maxTemplateBytes();
    return limits;
}

std::pair<KvError, std::unique_ptr<KvPersonalityTemplateInfo>>
readPersonalityFile(const QFileInfo &file, const KvBackendEnvironment &environment)
{
    return readPersonalityFile(file, environment, KvTemplateLimits::fromSettings());
}

// Drops the byte figures; a caller that shares a byte counter between reads needs
// readCountedPersonalityFile to learn what a read added to it.
std::pair<KvError, std::unique_ptr<KvPersonalityTemplateInfo>>
readPersonalityFile(const QFileInfo &file, const KvBackendEnvironment &environment, const KvTemplateLimits &limits)
{
    KvTemplateRead read = readCountedPersonalityFile(file, environment, limits);
    return { read.error, std::move(read.record) };
}

KvTemplateRead readCountedPersonalityFile(const QFileInfo &file, const KvBackendEnvironment &environment,
                                          const KvTemplateLimits &limits)
{
    // The budget is replaced as a whole, so no counts from the last file on this thread remain.
    // This has to come before readValidatedFile, since the readers take their caps from it.
    budget = FileBudget();
    budget.path = file.absoluteFilePath();
    budget.repeatCountCap = limits.maxRepeatCount;
    budget.elementCap = limits.maxElements;
    budget.byteCap = limits.maxBytes;
    // A counter from the caller joins this read to others; otherwise a new one starting at 0
    // bounds this read alone.
    budget.sharedBytes = limits.bytesMade ? limits.bytesMade : std::make_shared<std::atomic<qint64>>(0);
    const CopiedTextCount counting;
    KvTemplateRead read;
    try {
        read.record = readValidatedFile(file, environment);
        read.error = KvError::success();
    } catch (const KvXmlParseException &exception) {
        read.error = KvError::fromException(exception);
    } catch (const std::bad_alloc &) {
        // Caught ahead of std::exception, its base class, whose handler would otherwise take it
        // and show the bare what() text.
        read.error = KvError(trPersonalityFileReader("%1: Not enough memory to read the template.").arg(budget.path));
    } catch (const std::exception &exception) {
        read.error = KvError(QStringLiteral("%1: %2").arg(budget.path, QString::fromLocal8Bit(exception.what())));
    }
    // A failed read still reports its bytes here although they go back to the shared counter
    // below, so only the bytes of a successful read remain in the counter. The record stays null
    // on failure, because it is assigned only when readValidatedFile returns.
    read.copiedBytes = budget.bytes;
    read.overByteBound = budget.overByteBound;
    if (read.error.isFailure())
        budget.giveBackBytes();
    return read;
}

// Throws KvXmlParseException instead of returning an error when the root is missing or has another
// name, so a direct caller has to catch it.
QString personalityRootNamespace(QIODevice &device)
{
    QXmlStreamReader reader(&device);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Personality"))
        fail(trPersonalityFileReader("Expected '%1' element").arg(QStringLiteral("Personality")));
    QString uri;
    // The declaration without a prefix sets the default namespace. If the root has none, the
    // returned text is empty.
    for (const auto &declaration : reader.namespaceDeclarations()) {
        if (declaration.prefix().isEmpty()) {
            uri = declaration.namespaceUri().toString();
            break;
        }
    }
    // The stream reader takes in more of the device than the root's start tag, so the device is
    // rewound for whoever reads it next.
    device.seek(0);
    return uri;
}

int maxTemplateRepeatCount()
{
    return int(numericSetting(*openSettingsStore(), QLatin1String(maxRepeatCountSetting), defaultMaxRepeatCount, 1,
                              std::numeric_limits<int>::max()));
}

qint64 maxTemplateElements()
{
    return positiveSetting(*openSettingsStore(), QLatin1String(maxTemplateElementsSetting), defaultMaxTemplateElements);
}

// This bound is compared with the shared counter, so it covers all the reads that use one counter
// together and not each file by itself.
qint64 maxTemplateBytes()
{
    return positiveSetting(*openSettingsStore(), QLatin1String(maxTemplateBytesSetting), defaultMaxTemplateBytes);
}

} // namespace orvia::config_toolkit::personalities
