#pragma once

#include "base/KvNotice.h"
#include "base/KvNoticeType.h"

#include <QIcon>
#include <QString>
#include <QVariant>

#include <vector>

namespace orvia::config_toolkit {

// The notice table's columns: type icon, fix marker, description and location.
enum KvNoticeColumn { TypeColumn, FixColumn, DescriptionColumn, LocationColumn, ColumnCount };

// The horizontal display-role header text of a column; an invalid variant for anything else.
QVariant noticeHeaderData(const std::vector<KvNotice> &notices, int section, Qt::Orientation orientation, int role);

// A cell of the notice table; the user role gives the value to sort by. A row outside the list throws
// std::out_of_range.
QVariant noticeData(const std::vector<KvNotice> &notices, int row, int column, int role);

// The toolkit's fix image, shared by the notice table and the notice view.
const QIcon &fixIcon();

int countNoticesOfType(const std::vector<KvNotice> &notices, const KvNoticeType &type);

// The type of the first notice with the lowest level, or the default type for an empty list.
KvNoticeType mostSevereType(const std::vector<KvNotice> &notices);

// One paragraph per notice, grouped by type, most severe first, with a closing count line when more than
// maximum notices would be listed (a negative maximum lists all). Side effects are listed only when they are
// the only kind present.
QString noticesToHtml(const std::vector<KvNotice> &notices, int maximum);

} // namespace orvia::config_toolkit
