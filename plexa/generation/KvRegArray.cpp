/*
 * Describes a C array as a group whose members are the registers "[0]", "[1]" and so on, all of
 * one width. The constructor stores the properties and the width before build creates the elements
 * from them.
 */
#include "plexa/generation/KvRegArray.h"

#include "plexa/generation/KvDefineWriter.h"
#include "plexa/generation/KvRegister.h"

namespace orvia::plexa {

KvRegArray::KvRegArray(const KvConfiguration *configuration, std::vector<common::KvProperty *> elementProperties,
                       int elementSize, const QString &name)
    : KvRegGroup(configuration)
    , m_elementProperties(std::move(elementProperties))
    , m_elementSize(elementSize)
{
    this->name = name;
    // Without this the default "." would come between name and index, giving "name.[0]" in place
    // of "name[0]".
    pathSuffix.clear();
    build();
}

void KvRegArray::setHostAccess(int access)
{
    // Elements copy the access when they are created, so a later change has to be passed on to
    // each of them.
    hostAccess = access;
    for (const auto &child : children())
        child->hostAccess = access;
}

void KvRegArray::writeInitializer(KvDefineWriter &writer, int indent) const
{
    writer.writeIndent(indent);
    writer.writeFormatted(".%1 = { ", name);
    // The cast relies on createItems adding nothing but KvRegister elements. Values 1 and 2 give
    // "{ 1, 2, },"; C allows the comma after the last element.
    for (const auto &child : children())
        writer.writeFormatted("%1, ", static_cast<const KvRegister &>(*child).valueText());
    writer.writeTextLine("},");
}

void KvRegArray::createItems()
{
    for (std::size_t i = 0; i < m_elementProperties.size(); ++i) {
        auto *element = new KvRegister(m_elementProperties[i], m_elementSize, QStringLiteral("[%1]").arg(i));
        element->hostAccess = hostAccess;
        addItem(element);
    }
}

} // namespace orvia::plexa
