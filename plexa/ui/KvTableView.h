#pragma once

#include <QTableView>

namespace orvia::plexa::common {

// A table whose editable cells open their editor with one left click, current or not.
class KvTableView : public QTableView
{
    Q_OBJECT

public:
    explicit KvTableView(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace orvia::plexa::common
