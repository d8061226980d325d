/*
 * Loads the icons through function-local statics, so that no QIcon is built before something asks
 * for it and the returned references stay valid until the program's statics are destroyed.
 */
#include "toolkit/designfile/KvDesignFileIcons.h"

#include "resources/KvResources.h"

#include <QString>

namespace orvia::config_toolkit {

namespace {

QIcon designFileResourceIcon(const char *path)
{
    // A ":/" path is found only among registered resources, so the registration has to come before
    // the QIcon.
    initToolkitResources();
    return QIcon(QString::fromLatin1(path));
}

} // namespace

const QIcon &infoIcon()
{
    static const QIcon icon = toolkitThemeIcon("dialog-information", ":/images/info");
    return icon;
}

const QIcon &taskIcon()
{
    static const QIcon icon = designFileResourceIcon(":/images/task");
    return icon;
}

const QIcon &validIcon()
{
    static const QIcon icon = designFileResourceIcon(":/images/valid");
    return icon;
}

const QIcon &constrainedIcon()
{
    static const QIcon icon = designFileResourceIcon(":/images/constrained");
    return icon;
}

const QIcon &preferredIcon()
{
    static const QIcon icon = designFileResourceIcon(":/images/preferred");
    return icon;
}

} // namespace orvia::config_toolkit
