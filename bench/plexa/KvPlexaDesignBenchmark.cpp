// The tool's design binding under load: picking a pin in the Pins tab with the example design open must fit one
// frame, and a design save whose rows did not change must write nothing into the design and push no undo command.
#include "bench/common/KvBenchSupport.h"
#include "plexa/design/KvDesignManager.h"
#include "plexa/design/KvZedoPinBinding.h"
#include "plexa/model/KvPinModel.h"
#include "plexa/ui/KvPinTab.h"
#include "toolkit/designfile/KvDesignFileUserPrompts.h"

#include <QDialog>
#include <QFile>
#include <QTableView>
#include <QUndoStack>

namespace {

using namespace orvia;

const QString benchLibrary = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/libraries/devicesupport.xml");
const QString benchTools = QStringLiteral(KV_SOURCE_DIR "/examples/devicesupport/tools");

// Answers without dialogs.
class KvBenchPrompts : public config_toolkit::KvDesignFileUserPrompts
{
public:
    QMessageBox::StandardButton askSaveChanges(bool) override { return QMessageBox::No; }
    bool confirmLibraryPrograms(const QString &) override { return false; }

protected:
    int runDialog(QDialog &) override { return QDialog::Rejected; }
};

// A copy of the example touch board design opened for a configuration of buttons.
class KvOpenBenchDesign
{
public:
    explicit KvOpenBenchDesign(int buttons)
    {
        qputenv("KV_SUPPORTED_KITS", "TVK5-EVK");
        for (int i = 0; i < buttons; ++i)
            configuration.widgetSet()->addWidget(plexa::KvEnum::WidgetType::ZEDO_BUTTON, QStringLiteral("B%1").arg(i));
        configuration.updateLayout();
        path = folder.filePath(QStringLiteral("design.orvia"));
        QFile::copy(QStringLiteral(KV_SOURCE_DIR "/examples/designs/touch-board.orvia"), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        manager = std::make_unique<plexa::KvDesignManager>(&configuration, benchLibrary, benchTools, std::nullopt,
                                                           nullptr, new KvBenchPrompts());
        manager->openFile(path);
        manager->saveDesign();
    }

    QTemporaryDir folder;
    plexa::KvConfiguration configuration { 2, 0 };
    QString path;
    std::unique_ptr<plexa::KvDesignManager> manager;
};

void BM_PinEditWithDesignOpen(benchmark::State &state)
{
    KvOpenBenchDesign design(16);
    plexa::tool::KvPinTab tab(&design.configuration);
    tab.resize(1000, 700);
    tab.show();
    QApplication::processEvents();
    plexa::KvPinModel &pins = *design.configuration.pinModel();
    const QVariantList &choices = pins.locationChoices();
    if (choices.size() < 3) {
        state.SkipWithError("the design offers no pins");
        return;
    }
    int pick = 1;
    for (auto _ : state) {
        const auto choice = choices.at(pick).value<plexa::common::KvEnumItem>();
        pins.setData(pins.index(1, 1), choice.value, Qt::EditRole);
        tab.tableView()->viewport()->repaint();
        QApplication::processEvents();
        pick = pick == 1 ? 2 : 1;
    }
}
BENCHMARK(BM_PinEditWithDesignOpen)->Unit(benchmark::kMillisecond);

// A save of the open design after the rows were written once: the binding compares, finds nothing to write and
// hands over to the file manager's save.
void BM_DesignSaveWithUnchangedRows(benchmark::State &state)
{
    KvOpenBenchDesign design(static_cast<int>(state.range(0)));
    const int commands = design.manager->undoStack()->count();
    for (auto _ : state)
        design.manager->saveDesign();
    state.counters["undo commands pushed"] = design.manager->undoStack()->count() - commands;
}
BENCHMARK(BM_DesignSaveWithUnchangedRows)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_BareFileManagerSave(benchmark::State &state)
{
    KvOpenBenchDesign design(static_cast<int>(state.range(0)));
    for (auto _ : state)
        design.manager->save();
}
BENCHMARK(BM_BareFileManagerSave)->Arg(8)->Unit(benchmark::kMillisecond);

// The comparison alone, for 64 rows: the touch block of the example takes at most 32, so this one runs against a
// personality held in memory.
void BM_BindingWriteOf64UnchangedRows(benchmark::State &state)
{
    plexa::KvConfiguration configuration(2, 0);
    for (int i = 0; i < 63; ++i)
        configuration.widgetSet()->addWidget(plexa::KvEnum::WidgetType::ZEDO_BUTTON, QStringLiteral("B%1").arg(i));
    configuration.updateLayout();
    std::vector<config::ipc::KvParam> params;
    plexa::KvZedoPinBinding binding;
    int writes = 0;
    const plexa::KvZedoPinBinding::ParamWriter writer
        = [&writes, &params](const std::string &id, const std::string &value) {
              ++writes;
              config::ipc::KvParam param;
              param.id = id;
              param.value = value;
              params.push_back(param);
              return true;
          };
    binding.write(*configuration.pinModel(), writer);
    binding.read(params, configuration);
    writes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(binding.write(*configuration.pinModel(), writer));
    state.counters["design writes"] = writes;
}
BENCHMARK(BM_BindingWriteOf64UnchangedRows)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The design side remembers choices in the settings store: keep them out of the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    return orvia::bench::runBenchmarks(argc, argv);
}
