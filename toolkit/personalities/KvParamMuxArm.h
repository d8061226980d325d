#pragma once

#include "base/KvError.h"
#include "toolkit/personalities/KvParamChoiceEntry.h"
#include "toolkit/personalities/KvParamMuxArmTemplate.h"

#include <QObject>
#include <QString>

#include <vector>

namespace orvia::config_toolkit::parameters {

class KvParamMux;

// One arm of a mux: its display attributes and, as its value, its connections in the design joined with ";".
// Addressed from outside by the arm id: the mux id, "#MUX#" and the index.
class KvParamMuxArm : public QObject
{
    Q_OBJECT

public:
    KvParamMuxArm(KvParamMux *mux, const personalities::KvParamMuxArmTemplate &armTemplate, int index);

    QString value() const;
    // Replaces the arm's connections; the current value again does nothing.
    KvError setValue(const QString &value);
    // The mux's annotated arm choices, in order.
    std::vector<KvParamChoiceEntry> choices() const;

    int index() const { return m_index; }
    QString armId() const;
    const personalities::KvParamMuxArmTemplate *armTemplate() const { return m_armTemplate; }
    KvParamMux *mux() const { return m_mux; }
    const QString &name() const { return m_name; }
    const QString &description() const { return m_description; }
    const QString &group() const { return m_group; }
    bool visible() const { return m_visible; }
    bool inSummary() const { return m_inSummary; }
    bool canBeEmpty() const { return m_canBeEmpty; }

signals:
    void modified();

private:
    friend class KvParamMux;

    KvParamMux *m_mux;
    const personalities::KvParamMuxArmTemplate *m_armTemplate;
    int m_index;
    QString m_name;
    QString m_description;
    QString m_group;
    bool m_visible = false;
    bool m_inSummary = false;
    bool m_canBeEmpty = false;
};

} // namespace orvia::config_toolkit::parameters
