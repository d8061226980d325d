#pragma once

#include "base/KvNotice.h"

#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>
#include <unordered_map>
#include <vector>

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvia::config_toolkit {

// A sortable table of notices (type icon, fix button, message, location) with an optional row of filter actions,
// one per notice type. Side effects are never shown. Every row refers to its notice by its position in the
// view's own copy of the list.
class KvNoticeSetView : public QWidget
{
    Q_OBJECT

public:
    // Wraps the texts of chosen columns at a given width and draws light grid lines between the cells.
    class KvWordWrapDelegate : public QStyledItemDelegate
    {
    public:
        explicit KvWordWrapDelegate(QObject *parent = nullptr);

        // Stores the wrap width of a column and makes the view recompute its row heights.
        void setColumnWidth(int column, int width);
        void clearColumnWidths();

        void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
        QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    private:
        std::unordered_map<int, int> columnWidths;
    };

    explicit KvNoticeSetView(QWidget *parent = nullptr);
    ~KvNoticeSetView() override;

    // Replaces the shown notices; every row and fix button is rebuilt.
    void setNotices(const std::vector<KvNotice> &notices);
    void addFilterAction(const KvNoticeType &type);
    // "<count> <name>", the singular name for exactly one notice of the type, else the plural.
    QString filterActionText(const KvNoticeType &type) const;
    // The levels of the types whose filter actions are unchecked.
    QSet<int> hiddenLevels() const;

    void readSettings();
    void saveSettings();

signals:
    void gotoNotice(KvNotice notice);

public slots:
    void updateFilter();
    void doubleClicked(QTreeWidgetItem *item, int column);
    void performFixup();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setUpTree();
    void clearTable();
    QTreeWidgetItem *createRow(int position);
    QWidget *createFixButton(int position);
    void updateWrapWidth();

    std::unique_ptr<std::vector<KvNotice>> notices;
    QToolBar *filterBar = nullptr;
    QTreeWidget *tree = nullptr;
    std::vector<QAction *> filterActions;
    KvWordWrapDelegate *delegate = nullptr;
    bool columnModesSet = false;
};

} // namespace orvia::config_toolkit
