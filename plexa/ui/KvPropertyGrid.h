#pragma once

#include <QWidget>

class QStackedLayout;

namespace orvia::plexa::common {

class KvProperties;
class KvPropertyModel;
class KvPropertyTreeView;

// Shows one property set as an editable tree of its display groups, or a hint while no set is given.
class KvPropertyGrid : public QWidget
{
    Q_OBJECT

public:
    explicit KvPropertyGrid(QWidget *parent = nullptr);

    // Null shows the hint; a set shows its tree fully expanded.
    void setProperties(KvProperties *set);

    KvPropertyModel *model() const { return m_model; }
    KvPropertyTreeView *view() const { return m_view; }
    // 0 while the hint shows, 1 while the tree shows.
    int currentPage() const;

signals:
    // Every change of the model's data, whatever its origin.
    void propertyValueChanged();

public slots:
    void collapseAll();
    void expandAll();
    void refreshProperties();

protected:
    void showEvent(QShowEvent *event) override;

private:
    KvPropertyTreeView *m_view;
    KvPropertyModel *m_model;
    QStackedLayout *m_pages;
    bool m_columnModesSet = false;
};

} // namespace orvia::plexa::common
