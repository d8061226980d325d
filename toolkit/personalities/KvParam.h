#pragma once

#include <QObject>
#include <QString>

namespace orvia::config_toolkit::parameters {

// A live parameter of a placed personality; so far only its current value text.
class KvParam : public QObject
{
public:
    explicit KvParam(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    virtual QString value() const { return m_value; }

protected:
    QString m_value;
};

} // namespace orvia::config_toolkit::parameters
