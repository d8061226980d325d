#pragma once

#include "shell/KvMainWindowExt.h"

namespace orvia::plexa {

class KvConfigManager;
class KvConfiguration;

namespace tool {

// The Plexa tool's main window: the configurator window over the Plexa configuration with the tool's
// configuration manager, the configuration actions in the File menu and the toolbar, and the recent files.
// No design file is ever open in it yet, so its design hooks have nothing to do.
class KvMainWindow : public config_toolkit::KvMainWindowExt
{
    Q_OBJECT

public:
    // Keeps the configuration without owning it; the configuration manager is a child of the window.
    explicit KvMainWindow(KvConfiguration *configuration, QWidget *parent = nullptr);
    ~KvMainWindow() override;

    void initFromCommandLine(const config_toolkit::KvCommandLineParser &parser) override;
    bool isModified() override;
    bool saveDesign() override;
    void updateActions() override;
    void collectDesignNotices(std::vector<config_toolkit::KvNotice> &notices) override;
    bool reopenLastFile() override;

public slots:
    void aboutToQuit() override;

private:
    void createMenus();

    KvConfigManager *configManager = nullptr;
};

} // namespace tool
} // namespace orvia::plexa
