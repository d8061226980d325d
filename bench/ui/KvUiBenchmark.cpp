// The tool window over 128 large touchpads: how long a tab switch, a widget selection in the tree and one
// parameter edit in the property grid take, painting included.
#include "bench/common/KvBenchSupport.h"
#include "plexa/model/KvConfiguration.h"
#include "plexa/model/KvWidget.h"
#include "plexa/model/KvWidgetSet.h"
#include "plexa/ui/KvAdvancedTab.h"
#include "plexa/ui/KvMainWindow.h"
#include "plexa/ui/KvPropertyGrid.h"
#include "plexa/ui/KvPropertyModel.h"
#include "plexa/ui/KvTabWidget.h"
#include "plexa/ui/KvWidgetTab.h"
#include "plexa/ui/KvWidgetTreeModel.h"

#include <QTreeView>

#include <benchmark/benchmark.h>

using namespace orvia::plexa;

namespace {

constexpr int widgetCount = 128;
constexpr int touchpadSize = 8;

// The window on a configuration of 128 Zedo and Mibo touchpads of 8 columns and 8 rows, shown offscreen.
class WindowFixture
{
public:
    WindowFixture()
        : window(&configuration)
    {
        orvia::bench::addTouchpads(configuration, widgetCount, touchpadSize, false);
        configuration.onConfigLoaded();
        window.resize(1280, 800);
        window.show();
        QApplication::processEvents();
        advanced = qobject_cast<tool::KvAdvancedTab *>(window.tabWidget()->widget(1));
        widgetTab = advanced->findChild<tool::KvWidgetTab *>();
        if (!advanced || !widgetTab)
            qFatal("The window lacks its Advanced tab");
    }

    // Shows one page and paints it, as the event loop would.
    void showPage(int main, int inner)
    {
        window.tabWidget()->setCurrentIndex(main);
        if (inner >= 0)
            advanced->tabWidget()->setCurrentIndex(inner);
        window.repaint();
        QApplication::processEvents();
    }

    KvConfiguration configuration { 2, 0 };
    tool::KvMainWindow window;
    tool::KvAdvancedTab *advanced = nullptr;
    tool::KvWidgetTab *widgetTab = nullptr;
};

void BM_SwitchTabs(benchmark::State &state)
{
    WindowFixture fixture;
    const struct
    {
        int main;
        int inner;
    } pages[] = { { 0, -1 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 2, -1 } };
    std::size_t next = 0;
    for (auto _ : state) {
        fixture.showPage(pages[next].main, pages[next].inner);
        next = (next + 1) % std::size(pages);
    }
}
BENCHMARK(BM_SwitchTabs)->Unit(benchmark::kMillisecond);

void BM_SelectWidgetInTree(benchmark::State &state)
{
    WindowFixture fixture;
    fixture.showPage(1, 3);
    QTreeView *tree = fixture.widgetTab->treeView();
    KvWidgetTreeModel *model = fixture.widgetTab->treeModel();
    int row = 0;
    for (auto _ : state) {
        row = (row + 37) % widgetCount;
        tree->setCurrentIndex(model->index(row, 0));
        fixture.window.repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SelectWidgetInTree)->Unit(benchmark::kMillisecond);

void BM_EditPropertyInGrid(benchmark::State &state)
{
    WindowFixture fixture;
    fixture.showPage(1, 3);
    fixture.widgetTab->treeView()->setCurrentIndex(fixture.widgetTab->treeModel()->index(widgetCount / 2, 0));
    common::KvPropertyModel *grid = fixture.widgetTab->propertyGrid()->model();
    // The first editable integer row of the widget's parameters.
    QModelIndex target;
    for (int group = 0; group < grid->rowCount() && !target.isValid(); ++group) {
        const QModelIndex heading = grid->index(group, 0);
        for (int row = 0; row < grid->rowCount(heading) && !target.isValid(); ++row) {
            const QModelIndex value = grid->index(row, 1, heading);
            if (grid->flags(value).testFlag(Qt::ItemIsEditable) && value.data(Qt::EditRole).type() == QVariant::UInt)
                target = value;
        }
    }
    if (!target.isValid())
        qFatal("No editable integer parameter");
    const QString id = grid->propertyAt(target)->id();
    unsigned value = target.data(Qt::EditRole).toUInt();
    for (auto _ : state) {
        value = value % 200 + 1;
        // The grid is rebuilt after each edit; the row is found again by its position.
        grid->setData(target, value, Qt::EditRole);
        QApplication::processEvents();
        fixture.window.repaint();
        state.PauseTiming();
        QModelIndex again;
        for (int group = 0; group < grid->rowCount() && !again.isValid(); ++group) {
            const QModelIndex heading = grid->index(group, 0);
            for (int row = 0; row < grid->rowCount(heading); ++row) {
                if (grid->propertyAt(grid->index(row, 0, heading))->id() == id)
                    again = grid->index(row, 1, heading);
            }
        }
        target = again;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditPropertyInGrid)->Unit(benchmark::kMillisecond);

// The model's share of a grid edit: the pin update that every parameter edit runs.
void BM_PinUpdateOfAnEdit(benchmark::State &state)
{
    WindowFixture fixture;
    for (auto _ : state)
        fixture.configuration.updatePinAssignments();
}
BENCHMARK(BM_PinUpdateOfAnEdit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return orvia::bench::runBenchmarks(argc, argv);
}
