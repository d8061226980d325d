#include "toolkit/devicedb/KvXmlMessageHandler.h"

#include <QCoreApplication>
#include <QSourceLocation>
#include <QXmlStreamReader>

namespace orvia::config_toolkit::xml_utils {

namespace {

// The validator writes its descriptions as XHTML (keywords in spans, special characters as entities); the
// messages are plain text: the description's characters alone. A description that is not such a document is kept.
QString plainDescription(const QString &description)
{
    if (!description.startsWith(QLatin1String("<html")))
        return description;
    QXmlStreamReader reader(description);
    QString plain;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::Characters)
            plain += reader.text();
    }
    return reader.hasError() ? description : plain.trimmed();
}

} // namespace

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
                               QString::number(sourceLocation.column()), plainDescription(description)));
}

} // namespace orvia::config_toolkit::xml_utils
