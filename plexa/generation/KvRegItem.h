#pragma once

#include <QString>

#include <vector>

namespace orvia::plexa {

class KvDefineWriter;

// One member of a C structure of the touch middleware in the register map: a register, a structure or an
// array. Items know their C layout (offsets, size, alignment), write their designated initialiser and their
// rows of the register-map report, and exchange values with a byte image of the structure and with the
// configuration properties they show.
class KvRegItem
{
public:
    KvRegItem() = default;
    virtual ~KvRegItem() = default;

    KvRegItem(const KvRegItem &) = delete;
    KvRegItem &operator=(const KvRegItem &) = delete;

    // absoluteOffset := base + relativeOffset (groups pass their own on to their children).
    virtual void setBaseOffset(quint64 base);
    virtual int alignment() const = 0;
    // Serialises into image[position...], at most length bytes; returns the bytes written.
    virtual quint64 writeBytes(quint8 *image, quint64 position, quint64 length) const = 0;
    // Reads from image[position...], at most length bytes; returns the bytes read.
    virtual quint64 readBytes(const quint8 *image, quint64 position, quint64 length) = 0;
    // Gives the bound properties the values; without force only the properties the user cannot edit.
    virtual void pushToProperty(bool force) = 0;
    virtual void pullFromProperty() = 0;
    virtual void storePropertyProjectValue() = 0;
    virtual void restorePropertyProjectValue() = 0;
    virtual void writeInitializer(KvDefineWriter &writer, int indent) const = 0;
    // One report row for a register: type, full name, size, offset, access, reset.
    virtual void writeHtmlRows(KvDefineWriter &writer, const QString &namePrefix) const;
    // Marks the item's bytes in the access map with the host's access unless the image already holds the
    // item's value; true when a changed byte needs a reset.
    virtual bool compareWithImage(bool fullAccess, std::vector<int> &accessMap, const std::vector<quint8> &image) const;

    // Sizes the access map to the item and marks it (the root only: marks go to absolute offsets).
    bool computeAccessMap(bool fullAccess, std::vector<int> &accessMap, const std::vector<quint8> &image) const;

    // Throw "Unhandled register byte size" / "Unhandled register size" for widths other than 1, 2 and 4.
    static int checkByteSize(int byteSize);
    static int alignmentOf(int byteSize);
    static quint64 byteCount(quint64 bits);
    // The offset rounded up to the alignment (1, 2 or 4).
    static quint64 alignUp(quint64 offset, int alignment);

    quint64 absoluteOffset = 0;
    quint64 relativeOffset = 0;
    quint64 size = 0;
    QString name;
    QString cType;
    int hostAccess = 0;
    bool resetRequired = true;
    bool isGroup = false;
};

} // namespace orvia::plexa
