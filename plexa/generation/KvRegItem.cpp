/*
 * Holds the behaviour that register-map items share: placing an item at an absolute offset,
 * writing its report row and comparing its value with a byte image. The comparison works on
 * serialised bytes through the virtual writeBytes, so absoluteOffset must be set by setBaseOffset
 * beforehand. The static helpers do the size and alignment arithmetic for laying items out.
 */
#include "plexa/generation/KvRegItem.h"

#include "plexa/generation/KvDefineWriter.h"

#include <algorithm>
#include <stdexcept>

namespace orvia::plexa {

namespace {

QString accessText(int access)
{
    switch (access) {
    case 0:
        return QStringLiteral("RO");
    case 1:
        return QStringLiteral("RW");
    default:
        return QStringLiteral("[Unknown value]");
    }
}

} // namespace

void KvRegItem::setBaseOffset(quint64 base)
{
    absoluteOffset = base + relativeOffset;
}

void KvRegItem::writeHtmlRows(KvDefineWriter &writer, const QString &namePrefix) const
{
    // An item without a C type gets no row of its own.
    if (cType.isEmpty())
        return;
    const QString cells[] = { cType,
                              namePrefix + name,
                              QString::number(size),
                              QString::number(absoluteOffset),
                              accessText(hostAccess),
                              resetRequired ? QStringLiteral("Y") : QStringLiteral("N") };
    writer.writeText("<tr>");
    for (const QString &cell : cells)
        writer.writeFormatted("<td>%1</td>", cell.toHtmlEscaped());
    writer.writeText("</tr>");
}

bool KvRegItem::compareWithImage(bool fullAccess, std::vector<int> &accessMap, const std::vector<quint8> &image) const
{
    int access = hostAccess;
    // Without full access, an item that needs a reset is marked read-only, so the result below is
    // then false for it.
    if (!fullAccess && resetRequired)
        access = 0;
    // An image that is empty or ends before the item counts as different: an item of 2 bytes at
    // offset 4 needs at least 6 image bytes to be compared.
    if (!image.empty() && image.size() >= absoluteOffset + size) {
        std::vector<quint8> buffer(size);
        writeBytes(buffer.data(), 0, size);
        if (std::equal(buffer.cbegin(), buffer.cend(), image.cbegin() + static_cast<std::ptrdiff_t>(absoluteOffset)))
            return false;
    }
    // Marks past the end of the map are dropped, not written.
    const quint64 end = std::min<quint64>(absoluteOffset + size, accessMap.size());
    for (quint64 i = absoluteOffset; i < end; ++i)
        accessMap[i] = access;
    return resetRequired && access == 1;
}

bool KvRegItem::computeAccessMap(bool fullAccess, std::vector<int> &accessMap, const std::vector<quint8> &image) const
{
    // Only entries added by the resize become 0; those already in the map keep their value.
    accessMap.resize(size, 0);
    return compareWithImage(fullAccess, accessMap, image);
}

int KvRegItem::checkByteSize(int byteSize)
{
    if (byteSize != 1 && byteSize != 2 && byteSize != 4)
        throw std::runtime_error("Unhandled register byte size");
    return byteSize;
}

int KvRegItem::alignmentOf(int byteSize)
{
    if (byteSize != 1 && byteSize != 2 && byteSize != 4)
        throw std::runtime_error("Unhandled register size");
    return byteSize;
}

quint64 KvRegItem::byteCount(quint64 bits)
{
    return (bits + 7) / 8;
}

quint64 KvRegItem::alignUp(quint64 offset, int alignment)
{
    const quint64 step = static_cast<quint64>(alignmentOf(alignment));
    // Offset 5 with alignment 4 gives (5 + 3) / 4 * 4 = 8, while 8 stays 8.
    return (offset + step - 1) / step * step;
}

} // namespace orvia::plexa
