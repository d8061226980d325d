/*
 * Reads a die's studio view file into a KvKorpaStudioDieView. readKorpaStudioDieView works out the
 * file's folder and passes it down through readView and readFiles, so that schematic and module
 * paths are resolved against it. The Files element holds the paths; the MCU flag sits beside it
 * and stays unset when the file does not mention it.
 */
#include "toolkit/devicedb/KvKorpaStudioDieView.h"

#include "toolkit/devicedb/KvLayoutReader.h"

#include <QDir>
#include <QFileInfo>

namespace orvia::config_toolkit::devicedb {

namespace {

using namespace layout;

KvSchematicPaths readSchematicPaths(const QXmlStreamReader &reader, const QDir &base)
{
    // The order must follow the members of KvSchematicPaths, which are filled by position.
    return { base.filePath(textAttribute(reader, "visPath")), base.filePath(textAttribute(reader, "semPath")),
             base.filePath(textAttribute(reader, "ipPath")) };
}

void readFiles(QXmlStreamReader &reader, KvKorpaStudioDieView &view, const QDir &base)
{
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Clocks")) {
            // A repeated Clocks or Analog element replaces the earlier paths, unlike Module, where
            // the first of a name is kept.
            view.clocks = readSchematicPaths(reader, base);
        } else if (name == QLatin1String("Analog")) {
            view.analog = readSchematicPaths(reader, base);
        } else if (name == QLatin1String("Module")) {
            const QString module = textAttribute(reader, "name");
            if (!view.modules.contains(module))
                view.modules.insert(module, base.filePath(textAttribute(reader, "path")));
        } else if (name == QLatin1String("Svd")) {
            // Stored as written, without the base folder, unlike the schematic and module paths.
            view.svdPath = textAttribute(reader, "path");
        }
        return false;
    });
}

void readView(QXmlStreamReader &reader, KvKorpaStudioDieView &view, const QDir &base)
{
    if (!checkXmlVersion(reader))
        return;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Files")) {
            readFiles(reader, view, base);
            return true;
        }
        // Once the element is present the optional holds a value: "True" gives true, and an empty
        // value gives false rather than unset.
        if (name == QLatin1String("HasUserControllableMcu"))
            view.hasUserControllableMcu
                = textAttribute(reader, "value").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return false;
    });
}

} // namespace

KvResultOrError<std::shared_ptr<KvKorpaStudioDieView>> readKorpaStudioDieView(const QString &path, bool validate)
{
    static const QString schema = QStringLiteral(":/dtd/kvstudiokorpaviewdie_v1.xsd");
    // dir() keeps a relative path relative, so the resolved paths then depend on the current
    // directory.
    const QDir base = QFileInfo(path).dir();
    ReadOptions options;
    options.rootName = "View";
    options.throughLoader = false;
    options.acceptForeignRoot = true;
    return readLayoutFile<KvKorpaStudioDieView>(
        path, validate, schema, options,
        [&](QXmlStreamReader &reader, KvKorpaStudioDieView &view) { readView(reader, view, base); });
}

} // namespace orvia::config_toolkit::devicedb
