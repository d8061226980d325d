#include "app/KvStartup.h"

#include "shell/KvCommandLineParser.h"
#include "shell/KvVersion.h"

#include <QApplication>
#include <QStyleFactory>

namespace orvia::config_toolkit {

void setupApplication(const QString &displayName, int major, int minor, int patch, int build, const QIcon &icon)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    QApplication::setApplicationDisplayName(displayName);
    QApplication::setOrganizationDomain(QStringLiteral("varnelsemiconductor.example"));
    QApplication::setOrganizationName(QStringLiteral("Varnel Semiconductor Corporation"));
    QApplication::setApplicationVersion(KvVersion(major, minor, patch, build).toString(true));
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
    QApplication::setAttribute(Qt::AA_DisableWindowContextHelpButton);
}

void addPlexaOptions(KvCommandLineParser &parser)
{
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addConfigOption();
    parser.addOutputDirOption();
    parser.addDesignOption(false);
    parser.addLibraryOption();
    parser.addToolsOption();
    parser.addGenerateOption();
    parser.addCheckMcuOption();
    parser.addCheckCoprocessorsOption();
}

KvDisplayNeed displayNeed(const QStringList &arguments, QString *parseError)
{
    KvCommandLineParser parser(QString(), false, QDir::current());
    addPlexaOptions(parser);
    if (!parser.parse(arguments)) {
        if (parseError)
            *parseError = parser.errorText();
        return KvDisplayNeed::Window;
    }
    const bool headless = parser.isSet(parser.generateOption) || parser.isSet(QStringLiteral("help"))
        || parser.isSet(QStringLiteral("help-all")) || parser.isSet(QStringLiteral("version"));
    return headless ? KvDisplayNeed::None : KvDisplayNeed::Window;
}

bool lacksDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

} // namespace orvia::config_toolkit
