#include "toolkit/devicedb/KvFitEnums.h"

#include <QMetaEnum>

namespace orvia::config_toolkit::fitter::fitlib {

namespace {

int keyToValue(const QMetaEnum &metaEnum, const QString &text, bool *ok)
{
    bool found = false;
    const int value = metaEnum.keyToValue(text.toUtf8().constData(), &found);
    if (ok)
        *ok = found;
    return found ? value : -1;
}

} // namespace

int fitSignalTypeFromString(const QString &text, bool *ok)
{
    static const QMetaEnum metaEnum = QMetaEnum::fromType<KvFitSignalType>();
    return keyToValue(metaEnum, text, ok);
}

int fitDirectionFromString(const QString &text, bool *ok)
{
    static const QMetaEnum metaEnum = QMetaEnum::fromType<KvFitDirection>();
    return keyToValue(metaEnum, text, ok);
}

int fitRegisterControlFromString(const QString &text, bool *ok)
{
    static const QMetaEnum metaEnum = QMetaEnum::fromType<KvFitRegisterControl>();
    return keyToValue(metaEnum, text, ok);
}

} // namespace orvia::config_toolkit::fitter::fitlib
