/*
 * Implements a structure as a tree node that owns its members and passes most operations on to
 * them. A concrete constructor calls build, which creates the members, assigns their relative
 * offsets and computes the size. Absolute offsets come later, when setBaseOffset runs down the
 * tree. Image access, property transfer, initialisers and report rows all visit the members in
 * declaration order.
 */
#include "plexa/generation/KvRegGroup.h"

#include "plexa/generation/KvDefineWriter.h"
#include "plexa/generation/KvRegister.h"

#include <QHash>

#include <algorithm>

namespace orvia::plexa {

KvRegGroup::KvRegGroup(const KvConfiguration *configuration)
    : configuration(configuration)
{
    resetRequired = false;
    isGroup = true;
}

void KvRegGroup::setBaseOffset(quint64 base)
{
    // Must run before the loop, because the members take this group's absolute offset as their
    // base.
    KvRegItem::setBaseOffset(base);
    for (const auto &child : m_children)
        child->setBaseOffset(absoluteOffset);
}

int KvRegGroup::alignment() const
{
    return m_groupAlignment;
}

quint64 KvRegGroup::writeBytes(quint8 *image, quint64 position, quint64) const
{
    // The position is where this group starts in the image, and each member adds its own offset to
    // it. Padding between members is neither written nor counted, so the sum can be smaller than
    // the group's size.
    quint64 written = 0;
    for (const auto &child : m_children)
        written += child->writeBytes(image, position + child->relativeOffset, child->size);
    return written;
}

quint64 KvRegGroup::readBytes(const quint8 *image, quint64 position, quint64)
{
    quint64 read = 0;
    for (const auto &child : m_children)
        read += child->readBytes(image, position + child->relativeOffset, child->size);
    return read;
}

void KvRegGroup::pushToProperty(bool force)
{
    for (const auto &child : m_children)
        child->pushToProperty(force);
}

void KvRegGroup::pullFromProperty()
{
    for (const auto &child : m_children)
        child->pullFromProperty();
}

void KvRegGroup::storePropertyProjectValue()
{
    for (const auto &child : m_children)
        child->storePropertyProjectValue();
}

void KvRegGroup::restorePropertyProjectValue()
{
    for (const auto &child : m_children)
        child->restorePropertyProjectValue();
}

void KvRegGroup::writeInitializer(KvDefineWriter &writer, int indent) const
{
    // A group without a name, such as an array element, gets a plain brace; a named one is written
    // as a designated member.
    if (name.isEmpty())
        writer.writeIndentedLine(indent, "{");
    else
        writer.writeIndentedFormattedLine(indent, ".%1 = {", name);
    writeMemberInitializers(writer, indent + 4);
    writer.writeIndentedLine(indent, "},");
}

void KvRegGroup::writeHtmlRows(KvDefineWriter &writer, const QString &namePrefix) const
{
    KvRegItem::writeHtmlRows(writer, namePrefix);
    // Nested prefixes add up: a list named "position" with an empty suffix and an unnamed element
    // with the suffix "[0]." give "position[0].x" for the member x.
    const QString prefix = namePrefix + name + pathSuffix;
    for (const auto &child : m_children)
        child->writeHtmlRows(writer, prefix);
}

bool KvRegGroup::compareWithImage(bool fullAccess, std::vector<int> &accessMap, const std::vector<quint8> &image) const
{
    bool resetNeeded = false;
    // The member's call stands on the left of || so that it is made for every member. The other
    // way round, the first member needing a reset would keep the later ones from being compared.
    for (const auto &child : m_children)
        resetNeeded = child->compareWithImage(fullAccess, accessMap, image) || resetNeeded;
    return resetNeeded;
}

void KvRegGroup::writeMemberInitializers(KvDefineWriter &writer, int indent) const
{
    for (const auto &child : m_children)
        child->writeInitializer(writer, indent);
}

void KvRegGroup::addItem(KvRegItem *item)
{
    // The group deletes the item in the end, so it must come from new and have no other owner.
    // Offsets are assigned only in build, so members belong in createItems.
    m_children.emplace_back(item);
}

KvRegister *KvRegGroup::addRegister(common::KvProperty *property, int byteSize, const char *name)
{
    // Member names are a few fixed texts repeated for every sensor and widget: one shared copy each.
    static QHash<const char *, QString> names;
    // The key is the address, not the characters, so a name must be a string literal; a reused
    // buffer would bring back the text it held first.
    auto known = names.find(name);
    if (known == names.end())
        known = names.insert(name, QString::fromLatin1(name));
    auto *reg = new KvRegister(property, byteSize, known.value());
    addItem(reg);
    return reg;
}

void KvRegGroup::build()
{
    // Call build only once per group, since a second call would append all members again.
    createItems();
    m_groupAlignment = 1;
    for (const auto &child : m_children)
        m_groupAlignment = std::max(m_groupAlignment, child->alignment());
    // Nested groups have run their own build by now, so their size and alignment are final.
    // Members of 1, 2 and 1 bytes, aligned to their size, get the offsets 0, 2 and 4; the end at 5
    // is then rounded up to a size of 6.
    quint64 offset = 0;
    for (const auto &child : m_children) {
        offset = alignUp(offset, child->alignment());
        child->relativeOffset = offset;
        offset += child->size;
    }
    // The padding at the end keeps the next element of an array aligned. A group without members
    // has alignment 1 and size 0.
    size = alignUp(offset, m_groupAlignment);
    for (const auto &child : m_children) {
        // Nested groups are skipped because they pulled their registers in their own build.
        if (!child->isGroup)
            child->pullFromProperty();
    }
}

} // namespace orvia::plexa
