#pragma once

#include <QTreeView>

namespace orvia::plexa::common {

class KvPropertyGrid;

// The grid's tree: a right click on a restorable row opens its restore menu instead of selecting it.
class KvPropertyTreeView : public QTreeView
{
public:
    explicit KvPropertyTreeView(KvPropertyGrid *grid);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    KvPropertyGrid *m_grid;
};

} // namespace orvia::plexa::common
