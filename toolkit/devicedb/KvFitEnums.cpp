/*
 * Converts between enum values and their key texts through Qt's meta-object data, so a key added
 * to an enum is picked up without a table here. Each public function picks the QMetaEnum of its
 * type and passes it to one of two shared helpers. The results are plain ints, which callers cast
 * to the enum themselves.
 */
#include "toolkit/devicedb/KvFitEnums.h"

#include <QMetaEnum>

namespace orvia::config_toolkit::fitter::fitlib {

namespace {

int keyToValue(const QMetaEnum &metaEnum, const QByteArray &text, bool *ok)
{
    bool found = false;
    // keyToValue also accepts scoped and integer spellings; only the plain key counts here.
    const int value = metaEnum.keyToValue(text.constData(), &found);
    // Mapping the value back to its key rejects other spellings: "KvFitDirection::INPUT" gives 0,
    // whose key is "INPUT", so the texts differ.
    found = found && text == metaEnum.valueToKey(value);
    // A caller that needs only the value may pass a null ok.
    if (ok)
        *ok = found;
    // -1 cannot be mistaken for a key, since the three enums start at 0.
    return found ? value : -1;
}

QString valueToKey(const QMetaEnum &metaEnum, int value)
{
    const char *key = metaEnum.valueToKey(value);
    // Qt returns a null key for a value outside the enum, such as 7 for a direction; it becomes an
    // empty string.
    return key ? QString::fromUtf8(key) : QString();
}

const QMetaEnum &signalTypeEnum()
{
    static const QMetaEnum metaEnum = QMetaEnum::fromType<KvFitSignalType>();
    return metaEnum;
}

const QMetaEnum &directionEnum()
{
    static const QMetaEnum metaEnum = QMetaEnum::fromType<KvFitDirection>();
    return metaEnum;
}

const QMetaEnum &registerControlEnum()
{
    static const QMetaEnum metaEnum = QMetaEnum::fromType<KvFitRegisterControl>();
    return metaEnum;
}

} // namespace

int fitSignalTypeFromString(const QString &text, bool *ok)
{
    return keyToValue(signalTypeEnum(), text.toUtf8(), ok);
}

int fitDirectionFromString(const QString &text, bool *ok)
{
    return keyToValue(directionEnum(), text.toUtf8(), ok);
}

int fitRegisterControlFromString(const QString &text, bool *ok)
{
    return keyToValue(registerControlEnum(), text.toUtf8(), ok);
}

int fitSignalTypeFromString(const QStringRef &text, bool *ok)
{
    return keyToValue(signalTypeEnum(), text.toUtf8(), ok);
}

int fitDirectionFromString(const QStringRef &text, bool *ok)
{
    return keyToValue(directionEnum(), text.toUtf8(), ok);
}

int fitRegisterControlFromString(const QStringRef &text, bool *ok)
{
    return keyToValue(registerControlEnum(), text.toUtf8(), ok);
}

QString fitSignalTypeToString(int value)
{
    return valueToKey(signalTypeEnum(), value);
}

QString fitDirectionToString(int value)
{
    return valueToKey(directionEnum(), value);
}

QString fitRegisterControlToString(int value)
{
    return valueToKey(registerControlEnum(), value);
}

} // namespace orvia::config_toolkit::fitter::fitlib

#include "moc_KvFitEnums.cpp"
