/*
 * Looks up display texts in the translation context named after KvEnum's meta-object class.
 */
#include "plexa/model/KvEnum.h"

#include <QCoreApplication>

namespace orvia::plexa {

QString KvEnum::translate(const char *text)
{
    return QCoreApplication::translate(staticMetaObject.className(), text);
}

} // namespace orvia::plexa

#include "moc_KvEnum.cpp"
