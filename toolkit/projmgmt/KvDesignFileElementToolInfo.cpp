/*
 * Reads the tool version stored in a design file and writes the running tool's version in its
 * place. The two are kept in separate members, so a load does not change what the next save
 * writes.
 */
#include "toolkit/projmgmt/KvDesignFileElementToolInfo.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace orvia::config_toolkit::projmgmt {

KvDesignFileElementToolInfo::KvDesignFileElementToolInfo(const KvVersion &toolVersion)
    : m_toolVersion(toolVersion)
{
}

void KvDesignFileElementToolInfo::readXml(QXmlStreamReader &reader, int)
{
    const QString text = reader.attributes().value(QStringLiteral("version")).toString();
    const auto version = KvVersion::fromString(text);
    if (version.isFailure()) {
        reader.raiseError(QCoreApplication::translate("KvDesignFileElementToolInfo",
                                                      "Unable to parse '%1' as a tool version. %2")
                              .arg(text, version.message()));
        // m_fileToolVersion keeps its earlier value here, which is empty if no read has succeeded
        // yet.
        return;
    }
    m_fileToolVersion = version.value();
    reader.skipCurrentElement();
}

void KvDesignFileElementToolInfo::writeXml(QXmlStreamWriter &writer)
{
    writer.writeEmptyElement(elementName());
    writer.writeAttribute(QStringLiteral("version"), m_toolVersion.toString(true));
    setModified(false);
}

} // namespace orvia::config_toolkit::projmgmt
