#pragma once

#include "toolkit/designfile/KvNewDesignDataUpdate.h"

#include <QDialog>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QCompleter;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace orvia::config_toolkit {

class KvComboBox;
class KvErrorFrame;
class KvFilterBox;

// Asks for what a new design needs: its file, its device support library, its MCU and its companion devices.
// The dialog only shows the devices and library it is given (applyUpdate) and validates the user's input; its
// owner recomputes the offer whenever the file name or the library changes.
class KvNewDesignDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KvNewDesignDialog(QWidget *parent = nullptr);
    ~KvNewDesignDialog() override;

    QSize sizeHint() const override;

    QString fileName() const;
    void setFileName(const QString &fileName);
    QString deviceSupportLibraryFileName() const;
    int librarySource() const { return m_librarySource; }
    void setDeviceSupportLibrary(const QString &path, int librarySource);
    // The MCU part number as it stands in the box, in the letter case the user typed.
    QString mcuMpn() const;

    bool hasFileName() const;
    bool hasLibrary() const;
    bool mcuMpnIsValid() const;

    void setMcuItems(const QStringList &mcuMpns);
    void selectMcu(const QString &mcuMpn);
    void setCompanionItems(const QStringList &companionMpns);
    void checkCompanions(const QStringList &companionMpns);
    QStringList checkedCompanions() const;

    // Replaces the offered devices and the library, keeping the MCU and companions the user chose himself.
    void applyUpdate(const KvNewDesignDataUpdate &update, const QString &mcuMpn, const QStringList &companionMpns);

    // The file browser of the file-name row, configured and not yet shown.
    std::unique_ptr<QFileDialog> createFileNameBrowser();

signals:
    void fileNameChanged(QString fileName);
    void deviceSupportLibraryFileNameChanged(QString deviceSupportLibraryFileName);
    void customDeviceSupportLibraryRequested(QString deviceSupportLibraryFileName);

public slots:
    void accept() override;

private slots:
    void updateFileName();
    void updateMcuMpnValidState();
    void updateFileNameValidState();
    void updateDeviceSupportLibrary();
    void updateDeviceSupportLibraryValidState();
    void updateCompanionFilter();
    void setUserSetMcuMpnsTrue();
    void setUserSetCompanionMpnsTrue(QListWidgetItem *item);

private:
    void refuse(const QString &message);

    KvErrorFrame *m_fileNameFrame;
    QLineEdit *m_fileNameEdit;
    KvErrorFrame *m_libraryFrame;
    QLineEdit *m_libraryEdit;
    QPushButton *m_libraryButton;
    KvErrorFrame *m_mcuFrame;
    KvComboBox *m_mcuBox;
    QCompleter *m_mcuCompleter;
    KvFilterBox *m_companionFilter;
    QLabel *m_companionLabel;
    QListWidget *m_companionList;
    int m_librarySource;
    bool m_userSetMcuMpns = false;
    bool m_userSetCompanionMpns = false;
};

} // namespace orvia::config_toolkit
