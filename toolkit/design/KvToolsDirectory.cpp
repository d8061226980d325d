/*
 * Climbs from a start folder towards the root until a folder name fits the tools pattern, and
 * supplies the message for a walk that found none.
 */
#include "toolkit/design/KvToolsDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace orvia::config_toolkit {

QString findToolsDirectory(const QString &startFolder, const QString &stopFolder)
{
    // Both ends are anchored: "tools_2.1" fits, "tools_2.1.3" and "my_tools_2.1" do not.
    static const QRegularExpression pattern(QStringLiteral("^tools_\\d+\\.\\d+$"));
    const QString start = startFolder.isEmpty() ? QCoreApplication::applicationDirPath() : startFolder;
    // An empty stop stays empty, which no cleaned absolute path equals, so the walk then ends at a
    // match or at the root.
    const QString stop = stopFolder.isEmpty() ? QString() : QDir::cleanPath(QDir(stopFolder).absolutePath());
    QString path = QDir::cleanPath(QDir(start).absolutePath());
    while (true) {
        // The stop is tested before the name, so a stop folder is not returned even when its own
        // name fits.
        if (path == stop)
            return QString();
        const QFileInfo folder(path);
        if (pattern.match(folder.fileName()).hasMatch())
            return path;
        const QString parent = folder.absolutePath();
        // The root is its own parent; without this test the loop would not end there.
        if (parent == path)
            return QString();
        path = parent;
    }
}

QString toolsDirectoryError()
{
    return QCoreApplication::translate(
               "KvToolsDirectory",
               "The current executing tool is expected to be run from a sub-directory of 'tools_#.#'. The tools folder "
               "was not found above the currently executing path:\n%1\n\nThe most likely cause is a corrupt install. "
               "Either reinstall the tools or specify a custom path on the command line.")
               .arg(QCoreApplication::applicationDirPath())
        // A program built from source sits in no installed tools folder: the option to give is named.
        + QCoreApplication::translate("KvToolsDirectory",
                                      "\nOn a program built from source, give the tools folder with --tools <folder>.");
}

} // namespace orvia::config_toolkit
