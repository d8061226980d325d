/*
 * Turns the texts of a template into the live state of a parameter. The constructor copies literal
 * texts straight into the fields and, unless the template is verbatim, turns expressions into
 * steps in m_steps, which evaluate() later runs with the evaluator it is given. Steps run in list
 * order, so one can rely on fields that earlier ones have set; derived classes add theirs at
 * either end. Values set from outside go through setValue(), which stores the text, emits
 * modified() and then notifies the design context.
 */
#include "toolkit/personalities/KvParam.h"

#include "base/KvStringUtils.h"
#include "toolkit/personalities/KvEmptyDesignContext.h"
#include "toolkit/personalities/KvParamTemplate.h"

#include <QVariant>

namespace orvia::config_toolkit::parameters {

using expressions::KvExprItem;
using expressions::KvExprKind;

namespace {

// The item as a failure carrying its text, or success.
KvError failureOf(const KvExprItem &item)
{
    if (item.kind() == KvExprKind::ERROR)
        return KvError(-1, item.value().toString());
    return KvError::success();
}

// A step that evaluates the text as the kind and hands the converted value to the setter.
template<typename T>
KvParamEvaluationStep typedStep(const QString &text, KvExprKind kind, T (*convert)(const QVariant &),
                                std::function<void(const T &)> store)
{
    // The text, kind and setter are captured by value because the step can outlive this call and
    // be run many times from m_steps.
    return [text, kind, convert, store = std::move(store)](const KvParamEvaluator &evaluator) {
        const KvExprItem item = evaluator(text, kind);
        KvError result = failureOf(item);
        if (result.code == 0)
            store(convert(item.value()));
        return result;
    };
}

} // namespace

KvParam::KvParam(const personalities::KvParamTemplate &paramTemplate, QObject *parent)
    : QObject(parent)
    , m_verbatim(paramTemplate.isVerbatim())
    , m_ownedContext(std::make_unique<personalities::KvEmptyDesignContext>())
    , m_context(m_ownedContext.get())
{
    resolveText(paramTemplate.name(), m_name);
    resolveText(paramTemplate.group(), m_group);
    resolveText(paramTemplate.description(), m_description);
    resolveFlag(paramTemplate.visible(), m_visible);
    // Pending true lets setValue() accept a value before the first evaluation has decided whether
    // the parameter is editable.
    resolveFlag(paramTemplate.editable(), m_editable, true);
    resolveFlag(paramTemplate.inSummary(), m_inSummary);
    // The default's step comes after the flags because it reads m_editable, which an earlier step
    // may have just evaluated. A literal default is assigned directly and leaves valueSet() false,
    // whereas an evaluated one goes through storeValue() and sets it.
    if (evaluates(paramTemplate.defaultValue()))
        appendStep(defaultStep(paramTemplate.defaultValue()));
    else
        m_value = paramTemplate.defaultValue();
}

KvParam::~KvParam() = default;

QString KvParam::value() const
{
    return m_value;
}

validation::KvConstraintList KvParam::connections() const
{
    return {};
}

KvError KvParam::setValue(const QString &value)
{
    if (m_value == value)
        return KvError::success();
    if (m_editable) {
        // The value is in place before the signal and paramChanged(), so whoever they reach reads
        // the new text from value().
        storeValue(value);
        emit modified();
        m_context->paramChanged();
        if (m_editable)
            return KvError::success();
    }
    return KvError(-1, tr("Parameter '%1' is readonly and cannot be modified").arg(id()));
}

KvError KvParam::applyValue(const QString &value)
{
    return setValue(value);
}

std::vector<KvParamIssue> KvParam::validate() const
{
    return {};
}

void KvParam::storeValue(const QString &value)
{
    m_value = value;
    m_valueSet = true;
}

QString KvParam::id() const
{
    // paramTemplate() is pure virtual in this class, so id() must not be called from this
    // constructor, where the derived override is not yet in force.
    return paramTemplate()->id();
}

KvError KvParam::evaluate(const KvParamEvaluator &evaluator)
{
    KvError result = KvError::success();
    for (const KvParamEvaluationStep &step : m_steps) {
        result = step(evaluator);
        if (result.code != 0)
            return result;
    }
    return result;
}

void KvParam::setDesignContext(personalities::IKvPersonalityDesignContext *context)
{
    // Without a context the parameter goes back to an empty one of its own, so that it always has one to ask.
    m_ownedContext = context ? nullptr : std::make_unique<personalities::KvEmptyDesignContext>();
    m_context = context ? context : m_ownedContext.get();
}

KvParamIssue KvParam::makeIssue(const KvError &error) const
{
    return KvParamIssue { error.code, error.message(), id(), {} };
}

bool KvParam::isExpression(const QString &text)
{
    return text.contains(QLatin1String("`${"));
}

bool KvParam::evaluates(const QString &text) const
{
    return !m_verbatim && isExpression(text);
}

void KvParam::appendStep(KvParamEvaluationStep step)
{
    m_steps.push_back(std::move(step));
}

void KvParam::prependStep(KvParamEvaluationStep step)
{
    m_steps.insert(m_steps.begin(), std::move(step));
}

KvParamEvaluationStep KvParam::stringStep(const QString &text, std::function<void(const QString &)> store)
{
    return typedStep<QString>(
        text, KvExprKind::STRING, [](const QVariant &value) { return value.toString(); }, std::move(store));
}

KvParamEvaluationStep KvParam::boolStep(const QString &text, std::function<void(bool)> store)
{
    return typedStep<bool>(
        text, KvExprKind::BOOL, [](const QVariant &value) { return value.toBool(); }, std::move(store));
}

KvParamEvaluationStep KvParam::floatStep(const QString &text, std::function<void(double)> store)
{
    return typedStep<double>(
        text, KvExprKind::FLOAT, [](const QVariant &value) { return value.toDouble(); }, std::move(store));
}

void KvParam::resolveText(const QString &text, QString &field)
{
    if (!evaluates(text)) {
        field = text;
        return;
    }
    field.clear();
    // The step keeps a reference to the field, so the field has to live as long as the step list;
    // members of the same parameter do.
    appendStep(stringStep(text, [&field](const QString &value) { field = value; }));
}

void KvParam::resolveFlag(const QString &text, bool &field, bool pending)
{
    if (!evaluates(text)) {
        field = stringToBool(text);
        return;
    }
    field = pending;
    appendStep(boolStep(text, [&field](bool value) { field = value; }));
}

// A read-only parameter always follows its default; an editable one only until a value is stored.
KvParamEvaluationStep KvParam::defaultStep(const QString &text)
{
    return [this, text](const KvParamEvaluator &evaluator) {
        // m_editable is read when the step runs, not when it is built. Evaluating the default sets
        // m_valueSet through storeValue(), so while the parameter is editable later passes skip
        // the default; with m_editable false each pass stores it anew.
        if (m_editable && m_valueSet)
            return KvError::success();
        return stringStep(text, [this](const QString &value) { storeValue(value); })(evaluator);
    };
}

} // namespace orvia::config_toolkit::parameters

#include "moc_KvParam.cpp"
