/*
 * Turns firmware items into C text for a header and a source, and tool items into program calls.
 * Each public writer passes its list to walkItems, which tests the include condition and hands the
 * item to a formatter for its kind. The formatter evaluates the item's fields through one
 * FieldEvaluation, checks once for failure, then builds the text, wraps it in the guard and
 * appends it. Where an item is replicated, replicateForAliases expands its raw pattern again for
 * the instance's aliases, so formatters pass the unevaluated text along with the evaluated one.
 */
#include "toolkit/codegen/KvFirmwareSections.h"

#include "base/KvStringUtils.h"
#include "toolkit/codegen/KvAliasContext.h"
#include "toolkit/codegen/KvGeneratedFileUtils.h"
#include "toolkit/expressions/KvExprContextChain.h"
#include "toolkit/expressions/KvExprEval.h"

#include <QDebug>

namespace orvia::config_toolkit::config_hw::codegen::personality_utils {

using expressions::IKvExprContext;
using expressions::KvExprEval;
using namespace personalities;

namespace {

// Evaluates an item's fields in their order and keeps the first failure; after it nothing more is evaluated.
class FieldEvaluation
{
public:
    explicit FieldEvaluation(IKvExprContext &context)
        : m_context(context)
    {
    }

    // An empty text can be a real value or a failure, so callers check failed() before using what
    // they collected.
    QString text(const QString &field)
    {
        if (failed())
            return QString();
        KvResultOrError<QString> result = KvExprEval::evaluateString(m_context, field);
        return keep(result) ? result.value() : QString();
    }

    // False likewise means either a false condition or a failure; only failed() tells them apart.
    bool flag(const QString &field)
    {
        if (failed())
            return false;
        KvResultOrError<bool> result = KvExprEval::evaluateBool(m_context, field);
        return keep(result) && result.value();
    }

    bool failed() const { return m_error.isFailure(); }
    const KvError &error() const { return m_error; }

private:
    template<typename T> bool keep(const KvResultOrError<T> &result)
    {
        // Reached only while no failure is held, so the assignment cannot replace an earlier
        // error.
        if (result.isFailure())
            m_error = result.error();
        return result.isSuccess();
    }

    IKvExprContext &m_context;
    KvError m_error = KvError::success();
};

template<typename T, typename Format>
KvError walkItems(const KvFirmwareItems<T> &items, IKvExprContext &context, Format format)
{
    for (const KvConditionalFirmware<T> &conditional : items) {
        // The condition is evaluated just before its item, so the fields of an item that is left
        // out are not evaluated and cannot fail the walk.
        const KvResultOrError<bool> included = KvExprEval::evaluateBool(context, conditional.include);
        if (included.isFailure())
            return included.error();
        if (!included.value())
            continue;
        const KvError result = format(conditional.item);
        if (result.isFailure())
            return result;
    }
    return KvError::success();
}

QString defineLine(const QString &name, const QString &value)
{
    return QStringLiteral("#define %1 %2\n").arg(name, value);
}

QString includeLine(const QString &header)
{
    return QStringLiteral("#include \"%1\"\n").arg(header);
}

// Appends one define per alias that maps the alias's name (the pattern expanded for it) to the instance's.
KvError appendAliasDefines(QString &target, const QString &pattern, const QString &name, IKvExprContext &context,
                           const QStringList &aliases)
{
    // Starting the set with the instance's own expansion prevents a define of a name to itself.
    // With the pattern `${INST_NAME}`_Start, instance UART and alias Debug, the result is "#define
    // Debug_Start UART_Start"; a pattern without INST_NAME expands to the same name again and adds
    // nothing.
    std::set<QString> written { name };
    return replicateForAliases(
        pattern, [&](const QString &alias) { target += defineLine(alias, name); }, context, aliases, written);
}

// An item of one value (an include or an instruction): one line for the value and, when replicated, one per
// alias expansion of it, each made by lineOf (which may drop a line by giving an empty text); the lines are
// wrapped in the guard and appended to the target.
template<typename Item, typename LineOf>
KvError writeValueItem(const Item &item, IKvExprContext &context, const QStringList &aliases, QString &target,
                       LineOf lineOf)
{
    FieldEvaluation fields(context);
    const QString value = fields.text(item.value);
    const QString guard = fields.text(item.guard);
    const bool replicate = fields.flag(item.replicateForAliases);
    if (fields.failed())
        return fields.error();

    QString block;
    // The lambda hands lineOf the block built so far, so a line can be checked against those
    // already made for this item.
    const auto addLine = [&](const QString &text) { block += lineOf(text, guard, block); };
    addLine(value);
    KvError result = KvError::success();
    if (replicate) {
        // The evaluated value counts as written, so a value that does not depend on the alias is
        // not repeated.
        std::set<QString> written { value };
        result = replicateForAliases(item.value, addLine, context, aliases, written);
    }
    // An include whose lines are all present already leaves the block empty; skipping it here
    // keeps a guard from being applied to nothing.
    if (!block.isEmpty()) {
        wrapIf(block, guard);
        target += block;
    }
    // A failed alias expansion is returned only now, after the lines made before it were appended.
    return result;
}

KvError writeInclude(const KvPersonalityFwInclude &item, IKvExprContext &context, QString &header,
                     const QStringList &aliases)
{
    return writeValueItem(item, context, aliases, header, [&](const QString &file, const QString &, const QString &block) {
        const QString line = includeLine(file);
        // The comparison covers the whole line with quotes and line break, so "io.h" is not taken
        // as present because "gpio.h" is. The block is searched too, since its lines reach the
        // header only after the whole item is done.
        return header.contains(line) || block.contains(line) ? QString() : line;
    });
}

KvError writeInstruction(const KvPersonalityFwInstruction &item, IKvExprContext &context, QString &source,
                         const QStringList &aliases)
{
    // Without a guard the statement gets its tab here; a guard's block indents it instead.
    return writeValueItem(item, context, aliases, source, [](const QString &value, const QString &guard, const QString &) {
        return (guard.isEmpty() ? QStringLiteral("\t") : QString()) + value + QLatin1Char('\n');
    });
}

KvError writeDefine(const KvPersonalityFwDefine &item, IKvExprContext &context, QString &header, QString &source,
                    const QStringList &aliases)
{
    FieldEvaluation fields(context);
    const QString name = fields.text(item.name);
    const QString value = fields.text(item.value);
    const bool isPublic = fields.flag(item.isPublic);
    const bool preventOverride = fields.flag(item.preventOverride);
    const QString guard = fields.text(item.guard);
    const bool replicate = fields.flag(item.replicateForAliases);
    if (fields.failed())
        return fields.error();

    QString block;
    // For name LED and value 1 the block becomes "#ifndef LED", a tabbed "#define LED 1" and
    // "#endif", so a definition made earlier wins.
    if (preventOverride)
        block = QStringLiteral("#ifndef %1\n\t").arg(name);
    block += defineLine(name, value);
    if (preventOverride)
        block += QStringLiteral("#endif\n");
    KvError result = KvError::success();
    // The alias defines follow the #endif, so they are not subject to the #ifndef, but they do lie
    // within the guard applied next.
    if (replicate)
        result = appendAliasDefines(block, item.name, name, context, aliases);
    wrapIf(block, guard);
    (isPublic ? header : source) += block;
    return result;
}

// The alias defines of a function need its name; without one only a debug message is logged.
KvError appendFunctionAliases(QString &target, const KvPersonalityFwFunction &item, IKvExprContext &context,
                              const QStringList &aliases)
{
    if (item.name.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Cannot use replicateForAliases for ConfigFunction unless the name "
                                             "attribute is set as well: ")
                + item.signature;
        return KvError::success();
    }
    // The name is evaluated separately only for the alias defines; the signature already carries
    // its pattern.
    const KvResultOrError<QString> name = KvExprEval::evaluateString(context, item.name);
    if (name.isFailure())
        return name.error();
    return appendAliasDefines(target, item.name, name.value(), context, aliases);
}

KvError writeFunction(const KvPersonalityFwFunction &item, IKvExprContext &context, QString &header,
                      QString &source, const QStringList &aliases)
{
    // The raw name pattern is put into the signature before evaluation, so both are evaluated as
    // one text: "void %1(void)" with the name `${INST_NAME}`_Start becomes "void
    // `${INST_NAME}`_Start(void)" and then, for instance UART, "void UART_Start(void)".
    const QString signaturePattern = item.name.isEmpty() ? item.signature : item.signature.arg(item.name);
    FieldEvaluation fields(context);
    const QString signature = fields.text(signaturePattern);
    const QString body = fields.text(item.body);
    const bool isPublic = fields.flag(item.isPublic);
    const QString guard = fields.text(item.guard);
    const bool replicate = fields.flag(item.replicateForAliases);
    if (fields.failed())
        return fields.error();

    KvError result = KvError::success();
    // Alias defines are written once: beside the declaration for a public function, so that users
    // of the header see them, and after the definition in the source for a private one.
    if (isPublic) {
        QString declaration = signature + QStringLiteral(";\n");
        if (replicate)
            result = appendFunctionAliases(declaration, item, context, aliases);
        wrapIf(declaration, guard);
        header += declaration;
    }
    // Signature and body are inserted in one arg call, so a "%1" or "%2" inside the body is left
    // alone.
    QString definition = QStringLiteral("%1\n{\n%2\n}\n").arg(signature, body);
    if (result.isSuccess() && replicate && !isPublic)
        result = appendFunctionAliases(definition, item, context, aliases);
    wrapIf(definition, guard);
    source += definition;
    // An error from the alias defines is returned after the declaration and definition were
    // appended, unlike in writeVariable.
    return result;
}

// The initialiser list of a structure or array variable, from "{" to "}".
KvError appendMembers(QString &definition, const KvPersonalityFwVariable &item, bool isArray, IKvExprContext &context)
{
    // A structure member baud of 9600 gives the line ".baud = 9600,"; in an array the name is the
    // index, so name 0 with value 5 gives "[0] = 5,".
    definition += QStringLiteral(" = \n{\n");
    for (const KvPersonalityFwStructMember &member : item.members) {
        // Each member gets its own evaluation; a failure returns at once, so none is carried to
        // the next member.
        FieldEvaluation fields(context);
        // The condition comes first, so the name and value of a member that is left out are not
        // evaluated.
        if (!fields.flag(member.include)) {
            if (fields.failed())
                return fields.error();
            continue;
        }
        const QString name = fields.text(member.name);
        const QString value = fields.text(member.value);
        if (fields.failed())
            return fields.error();
        definition += QLatin1Char('\t')
            + (isArray ? QStringLiteral("[%1]").arg(name) : QStringLiteral(".%1").arg(name))
            + QStringLiteral(" = ") + value + QStringLiteral(",\n");
    }
    // The semicolon is left to the caller, which ends definitions with and without an initialiser
    // in the same way.
    definition += QLatin1Char('}');
    return KvError::success();
}

KvError writeVariable(const KvPersonalityFwVariable &item, IKvExprContext &context, QString &header,
                      QString &source, const QStringList &aliases)
{
    // Both texts are built in local strings and appended only at the end, so a variable that fails
    // anywhere leaves header and source as they were.
    FieldEvaluation fields(context);
    const bool isConst = fields.flag(item.isConst);
    const bool isPublic = fields.flag(item.isPublic);
    const QString guard = fields.text(item.guard);
    const QString type = fields.text(item.type);
    const QString name = fields.text(item.name);
    const bool isArray = fields.flag(item.isArray);
    const bool replicate = fields.flag(item.replicateForAliases);
    if (fields.failed())
        return fields.error();

    const QString constText = isConst ? QStringLiteral("const ") : QString();
    KvError result = KvError::success();
    QString declaration;
    if (isPublic) {
        // The array declaration carries no size; the extern form is valid C without one.
        declaration = QStringLiteral("extern %1%2 %3%4;\n")
                          .arg(constText, type, name, isArray ? QStringLiteral("[]") : QString());
        if (replicate)
            result = appendAliasDefines(declaration, item.name, name, context, aliases);
        wrapIf(declaration, guard);
    }
    if (result.isFailure())
        return result;

    // A private variable becomes static, which keeps its name local to the generated source.
    QString definition = (isPublic ? QString() : QStringLiteral("static ")) + constText + type + QLatin1Char(' ') + name;
    // Members take precedence: when there are any, the value is neither evaluated nor written.
    // With neither members nor a value the variable is defined without an initialiser.
    if (item.members.empty()) {
        if (!item.value.isEmpty()) {
            const KvResultOrError<QString> value = KvExprEval::evaluateString(context, item.value);
            if (value.isFailure())
                return value.error();
            definition += QStringLiteral(" = ") + value.value();
        }
    } else {
        if (isArray)
            definition += QStringLiteral("[]");
        result = appendMembers(definition, item, isArray, context);
        if (result.isFailure())
            return result;
    }
    definition += QStringLiteral(";\n");
    // These defines must follow the semicolon and line break added above, because a preprocessor
    // directive needs a line of its own. Public variables got theirs with the declaration.
    if (replicate && !isPublic) {
        result = appendAliasDefines(definition, item.name, name, context, aliases);
        if (result.isFailure())
            return result;
    }
    wrapIf(definition, guard);
    header += declaration;
    source += definition;
    return KvError::success();
}

} // namespace

// The source parameter is unused but keeps the signature that KvSectionWriter expects, so this
// writer can be run like the others.
KvError writeIncludes(const KvFirmwareItems<KvPersonalityFwInclude> &items, IKvExprContext &context, QString &header,
                      QString &, const QStringList &aliases)
{
    return walkItems(items, context, [&](const KvPersonalityFwInclude &item) {
        return writeInclude(item, context, header, aliases);
    });
}

KvError writeDefines(const KvFirmwareItems<KvPersonalityFwDefine> &items, IKvExprContext &context, QString &header,
                     QString &source, const QStringList &aliases)
{
    return walkItems(items, context, [&](const KvPersonalityFwDefine &item) {
        return writeDefine(item, context, header, source, aliases);
    });
}

KvError writeVariables(const KvFirmwareItems<KvPersonalityFwVariable> &items, IKvExprContext &context,
                       QString &header, QString &source, const QStringList &aliases)
{
    return walkItems(items, context, [&](const KvPersonalityFwVariable &item) {
        return writeVariable(item, context, header, source, aliases);
    });
}

KvError writeFunctions(const KvFirmwareItems<KvPersonalityFwFunction> &items, IKvExprContext &context,
                       QString &header, QString &source, const QStringList &aliases)
{
    return walkItems(items, context, [&](const KvPersonalityFwFunction &item) {
        return writeFunction(item, context, header, source, aliases);
    });
}

KvError writeInstructions(const KvFirmwareItems<KvPersonalityFwInstruction> &items, IKvExprContext &context,
                          QString &, QString &source, const QStringList &aliases)
{
    // Sets these statements off from those already in the source, such as an earlier record's. The
    // test looks at the list and not at the include conditions, so the blank line appears even
    // when all items are then left out.
    if (!source.isEmpty() && !items.empty())
        source += QLatin1Char('\n');
    return walkItems(items, context, [&](const KvPersonalityFwInstruction &item) {
        return writeInstruction(item, context, source, aliases);
    });
}

KvError collectToolInvocations(const KvFirmwareItems<KvPersonalityFwTool> &items, IKvExprContext &context,
                               std::vector<KvToolInvocation> &invocations)
{
    return walkItems(items, context, [&](const KvPersonalityFwTool &item) {
        FieldEvaluation fields(context);
        const QString program = fields.text(item.value);
        std::vector<std::string> arguments;
        // After a failure the remaining arguments come back empty without being evaluated; the
        // check below discards the whole list, so no partly evaluated call is added.
        for (const QString &argument : item.args)
            arguments.push_back(fields.text(argument).toStdString());
        if (fields.failed())
            return fields.error();
        invocations.emplace_back(program.toStdString(), std::move(arguments));
        return KvError::success();
    });
}

KvError replicateForAliases(const QString &pattern, const std::function<void(const QString &)> &emitText,
                            IKvExprContext &context, const QStringList &aliases, std::set<QString> &written)
{
    // The instance's name is read through the evaluator, in the plain context without an alias, to
    // recognise it among the aliases.
    const KvResultOrError<QString> instance = KvExprEval::evaluateString(context, QStringLiteral("`${INST_NAME}`"));
    if (instance.isFailure())
        return instance.error();

    KvAliasContext aliasContext;
    // The alias context stands before the instance's, so it answers INST_NAME first while other
    // names still reach the instance's context. The chain refers to aliasContext, so setting a new
    // alias in the loop is enough to redirect it.
    expressions::KvExprContextChain chain { &aliasContext, &context };
    for (const QString &alias : aliases) {
        // The alias is compared as given, before it is made an identifier; an alias that becomes
        // equal only afterwards is caught by the written set if the caller put the instance's
        // expansion there.
        if (alias == instance.value())
            continue;
        aliasContext.setAlias(toCIdentifier(alias));
        const KvResultOrError<QString> expanded = KvExprEval::evaluateString(chain, pattern);
        if (expanded.isFailure())
            return expanded.error();
        // Two aliases that expand to the same text emit it once. With A_x already in the set,
        // pattern `${INST_NAME}`_x and aliases A and B, only B_x is emitted.
        if (written.insert(expanded.value()).second)
            emitText(expanded.value());
    }
    return KvError::success();
}

QString initFunctionName(const QString &name)
{
    return QStringLiteral("init_") + name;
}

} // namespace orvia::config_toolkit::config_hw::codegen::personality_utils
