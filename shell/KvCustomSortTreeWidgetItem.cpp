/*
 * Orders the rows of a notice tree. Rows hold positions rather than texts, so each comparison
 * looks both notices up in the list and compares their texts with the row's own collator.
 */
#include "shell/KvCustomSortTreeWidgetItem.h"

#include "base/KvNoticeList.h"

#include <QLocale>
#include <QTreeWidget>

namespace orvia::config_toolkit {

namespace {

// Qt compares plainly, without the numeric mode, under the C locale; digit runs must still compare by value there.
QLocale collationLocale()
{
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

int noticePosition(const QTreeWidgetItem &item, int column)
{
    // A column without stored data reads as 0, the first notice.
    return item.data(column, Qt::UserRole).toInt();
}

} // namespace

KvCustomSortTreeWidgetItem::KvCustomSortTreeWidgetItem(const std::vector<KvNotice> *notices)
    : notices(notices)
    , collator(collationLocale())
{
    // Numeric mode puts "pin 9" before "pin 10"; character by character, "1" would come before
    // "9".
    collator.setNumericMode(true);
}

bool KvCustomSortTreeWidgetItem::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const int position = noticePosition(*this, column);
    const int otherPosition = noticePosition(other, column);
    // Both positions index this row's list, so compared rows must share one list, and it must
    // outlive them.
    const QString text = noticeData(*notices, position, column, Qt::UserRole).toString();
    const QString otherText = noticeData(*notices, otherPosition, column, Qt::UserRole).toString();
    const int comparison = collator.compare(text, otherText);
    if (comparison != 0)
        return comparison < 0;
    return position < otherPosition;
}

} // namespace orvia::config_toolkit
