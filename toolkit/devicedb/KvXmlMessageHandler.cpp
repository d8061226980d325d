#include "toolkit/devicedb/KvXmlMessageHandler.h"

#include <QCoreApplication>
#include <QSourceLocation>

namespace orvia::config_toolkit::xml_utils {

KvXmlMessageHandler::~KvXmlMessageHandler() = default;

KvError KvXmlMessageHandler::result() const
{
    if (m_messages.isEmpty())
        return KvError::success();
    return KvError(m_messages.join(QLatin1Char('\n')));
}

void KvXmlMessageHandler::handleMessage(QtMsgType type, const QString &description, const QUrl &,
                                        const QSourceLocation &sourceLocation)
{
    if (type != QtWarningMsg && type != QtFatalMsg)
        return;
    m_messages.append(QCoreApplication::translate("orvia::config_toolkit::xml_utils::KvXmlMessageHandler",
                                                  "In file %1, line %2, column %3: %4")
                          .arg(sourceLocation.uri().toString(), QString::number(sourceLocation.line()),
                               QString::number(sourceLocation.column()), description));
}

} // namespace orvia::config_toolkit::xml_utils
