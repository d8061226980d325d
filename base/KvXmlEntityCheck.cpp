#include "base/KvXmlEntityCheck.h"

#include "base/KvXmlEncoding.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QIODevice>
#include <QLatin1String>
#include <QString>
#include <QXmlStreamReader>

#include <string_view>

namespace orvia::config_toolkit {

namespace {

const QLatin1String entityDeclarationStart("<!ENTITY");

// What a prolog scan found out; undecided when the text ended inside the prolog.
enum class PrologVerdict { NoEntities, DeclaresEntities, Undecided };

// Entities are declared only in the document type declaration, which comes before the root element.
PrologVerdict scanProlog(QXmlStreamReader &reader)
{
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Parameter entities are not listed among the declarations but are named in the text.
            if (reader.entityDeclarations().isEmpty() && !reader.text().contains(entityDeclarationStart))
                return PrologVerdict::NoEntities;
            return PrologVerdict::DeclaresEntities;
        case QXmlStreamReader::StartElement:
            return PrologVerdict::NoEntities;
        case QXmlStreamReader::Invalid:
            // A malformed document fails in the reader itself before any entity is expanded.
            return reader.error() == QXmlStreamReader::PrematureEndOfDocumentError ? PrologVerdict::Undecided
                                                                                   : PrologVerdict::NoEntities;
        default:
            break;
        }
    }
    return PrologVerdict::NoEntities;
}

// Whether UTF-8 content may hold a document type declaration, the only place where entities are declared. The XML
// reader knows the keyword in capitals only; any "<!D" or "<!d" is taken as one here.
bool mayHoldDocumentType(const QByteArray &content)
{
    const std::string_view text(content.constData(), std::size_t(content.size()));
    for (auto at = text.find("<!"); at != std::string_view::npos; at = text.find("<!", at + 2)) {
        if (at + 2 < text.size() && (text[at + 2] == 'D' || text[at + 2] == 'd'))
            return true;
    }
    return false;
}

// Enough for any prolog of this system's files; a device that cannot seek is peeked at no further.
constexpr qint64 maxPeekedProlog = 1024 * 1024;

} // namespace

bool declaresXmlEntities(const QByteArray &content)
{
    // Content without a document type declaration declares nothing: the reader's scan of the prolog, which decodes
    // the whole text, is spared.
    if (decodesAsUtf8(content) && !mayHoldDocumentType(content))
        return false;
    QXmlStreamReader reader(content);
    return scanProlog(reader) == PrologVerdict::DeclaresEntities;
}

bool declaresXmlEntities(const QString &text)
{
    QXmlStreamReader reader(text);
    return scanProlog(reader) == PrologVerdict::DeclaresEntities;
}

bool declaresXmlEntities(QIODevice &device)
{
    if (device.isSequential()) {
        const QByteArray start = device.peek(maxPeekedProlog);
        QXmlStreamReader reader(start);
        const PrologVerdict verdict = scanProlog(reader);
        if (verdict == PrologVerdict::Undecided)
            return start.contains(entityDeclarationStart.data());
        return verdict == PrologVerdict::DeclaresEntities;
    }
    const qint64 position = device.pos();
    QXmlStreamReader reader(&device);
    const bool declares = scanProlog(reader) == PrologVerdict::DeclaresEntities;
    device.seek(position);
    return declares;
}

QString xmlEntitiesRefusedMessage(const QString &path)
{
    return QCoreApplication::translate("orvia::config_toolkit::KvXmlEntityCheck",
                                       "%1: The file declares XML entities, which this file type does not use.")
        .arg(path);
}

} // namespace orvia::config_toolkit
