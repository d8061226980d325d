/*
 * Reads a studio arch view file and answers which of its profiles fits a resource location.
 * readKorpaStudioArchView checks the schema and path, then readView fills the record, with
 * readProfiles adding the profiles in document order. That order matters later, because
 * profileIndexOf takes the first match. Its answers are cached behind a mutex and are not
 * refreshed when profiles changes, so the list must be complete before the first lookup.
 */
#include "toolkit/devicedb/KvKorpaStudioArchView.h"

#include "toolkit/devicedb/KvLayoutReader.h"
#include "base/KvSimplePattern.h"

#include <QDir>
#include <QFileInfo>

namespace orvia::config_toolkit::devicedb {

namespace {

using namespace layout;

// The result is the text's position in kinds, so "CLOCKS" gives 2; reordering the array changes
// the stored values. A missing attribute and an unknown text both give nothing.
std::optional<int> diagramTypeOf(const QXmlStreamReader &reader)
{
    if (!reader.attributes().hasAttribute(QLatin1String("diagramType")))
        return std::nullopt;
    static const char *const kinds[] = { "ANALOG", "PACKAGE", "CLOCKS", "SMARTIO" };
    const QString text = textAttribute(reader, "diagramType");
    for (int kind = 0; kind < 4; ++kind) {
        if (text == QLatin1String(kinds[kind]))
            return kind;
    }
    return std::nullopt;
}

std::pair<KvHwBlockProfile, QRegularExpression> readProfile(const QXmlStreamReader &reader)
{
    KvHwBlockProfile profile;
    profile.displayName = textAttribute(reader, "displayName");
    profile.fileName = textAttribute(reader, "fileName");
    profile.description = textAttribute(reader, "description");
    profile.evalPriority = intAttribute(reader, "evalPriority");
    profile.displayPriority = intAttribute(reader, "displayPriority");
    // "ROUTING" gives 1, and any other text, an empty one included, gives 0.
    profile.purpose = textAttribute(reader, "purpose") == QLatin1String("ROUTING") ? 1 : 0;
    profile.diagramType = diagramTypeOf(reader);
    const QRegularExpression pattern(QStringLiteral("^%1$").arg(textAttribute(reader, "resources")));
    return { profile, pattern };
}

void readProfiles(QXmlStreamReader &reader, KvKorpaStudioArchView &view)
{
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Profile"))
            view.profiles.push_back(readProfile(reader));
        return false;
    });
}

QString withoutNumberMarkers(QString text)
{
    // Removes every "$d", so "a[$d].b[$d]" becomes "a[].b[]".
    return text.remove(QStringLiteral("$d"));
}

void readView(QXmlStreamReader &reader, KvKorpaStudioArchView &view, const QDir &base)
{
    if (!checkXmlVersion(reader))
        return;
    forEachChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("Connectivity")) {
            // A relative location is resolved against the folder of the view file; filePath
            // returns an absolute one unchanged.
            view.connectivityDir = base.filePath(textAttribute(reader, "location"));
        } else if (name == QLatin1String("Wounding")) {
            view.woundingFile = base.filePath(textAttribute(reader, "location"));
        } else if (name == QLatin1String("PinResourceType")) {
            view.pinResourceType = withoutNumberMarkers(textAttribute(reader, "value"));
        } else if (name == QLatin1String("PortResourceType")) {
            view.portResourceType = withoutNumberMarkers(textAttribute(reader, "value"));
        } else if (name == QLatin1String("HasUserControllableMcu")) {
            const QString value = textAttribute(reader, "value");
            // An element without a value counts as true, as does "TRUE"; "no" gives false. Without
            // the element the record's default of true stays.
            view.hasUserControllableMcu
                = value.isEmpty() || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (name == QLatin1String("Profiles")) {
            readProfiles(reader, view);
            return true;
        }
        return false;
    });
}

} // namespace

int KvKorpaStudioArchView::profileIndexOf(const QString &location) const
{
    // Held through the search as well as the table access, so concurrent callers neither race on
    // the table nor repeat a search for the same location.
    const QMutexLocker locker(&m_profileIndexLock);
    const auto known = m_profileIndexOfLocation.find(location);
    if (known != m_profileIndexOfLocation.end())
        return known->second;
    int found = -1;
    bool allValid = true;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        if (patternMatches(profiles[i].second, location)) {
            found = int(i);
            break;
        }
        // Covers just the patterns tried before the match, since the loop breaks on a hit. An
        // invalid pattern further down does not keep the answer out of the table.
        allValid = allValid && (isSimplePattern(profiles[i].second) || profiles[i].second.isValid());
    }
    // A pattern that does not compile warns on each match: such an answer is found again each time, as before.
    if (!allValid)
        return found;
    // A stream of distinct locations never holds more than this many answers: the table starts again empty.
    constexpr std::size_t capacity = 65536;
    // Reached only for a location not in the table, so at 65536 entries the table is emptied and
    // this answer becomes its first. A -1 is stored like any other answer.
    if (m_profileIndexOfLocation.size() >= capacity)
        m_profileIndexOfLocation.clear();
    m_profileIndexOfLocation.emplace(location, found);
    return found;
}

KvResultOrError<std::shared_ptr<KvKorpaStudioArchView>> readKorpaStudioArchView(const QString &path, bool validate)
{
    static const QString schema = QStringLiteral(":/dtd/kvstudiokorpaviewarch_v1.xsd");
    // The schema is checked here, ahead of the empty path test, so a schema failure is the error
    // reported first. readLayoutFile then gets false for validate, which avoids asking for the
    // same check twice.
    const KvError schemaCheck = checkSchema(validate, path, schema);
    if (schemaCheck.isFailure())
        return schemaCheck;
    if (path.isEmpty())
        return KvError(tr("No file name specified."));
    const QDir base = QFileInfo(path).absoluteDir();
    ReadOptions options;
    options.rootName = "View";
    options.throughLoader = false;
    options.acceptForeignRoot = true;
    return readLayoutFile<KvKorpaStudioArchView>(
        path, false, schema, options,
        [&](QXmlStreamReader &reader, KvKorpaStudioArchView &view) { readView(reader, view, base); });
}

} // namespace orvia::config_toolkit::devicedb
