#pragma once

#include "toolkit/personalities/KvParamTemplate.h"

#include <QStringList>

namespace orvia::config_toolkit::personalities {

// The template of a custom parameter ("ParamCustom"): a program the user runs to pick the value, with its
// arguments (the "value" of each "Arg" child, in order).
class KvParamTemplateCustom : public KvParamTemplate
{
public:
    KvParamTemplateCustom(const QString &id, const QString &name, const QString &group, const QString &description,
                          const QString &defaultValue, const QString &visible, const QString &editable,
                          const QString &inSummary, const QString &path, const QString &modal, QStringList arguments);

    std::unique_ptr<parameters::KvParam> createParam() const override;

    const QString &path() const { return m_path; }
    const QString &modal() const { return m_modal; }
    const QStringList &arguments() const { return m_arguments; }

private:
    QString m_path;
    QString m_modal;
    QStringList m_arguments;
};

} // namespace orvia::config_toolkit::personalities
