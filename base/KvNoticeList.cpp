/*
 * Turns a list of notices into what a table model or an HTML summary shows. The table functions
 * keep no state: each call picks the value from the list by row, column and role. The summary
 * first sorts the notices into groups by level, then writes paragraphs until the maximum is
 * reached. Severity is read from the level number throughout, the lower one being the more severe.
 */
#include "base/KvNoticeList.h"

#include "resources/KvResources.h"

#include <QCoreApplication>

#include <map>

namespace orvia::config_toolkit {

namespace {

QString headerText(int section)
{
    switch (section) {
    case TypeColumn:
        return QString();
    case FixColumn:
        return QCoreApplication::translate("QObject", "Fix");
    case DescriptionColumn:
        return QCoreApplication::translate("QObject", "Description");
    case LocationColumn:
        return QCoreApplication::translate("QObject", "Location");
    default:
        return QString();
    }
}

// The text columns sort by the text they show, so both roles give the same value.
bool isSortOrDisplayRole(int role)
{
    return role == Qt::DisplayRole || role == Qt::UserRole;
}

QVariant typeData(const KvNotice &notice, int role)
{
    if (role == Qt::DecorationRole)
        return notice.type.icon;
    // Sorting by the number puts errors (10) before warnings (20), whatever their translated names
    // are.
    if (role == Qt::UserRole)
        return notice.type.level;
    return {};
}

QVariant fixData(const KvNotice &notice, int role)
{
    const bool hasFixups = !notice.fixups.empty();
    if (role == Qt::DecorationRole)
        return hasFixups ? QVariant(fixIcon()) : QVariant();
    // The cell shows only an icon, so sorting goes by whether there is a fix at all.
    if (role == Qt::UserRole)
        return hasFixups;
    return {};
}

// A notice without an owner has no location to show rather than bringing the table down.
QString locationText(const KvNotice &notice)
{
    return notice.owner ? notice.owner->displayText() : QString();
}

using NoticeGroups = std::map<int, std::vector<const KvNotice *>>;

NoticeGroups groupByLevel(const std::vector<KvNotice> &notices)
{
    // The map keeps its keys ascending, so walking it gives the most severe group first, and each
    // group keeps the order of the list. The groups point into the caller's vector, which must not
    // change while they are in use.
    NoticeGroups groups;
    for (const KvNotice &notice : notices)
        groups[notice.type.level].push_back(&notice);
    return groups;
}

QString closingLine(int maximum, int total, const QString &what)
{
    return QCoreApplication::translate("QObject", "<p>...(%1 of %2 %3 displayed)</p>")
        .arg(QString::number(maximum), QString::number(total), what);
}

QString noticeParagraph(const KvNotice &notice)
{
    // Both values go in with one arg() call, so a "%1" or "%2" inside a name or message stays as
    // it is.
    return QCoreApplication::translate("QObject", "<p>%1: %2</p>").arg(notice.type.name, notice.message);
}

} // namespace

QVariant noticeHeaderData(const std::vector<KvNotice> &, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < TypeColumn || section > LocationColumn)
        return {};
    return headerText(section);
}

QVariant noticeData(const std::vector<KvNotice> &notices, int row, int column, int role)
{
    // A negative row becomes a huge index in the cast, so at() throws for it as for a row past the
    // end.
    const KvNotice &notice = notices.at(static_cast<std::size_t>(row));
    switch (column) {
    case TypeColumn:
        return typeData(notice, role);
    case FixColumn:
        return fixData(notice, role);
    case DescriptionColumn:
        return isSortOrDisplayRole(role) ? QVariant(notice.message) : QVariant();
    case LocationColumn:
        return isSortOrDisplayRole(role) ? QVariant(locationText(notice)) : QVariant();
    default:
        return {};
    }
}

const QIcon &fixIcon()
{
    // Built on the first call and then shared; the resources are initialised before the icon that
    // names a path in them.
    static const QIcon icon = [] {
        initToolkitResources();
        return lazyFileIcon(QStringLiteral(":/images/fix"));
    }();
    return icon;
}

int countNoticesOfType(const std::vector<KvNotice> &notices, const KvNoticeType &type)
{
    int count = 0;
    for (const KvNotice &notice : notices) {
        if (notice.type == type)
            ++count;
    }
    return count;
}

KvNoticeType mostSevereType(const std::vector<KvNotice> &notices)
{
    // front() must not be called on an empty list.
    if (notices.empty())
        return {};
    const KvNoticeType *mostSevere = &notices.front().type;
    for (const KvNotice &notice : notices) {
        // Strictly lower, so that of several notices on the same level the first one gives the
        // type.
        if (notice.type.level < mostSevere->level)
            mostSevere = &notice.type;
    }
    return *mostSevere;
}

QString noticesToHtml(const std::vector<KvNotice> &notices, int maximum)
{
    const NoticeGroups groups = groupByLevel(notices);
    const bool singleGroup = groups.size() == 1;
    const int total = static_cast<int>(notices.size());
    QString html;
    int listed = 0;
    for (const auto &[level, group] : groups) {
        // Side effects are passed over, and do not count as listed, as soon as another level is
        // present.
        if (!singleGroup && level == sideEffectNoticeStyle().level)
            continue;
        for (const KvNotice *notice : group) {
            // Checked before a notice is added, so the closing line comes only when one more would
            // follow. With a maximum of 2 and three errors, two paragraphs are written and the
            // third ends the list with "2 of 3"; with two errors there is no closing line. A
            // maximum of 0 leaves just the closing line.
            if (maximum >= 0 && listed == maximum) {
                const QString what = singleGroup ? notice->type.pluralName.toLower()
                                                 : QCoreApplication::translate("QObject", "notices");
                return html + closingLine(maximum, total, what);
            }
            html += noticeParagraph(*notice);
            ++listed;
        }
    }
    return html;
}

} // namespace orvia::config_toolkit
