/*
 * Sets up a live parameter from its custom template, taking literal arguments at once and queuing
 * a step for each argument that is an expression.
 */
#include "toolkit/personalities/KvParamCustom.h"

#include "base/KvStringUtils.h"

namespace orvia::config_toolkit::parameters {

KvParamCustom::KvParamCustom(const personalities::KvParamTemplateCustom &paramTemplate, QObject *parent)
    : KvParam(paramTemplate, parent)
    , m_template(&paramTemplate)
{
    resolveText(paramTemplate.path(), m_path);
    resolveFlag(paramTemplate.modal(), m_modal);
    // Argument steps go to the front, so they run first, the last argument first.
    const QStringList &arguments = paramTemplate.arguments();
    for (int i = 0; i < arguments.size(); ++i) {
        if (!isExpression(arguments[i])) {
            m_arguments.append(arguments[i]);
            continue;
        }
        // Reserves the slot, so later arguments keep their index and the step has an element to
        // write to when it runs.
        m_arguments.append(QString());
        prependStep(stringStep(arguments[i], [this, i](const QString &value) { m_arguments[i] = value; }));
    }
}

} // namespace orvia::config_toolkit::parameters

#include "moc_KvParamCustom.cpp"
