/*
 * Reads a wounding resource file into lists of block names, grouped by wounding kind and then by
 * rule name. readWoundings picks the map for the element's kind and hands the rule's entry by
 * reference to readBlocks, or to readIndexResources, which adds a further level by index. Blocks
 * are appended in document order.
 */
#include "toolkit/devicedb/KvKorpaWoundingResourceMap.h"

#include "toolkit/devicedb/KvLayoutReader.h"

namespace orvia::config_toolkit::devicedb {

namespace {

using namespace layout;

void readBlocks(QXmlStreamReader &reader, KvKorpaWoundingResourceMap::Blocks &blocks)
{
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Block"))
            blocks.push_back(textAttribute(reader, "name"));
        return false;
    });
}

void readIndexResources(QXmlStreamReader &reader, std::unordered_map<int, KvKorpaWoundingResourceMap::Blocks> &map)
{
    forEachChild(reader, [&](const QStringRef &name) {
        if (name != QLatin1String("ResourceIndex"))
            return false;
        // operator[] creates the list on first use and returns it afterwards, so two ResourceIndex
        // elements with index 2 in one rule end up in a single list.
        readBlocks(reader, map[intAttribute(reader, "index")]);
        return true;
    });
}

void readWoundings(QXmlStreamReader &reader, KvKorpaWoundingResourceMap &record)
{
    if (!checkXmlVersion(reader))
        return;
    forEachChild(reader, [&](const QStringRef &name) {
        const QString rule = textAttribute(reader, "name");
        // A rule name seen twice within a kind is merged: blocks "x" and then "y" give "x", "y". A
        // rule without blocks still gets an empty entry, so its presence can be told from its
        // absence.
        if (name == QLatin1String("BooleanWounding"))
            readBlocks(reader, record.booleanWoundings[rule]);
        else if (name == QLatin1String("NaWounding"))
            readBlocks(reader, record.naWoundings[rule]);
        else if (name == QLatin1String("RemoveListWounding"))
            readBlocks(reader, record.removeListWoundings[rule]);
        else if (name == QLatin1String("IndexResourceWounding"))
            readIndexResources(reader, record.indexResourceWoundings[rule]);
        else
            return false;
        // readBlocks and readIndexResources have already gone through the children here.
        return true;
    });
}

} // namespace

KvResultOrError<std::shared_ptr<KvKorpaWoundingResourceMap>> readKorpaWoundingResourceMap(const QString &path,
                                                                                          bool validate)
{
    static const QString schema = QStringLiteral(":/dtd/kvchipresourcewoundings.xsd");
    ReadOptions options;
    options.rootName = "Woundings";
    options.throughLoader = false;
    options.acceptForeignRoot = true;
    return readLayoutFile<KvKorpaWoundingResourceMap>(path, validate, schema, options, readWoundings);
}

} // namespace orvia::config_toolkit::devicedb
