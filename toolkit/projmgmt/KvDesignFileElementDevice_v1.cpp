/*
 * Takes the MPN from an old-layout Device element, passes over the element's content, and refuses
 * to write by throwing.
 */
#include "toolkit/projmgmt/KvDesignFileElementDevice_v1.h"

#include "toolkit/devicedb/KvXmlParseException.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace orvia::config_toolkit::projmgmt {

KvDesignFileElementDevice_v1::KvDesignFileElementDevice_v1(const QString &mpn)
    : m_mpn(mpn)
{
}

void KvDesignFileElementDevice_v1::readXml(QXmlStreamReader &reader, int)
{
    // The attribute has to be read before skipCurrentElement, which moves the reader to the end
    // tag where the start tag's attributes are gone.
    m_mpn = reader.attributes().value(QStringLiteral("mpn")).toString();
    setModified(false);
    reader.skipCurrentElement();
}

void KvDesignFileElementDevice_v1::writeXml(QXmlStreamWriter &)
{
    throw xml_utils::KvXmlParseException(
        QCoreApplication::translate("KvDesignFileElementDevice_v1",
                                    "'writeXml' is not supported for KvDesignFileElementDevice_v1. Use "
                                    "KvDesignFileElementDevice_v2 for future writes"));
}

} // namespace orvia::config_toolkit::projmgmt
