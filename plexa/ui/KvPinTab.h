#pragma once

#include "plexa/ui/KvTabBase.h"

class QLabel;
class QStackedLayout;
class QTableView;

namespace orvia::plexa::tool {

// The Pins tab: a notice until design data have been applied, then the editable table of the pin model.
class KvPinTab : public KvTabBase
{
    Q_OBJECT

public:
    KvPinTab(KvConfiguration *configuration, QWidget *parent = nullptr);

    // 0 while the notice shows, 1 once the table shows.
    int currentPage() const;
    QTableView *tableView() const { return m_table; }

public slots:
    void onDesignLoaded();
    void onPinDataChanged();

private:
    QStackedLayout *m_layout;
    QTableView *m_table;
};

} // namespace orvia::plexa::tool
