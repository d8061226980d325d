#pragma once

#include "base/KvError.h"

#include <QAbstractMessageHandler>
#include <QStringList>

namespace orvia::config_toolkit::xml_utils {

// Collects the warnings and fatal errors of a schema validation as "In file %1, line %2, column %3: %4".
class KvXmlMessageHandler : public QAbstractMessageHandler
{
public:
    KvXmlMessageHandler() = default;
    ~KvXmlMessageHandler() override;

    // Success when nothing was kept, else a failure with the kept messages one per line.
    KvError result() const;

protected:
    void handleMessage(QtMsgType type, const QString &description, const QUrl &identifier,
                       const QSourceLocation &sourceLocation) override;

private:
    QStringList m_messages;
};

} // namespace orvia::config_toolkit::xml_utils
