/*
 * Implements a single integer register that carries its value between a configuration property, a
 * byte image and generated C text. The numeric value and the explicit text are separate: the text
 * replaces the number in the initialiser, while byte images hold the number. A register without a
 * property skips all property transfers and keeps the value it has.
 */
#include "plexa/generation/KvRegister.h"

#include "plexa/generation/KvDefineWriter.h"
#include "plexa/model/KvProperty.h"

#include <algorithm>

namespace orvia::plexa {

namespace {

QString cTypeOf(int byteSize)
{
    switch (KvRegItem::checkByteSize(byteSize)) {
    case 1:
        return QStringLiteral("uint8_t");
    case 2:
        return QStringLiteral("uint16_t");
    // checkByteSize has thrown for other widths, so only 4 arrives here.
    default:
        return QStringLiteral("uint32_t");
    }
}

} // namespace

KvRegister::KvRegister(common::KvProperty *property, int byteSize, const QString &name)
    : boundProperty(property)
    , byteSize(byteSize)
{
    this->name = name;
    cType = cTypeOf(byteSize);
    size = static_cast<quint64>(byteSize);
    // A null property makes the register read-only for the host; callers may overwrite this
    // default afterwards.
    hostAccess = property && property->isVisible() && property->isEditable() ? 1 : 0;
}

int KvRegister::alignment() const
{
    return byteSize;
}

quint64 KvRegister::writeBytes(quint8 *image, quint64 position, quint64 length) const
{
    const quint64 count = std::min(size, length);
    // Bytes go out lowest first: 0x1234 in a 2-byte register is written as 0x34, 0x12.
    for (quint64 i = 0; i < count; ++i)
        image[position + i] = static_cast<quint8>(value >> (8 * i));
    return count;
}

quint64 KvRegister::readBytes(const quint8 *image, quint64 position, quint64 length)
{
    const quint64 count = std::min(size, length);
    // Cleared first because bytes are OR-ed in; after a shortened read the missing high bytes are
    // 0.
    value = 0;
    for (quint64 i = 0; i < count; ++i)
        value |= static_cast<quint32>(image[position + i]) << (8 * i);
    return count;
}

void KvRegister::pushToProperty(bool force)
{
    // Editable properties hold the user's own input, so they are overwritten only when forced.
    if (boundProperty && (force || !boundProperty->isEditable()))
        boundProperty->setIntValue(value);
}

void KvRegister::pullFromProperty()
{
    if (boundProperty)
        value = boundProperty->intValue();
}

void KvRegister::storePropertyProjectValue()
{
    if (boundProperty)
        boundProperty->storeProjectValue();
}

void KvRegister::restorePropertyProjectValue()
{
    if (boundProperty)
        boundProperty->restoreProjectValue();
}

void KvRegister::writeInitializer(KvDefineWriter &writer, int indent) const
{
    writer.writeIndent(indent);
    writer.writeText(QStringLiteral("."));
    writer.writeText(name);
    writer.writeText(" = ");
    // A plain number gets the "u" suffix, but explicit text is written unchanged and must be a
    // complete C expression.
    if (explicitText.isEmpty()) {
        writer.writeUnsigned(value);
        writer.writeText("u");
    } else {
        writer.writeText(explicitText);
    }
    writer.writeTextLine(",");
}

QString KvRegister::valueText() const
{
    return explicitText.isEmpty() ? QString::number(value) + QLatin1Char('u') : explicitText;
}

} // namespace orvia::plexa
