/*
 * Reads a die's view file, which names the die's hardware data files and lists its cores. Each
 * known file element is matched to a string member of the view, and that member receives an
 * absolute path built from the folder of the view file itself. A file kind that the view does not
 * mention keeps an empty path.
 */
#include "toolkit/devicedb/KvHwKorpaWexelDieView.h"

#include "toolkit/devicedb/KvLayoutReader.h"

#include <QDir>
#include <QFileInfo>

namespace orvia::config_toolkit::korpa_arch {

namespace {

using namespace devicedb::layout;

std::vector<KvHwCore> readCores(QXmlStreamReader &reader)
{
    std::vector<KvHwCore> cores;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Core"))
            cores.push_back({ textAttribute(reader, "type"), intAttribute(reader, "count") });
        return false;
    });
    return cores;
}

// Finds the member for an element name through a table of pointers to members, so a new file kind
// needs one more row. Returns null for an unknown name, and readFiles then stores nothing.
QString *fileField(KvHwKorpaWexelDieView &view, const QStringRef &name)
{
    const std::pair<const char *, QString KvHwKorpaWexelDieView::*> fields[] = {
        { "Clocks", &KvHwKorpaWexelDieView::clocksFile },
        { "DSIs", &KvHwKorpaWexelDieView::dsisFile },
        { "Interrupts", &KvHwKorpaWexelDieView::interruptsFile },
        { "IPs", &KvHwKorpaWexelDieView::ipBlocksFile },
        { "Pins", &KvHwKorpaWexelDieView::pinsFile },
        { "Triggers", &KvHwKorpaWexelDieView::triggersFile },
        { "AmuxBus", &KvHwKorpaWexelDieView::amuxBusFile },
    };
    for (const auto &field : fields) {
        if (name == QLatin1String(field.first))
            return &(view.*field.second);
    }
    return nullptr;
}

void readFiles(QXmlStreamReader &reader, KvHwKorpaWexelDieView &view, const QDir &base)
{
    if (!checkXmlVersion(reader))
        return;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Cores")) {
            // A second Cores element replaces the list read from the first.
            view.cores = readCores(reader);
            return true;
        }
        // With the view at /data/view.xml, an element whose file is clk yields /data/clk.kvdata.
        if (QString *field = fileField(view, name))
            *field = base.filePath(textAttribute(reader, "file") + QStringLiteral(".kvdata"));
        return false;
    });
}

} // namespace

KvResultOrError<std::shared_ptr<KvHwKorpaWexelDieView>> readHwKorpaWexelDieView(const QString &path, bool validate)
{
    static const QString schema = QStringLiteral(":/dtd/kvwexelviewdie_v1.xsd");
    const QDir base = QFileInfo(path).absoluteDir();
    ReadOptions options;
    options.rootName = "Files";
    options.throughLoader = false;
    return readLayoutFile<KvHwKorpaWexelDieView>(
        path, validate, schema, options,
        [&](QXmlStreamReader &reader, KvHwKorpaWexelDieView &view) { readFiles(reader, view, base); });
}

} // namespace orvia::config_toolkit::korpa_arch
