#pragma once

#include "toolkit/personalities/KvParam.h"
#include "toolkit/personalities/KvParamTemplateCustom.h"

#include <QStringList>

namespace orvia::config_toolkit::parameters {

// A parameter whose value the user picks with a program of the template: its path, whether it runs modally and
// its arguments, each a literal or an expression.
class KvParamCustom : public KvParam
{
    Q_OBJECT

public:
    explicit KvParamCustom(const personalities::KvParamTemplateCustom &paramTemplate, QObject *parent = nullptr);

    int kind() const override { return KvParamKind::Custom; }
    const personalities::KvParamTemplateCustom *paramTemplate() const override { return m_template; }

    const QString &path() const { return m_path; }
    bool modal() const { return m_modal; }
    const QStringList &arguments() const { return m_arguments; }

private:
    const personalities::KvParamTemplateCustom *m_template;
    QString m_path;
    bool m_modal = false;
    QStringList m_arguments;
};

} // namespace orvia::config_toolkit::parameters
