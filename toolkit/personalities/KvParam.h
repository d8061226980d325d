#pragma once

#include "base/KvError.h"
#include "toolkit/personalities/KvConstraintList.h"
#include "toolkit/personalities/KvParamEvaluator.h"
#include "toolkit/personalities/KvParamIssue.h"
#include "toolkit/personalities/KvParamKind.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace orvia::config_toolkit::personalities {
class IKvPersonalityDesignContext;
class KvParamTemplate;
} // namespace orvia::config_toolkit::personalities

namespace orvia::config_toolkit::parameters {

// A live parameter of a personality: one configurable value kept as text, with the presentation attributes of its
// template. Attributes written as expressions become evaluation steps that evaluate() runs; until then they hold
// their pending values. What the parameter sees of the design comes through its design context, which is an
// empty one of its own until the personality hands over the design's.
class KvParam : public QObject
{
    Q_OBJECT

public:
    ~KvParam() override;

    // The kind number (KvParamKind).
    virtual int kind() const = 0;
    virtual QString value() const;
    // The constraints that the parameter's connections impose on the connected personalities.
    virtual validation::KvConstraintList connections() const;
    // Stores the value when the parameter is editable, then tells its listeners and the design; storing the
    // current value again does nothing.
    virtual KvError setValue(const QString &value);
    // setValue of a value that may come from another device or design.
    virtual KvError applyValue(const QString &value);
    virtual std::vector<KvParamIssue> validate() const;
    virtual const personalities::KvParamTemplate *paramTemplate() const = 0;
    // Stores the text without any check or signal.
    virtual void storeValue(const QString &value);

    QString id() const;
    const QString &name() const { return m_name; }
    const QString &group() const { return m_group; }
    const QString &description() const { return m_description; }
    bool visible() const { return m_visible; }
    bool editable() const { return m_editable; }
    bool inSummary() const { return m_inSummary; }
    bool valueSet() const { return m_valueSet; }

    // Runs the evaluation steps in order and stops at the first failure, which it returns.
    KvError evaluate(const KvParamEvaluator &evaluator);

    // Keeps the context without owning it; the parameter's own empty context is deleted. A null context gives the
    // parameter a new empty one.
    void setDesignContext(personalities::IKvPersonalityDesignContext *context);
    personalities::IKvPersonalityDesignContext *designContext() const { return m_context; }

    // Whether a template text is an expression: it holds "`${".
    static bool isExpression(const QString &text);

signals:
    void modified();

protected:
    KvParam(const personalities::KvParamTemplate &paramTemplate, QObject *parent);

    // The finding of a failed check of this parameter.
    KvParamIssue makeIssue(const KvError &error) const;

    void appendStep(KvParamEvaluationStep step);
    void prependStep(KvParamEvaluationStep step);

    // Steps that evaluate a text as one kind and hand the converted value to the setter; an ERROR item fails the
    // step with its text and leaves the field alone.
    static KvParamEvaluationStep stringStep(const QString &text, std::function<void(const QString &)> store);
    static KvParamEvaluationStep boolStep(const QString &text, std::function<void(bool)> store);
    static KvParamEvaluationStep floatStep(const QString &text, std::function<void(double)> store);

    // A text attribute: copied when literal; empty with a step appended at the end when an expression.
    void resolveText(const QString &text, QString &field);
    // A flag attribute: "true" in any case when literal; the pending value with a step appended when an
    // expression.
    void resolveFlag(const QString &text, bool &field, bool pending = false);

    QString m_value;

private:
    KvParamEvaluationStep defaultStep(const QString &text);
    // An expression text of a template whose texts are not taken verbatim.
    bool evaluates(const QString &text) const;

    bool m_verbatim = false;
    std::unique_ptr<personalities::IKvPersonalityDesignContext> m_ownedContext;
    personalities::IKvPersonalityDesignContext *m_context = nullptr;
    std::vector<KvParamEvaluationStep> m_steps;
    QString m_name;
    QString m_group;
    QString m_description;
    bool m_visible = false;
    bool m_editable = false;
    bool m_inSummary = false;
    bool m_valueSet = false;
};

} // namespace orvia::config_toolkit::parameters
