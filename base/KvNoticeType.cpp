/*
 * Defines the shared notice types and their conversion to and from QVariant. Each type is built on
 * the first call of its function and stays the same object afterwards, so its translated names and
 * its icon are fixed at that moment: translators and the application object have to be in place
 * before. The levels rise from 10 for errors to 50 for side effects, and sorting and grouping
 * elsewhere rely on that order.
 */
#include "base/KvNoticeType.h"

#include "resources/KvResources.h"
#include "base/KvRunLog.h"

#include <QCoreApplication>

#include <functional>
#include <stdexcept>

namespace orvia::config_toolkit {

namespace {

// Initialises the resources first, since the path points into them.
QIcon resourceIcon(const char *path)
{
    initToolkitResources();
    return lazyFileIcon(QString::fromLatin1(path));
}

// The icon is only built in a widgets application; elsewhere the type keeps a null icon for the whole run.
KvNoticeType makeType(int level, const char *name, const char *pluralName, const std::function<QIcon()> &icon)
{
    // The context has to match the one in the callers' QT_TRANSLATE_NOOP marks, or the lookup
    // finds no translation and returns the source text.
    return KvNoticeType(level, QCoreApplication::translate("QApplication", name),
                        QCoreApplication::translate("QApplication", pluralName),
                        KvRunLog::isWidgetsApplication() ? icon() : QIcon());
}

} // namespace

KvNoticeType::KvNoticeType(int level, const QString &name, const QString &pluralName, const QIcon &icon)
    : level(level)
    , name(name)
    , pluralName(pluralName)
    , icon(icon)
{
}

const KvNoticeType &KvNoticeType::fromSeverity(int severity)
{
    // Severities are not levels: 0, 1 and 2 give the types with levels 10, 20 and 40. Tasks and
    // side effects have no severity that leads to them.
    switch (severity) {
    case 0:
        return errorNoticeType();
    case 1:
        return warningNoticeStyle();
    case 2:
        return infoNoticeStyle();
    default:
        throw std::runtime_error("Unsupported orvia::config::ipc::KvNoticeSeverity type");
    }
}

int KvNoticeType::metaTypeId()
{
    // Registered on the first call only; later calls return the stored id.
    static const int id = qRegisterMetaType<KvNoticeType>("orvia::config_toolkit::KvNoticeType");
    return id;
}

KvNoticeType KvNoticeType::fromVariant(const QVariant &variant)
{
    const int id = metaTypeId();
    if (variant.userType() == id)
        return variant.value<KvNoticeType>();
    // convert() changes the variant it is called on, even when it fails, so it works on a copy.
    QVariant converted = variant;
    if (converted.convert(id))
        return converted.value<KvNoticeType>();
    return {};
}

QVariant KvNoticeType::toVariant() const
{
    // Makes sure the type is registered under its name before a variant carries it.
    metaTypeId();
    return QVariant::fromValue(*this);
}

const KvNoticeType &errorNoticeType()
{
    static const KvNoticeType type
        = makeType(10, QT_TRANSLATE_NOOP("QApplication", "Error"), QT_TRANSLATE_NOOP("QApplication", "Errors"), [] {
              static const QIcon icon = toolkitThemeIcon("dialog-error", ":/images/error");
              return icon;
          });
    return type;
}

const KvNoticeType &warningNoticeStyle()
{
    static const KvNoticeType type
        = makeType(20, QT_TRANSLATE_NOOP("QApplication", "Warning"), QT_TRANSLATE_NOOP("QApplication", "Warnings"),
                   [] { return warningIcon(); });
    return type;
}

const KvNoticeType &taskNoticeStyle()
{
    // Level 30 places tasks after warnings and before infos.
    static const KvNoticeType type
        = makeType(30, QT_TRANSLATE_NOOP("QApplication", "Task"), QT_TRANSLATE_NOOP("QApplication", "Tasks"),
                   [] { return resourceIcon(":/images/task"); });
    return type;
}

const KvNoticeType &infoNoticeStyle()
{
    static const KvNoticeType type
        = makeType(40, QT_TRANSLATE_NOOP("QApplication", "Info"), QT_TRANSLATE_NOOP("QApplication", "Infos"), [] {
              static const QIcon icon = toolkitThemeIcon("dialog-information", ":/images/info");
              return icon;
          });
    return type;
}

const KvNoticeType &sideEffectNoticeStyle()
{
    // The highest level, so side effects come last in any order by level; noticesToHtml() also
    // compares with this level to leave them out of a mixed list.
    static const KvNoticeType type
        = makeType(50, QT_TRANSLATE_NOOP("QApplication", "Side Effect"),
                   QT_TRANSLATE_NOOP("QApplication", "Side Effects"), [] { return lazyIcon([] { return fadedIcon(warningIcon(), 16); }); });
    return type;
}

} // namespace orvia::config_toolkit
