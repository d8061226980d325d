#pragma once

#include "plexa/ui/IKvDesignLink.h"
#include "shell/KvMainWindowExt.h"

class QMenu;

namespace orvia::plexa {

class KvConfigManager;
class KvConfiguration;

namespace common {
class KvTabWidget;
}

namespace tool {

// The Plexa configurator's main window: the shell's configuration window with the tool's configuration
// manager, the Basic, Advanced and Pins tabs, the register-map export, and the link to the board's design file
// when one is known at start-up.
class KvMainWindow : public config_toolkit::KvMainWindowExt
{
    Q_OBJECT

public:
    // Keeps the configuration without owning it; the configuration manager and the tabs are children.
    explicit KvMainWindow(KvConfiguration *configuration, QWidget *parent = nullptr);
    ~KvMainWindow() override;

    // Installs how a design link is made for the whole process; without one no design is ever opened.
    static void setDesignLinkFactory(IKvDesignLink::Factory factory);

    void init(QApplication *application, const config_toolkit::KvCommandLineParser &parser,
              bool skipSettings = false) override;
    void initFromCommandLine(const config_toolkit::KvCommandLineParser &parser) override;
    // True when there is no design link.
    bool loadDesign(const QString &path);
    bool isModified() override;
    bool saveDesign() override;
    void updateActions() override;
    void collectDesignNotices(std::vector<config_toolkit::KvNotice> &notices) override;
    bool reopenLastFile() override;

    KvConfigManager *configManager() const { return m_configManager; }
    IKvDesignLink *designLink() const { return m_designLink; }
    QAction *exportAction() const { return m_exportAction; }
    QMenu *viewMenu() const { return m_viewMenu; }
    common::KvTabWidget *tabWidget() const { return m_tabWidget; }

public slots:
    void aboutToQuit() override;
    void exportConfigPdf();
    void onConfigLoaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createTabs();
    // The configuration's save question, asked when the configuration or its pins are unsaved; false on Cancel
    // or a failed save.
    bool askToSaveConfiguration();
    // Closes the open design with its own save question; false when it stays open.
    bool closeDesign();
    void createMenus();

    KvConfiguration *m_configuration;
    KvConfigManager *m_configManager;
    IKvDesignLink *m_designLink = nullptr;
    QAction *m_exportAction = nullptr;
    QMenu *m_viewMenu = nullptr;
    common::KvTabWidget *m_tabWidget = nullptr;
};

} // namespace tool
} // namespace orvia::plexa
