/*
 * Builds and runs the form for creating a design, with browse buttons for the file and the
 * library, a searchable MCU box and a checkable companion list. The file name and library fields
 * are read-only, so their text changes only through setFileName and setDeviceSupportLibrary, which
 * refresh the error frame and emit a signal. The dialog's owner answers with applyUpdate, which
 * refills the device lists while two flags keep what the user picked. accept closes the dialog
 * only with a file name and an MCU from the list.
 */
#include "toolkit/designfile/KvNewDesignDialog.h"

#include "resources/KvResources.h"
#include "shell/KvComboBox.h"
#include "shell/KvUserMessages.h"
#include "toolkit/designfile/KvErrorFrame.h"
#include "toolkit/designfile/KvFilterBox.h"
#include "toolkit/projmgmt/KvDeviceSupportLibrarySource.h"

#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia::config_toolkit {

namespace {

const QIcon &ellipsisIcon()
{
    // Built once, on first use; the resources must be registered before the icon path can be
    // resolved.
    static const QIcon icon = [] {
        initToolkitResources();
        return QIcon(QStringLiteral(":/images/ellipsis"));
    }();
    return icon;
}

// A field the user cannot type into, drawn like a disabled one while its text stays selectable.
QLineEdit *makeReadOnlyField(const QString &objectName)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setReadOnly(true);
    edit->setSizePolicy(QSizePolicy::MinimumExpanding, edit->sizePolicy().verticalPolicy());
    QPalette palette = edit->palette();
    // Copying the disabled colours into each group keeps the look the same with or without focus.
    for (QPalette::ColorRole role : { QPalette::Base, QPalette::Text }) {
        const QColor disabled = palette.color(QPalette::Disabled, role);
        for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            palette.setColor(group, role, disabled);
    }
    edit->setPalette(palette);
    return edit;
}

QPushButton *makeBrowseButton(const QString &objectName)
{
    auto *button = new QPushButton;
    button->setObjectName(objectName);
    button->setIcon(ellipsisIcon());
    button->setIconSize(QSize(16, 16));
    // The size hint depends on the icon and its size, so the width is fixed only after both are
    // set.
    button->setFixedWidth(button->sizeHint().width());
    return button;
}

KvErrorFrame *makeErrorFrame(QWidget *widget, QWidget *parent)
{
    auto *frame = new KvErrorFrame(widget, parent);
    // The frame's name comes from the widget's, for example "mcuBox" gives "mcuBoxFrame", so the
    // widget must be named first.
    frame->setObjectName(widget->objectName() + QStringLiteral("Frame"));
    return frame;
}

} // namespace

KvNewDesignDialog::KvNewDesignDialog(QWidget *parent)
    : QDialog(parent)
    , m_librarySource(projmgmt::Default)
{
    setWindowTitle(tr("Create Design"));
    auto *grid = new QGridLayout;

    m_fileNameEdit = makeReadOnlyField(QStringLiteral("fileNameEdit"));
    m_fileNameFrame = makeErrorFrame(m_fileNameEdit, this);
    QPushButton *fileNameButton = makeBrowseButton(QStringLiteral("fileNameButton"));
    grid->addWidget(new QLabel(tr("File name:")), 0, 0);
    grid->addWidget(m_fileNameFrame, 0, 1);
    grid->addWidget(fileNameButton, 0, 2);

    m_libraryEdit = makeReadOnlyField(QStringLiteral("libraryEdit"));
    m_libraryFrame = makeErrorFrame(m_libraryEdit, this);
    // Kept as a member, unlike the file-name button, because setDeviceSupportLibrary switches it
    // on and off.
    m_libraryButton = makeBrowseButton(QStringLiteral("libraryButton"));
    grid->addWidget(new QLabel(tr("Library:")), 1, 0);
    grid->addWidget(m_libraryFrame, 1, 1);
    grid->addWidget(m_libraryButton, 1, 2);

    m_mcuBox = new KvComboBox;
    m_mcuBox->setObjectName(QStringLiteral("mcuBox"));
    m_mcuBox->setEditable(true);
    // Without this, pressing Enter would add the typed text to the list, and mcuMpnIsValid would
    // then accept any text.
    m_mcuBox->setInsertPolicy(QComboBox::NoInsert);
    m_mcuBox->setSizePolicy(QSizePolicy::MinimumExpanding, m_mcuBox->sizePolicy().verticalPolicy());
    m_mcuFrame = makeErrorFrame(m_mcuBox, this);
    grid->addWidget(new QLabel(tr("MCU device:")), 2, 0);
    grid->addWidget(m_mcuFrame, 2, 1, 1, 2);
    // The completer shares the box's own model, so its suggestions follow when setMcuItems refills
    // the box.
    m_mcuCompleter = new QCompleter(m_mcuBox->model(), this);
    m_mcuCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    m_mcuCompleter->setCompletionMode(QCompleter::PopupCompletion);
    // Matches anywhere in the part number: typing "32" also finds an item that has 32 in the
    // middle.
    m_mcuCompleter->setFilterMode(Qt::MatchContains);
    m_mcuBox->setCompleter(m_mcuCompleter);

    m_companionFilter = new KvFilterBox(this);
    m_companionLabel = new QLabel(tr("Companion device(s):"), this);
    m_companionList = new QListWidget(this);
    m_companionList->setObjectName(QStringLiteral("companionList"));
    auto *companionLayout = new QVBoxLayout;
    companionLayout->setContentsMargins(0, 0, 0, 0);
    companionLayout->setSpacing(0);
    companionLayout->addWidget(m_companionFilter);
    companionLayout->addWidget(m_companionList);
    grid->addWidget(m_companionLabel, 3, 0, Qt::AlignTop);
    grid->addLayout(companionLayout, 3, 1, 1, 2);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *layout = new QVBoxLayout(this);
    // Adding the grid to the dialog's layout gives the labels and buttons created without a parent
    // the dialog as their parent, which then deletes them.
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // The fields are still empty and nothing is connected yet, so the frames get their first state
    // by direct calls.
    updateFileNameValidState();
    updateDeviceSupportLibraryValidState();
    updateMcuMpnValidState();

    connect(fileNameButton, &QPushButton::clicked, this, &KvNewDesignDialog::updateFileName);
    connect(m_libraryButton, &QPushButton::clicked, this, &KvNewDesignDialog::updateDeviceSupportLibrary);
    connect(m_mcuBox, &QComboBox::currentTextChanged, this, &KvNewDesignDialog::updateMcuMpnValidState);
    // activated is emitted when the user picks an entry, not when code changes the index, so
    // selectMcu does not set the flag. The matching connection for the companion list is made in
    // applyUpdate.
    connect(m_mcuBox, QOverload<int>::of(&QComboBox::activated), this, &KvNewDesignDialog::setUserSetMcuMpnsTrue);
    connect(m_companionFilter, &KvFilterBox::filterTextChanged, this, &KvNewDesignDialog::updateCompanionFilter);
    connect(buttons, &QDialogButtonBox::accepted, this, &KvNewDesignDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &KvNewDesignDialog::reject);
}

KvNewDesignDialog::~KvNewDesignDialog() = default;

QSize KvNewDesignDialog::sizeHint() const
{
    const QSize hint = QDialog::sizeHint();
    return QSize(hint.width() * 2, hint.height());
}

QString KvNewDesignDialog::fileName() const
{
    return m_fileNameEdit->text();
}

void KvNewDesignDialog::setFileName(const QString &fileName)
{
    // Setting the same name again emits nothing, so a listener may safely write the current name
    // back.
    if (m_fileNameEdit->text() == fileName)
        return;
    m_fileNameEdit->setText(fileName);
    updateFileNameValidState();
    emit fileNameChanged(fileName);
}

QString KvNewDesignDialog::deviceSupportLibraryFileName() const
{
    return m_libraryEdit->text();
}

void KvNewDesignDialog::setDeviceSupportLibrary(const QString &path, int librarySource)
{
    // applyUpdate comes through here too. An owner that answers the signal with another
    // applyUpdate carrying the same path and source ends at this return instead of looping.
    if (m_libraryEdit->text() == path && m_librarySource == librarySource)
        return;
    // The field, the source and the button change before the signal, so a listener that calls the
    // getters sees the new values. A change of source alone also emits, with the same path.
    m_libraryEdit->setText(path);
    m_librarySource = librarySource;
    // A library given on the command line is the one every design of this run uses.
    m_libraryButton->setEnabled(librarySource != projmgmt::CommandLineOverride);
    updateDeviceSupportLibraryValidState();
    emit deviceSupportLibraryFileNameChanged(path);
}

QString KvNewDesignDialog::mcuMpn() const
{
    return m_mcuBox->currentText();
}

bool KvNewDesignDialog::hasFileName() const
{
    return !m_fileNameEdit->text().isEmpty();
}

bool KvNewDesignDialog::hasLibrary() const
{
    return !m_libraryEdit->text().isEmpty();
}

bool KvNewDesignDialog::mcuMpnIsValid() const
{
    // A fixed-string match compares whole texts and ignores letter case.
    return m_mcuBox->findText(m_mcuBox->currentText(), Qt::MatchFixedString) >= 0;
}

// Qt selects the first item when an empty box is filled, so a caller that wants another MCU, or
// none, must call selectMcu afterwards.
void KvNewDesignDialog::setMcuItems(const QStringList &mcuMpns)
{
    m_mcuBox->clear();
    m_mcuBox->addItems(mcuMpns);
    updateMcuMpnValidState();
}

void KvNewDesignDialog::selectMcu(const QString &mcuMpn)
{
    const int index = m_mcuBox->findText(mcuMpn, Qt::MatchFixedString);
    m_mcuBox->setCurrentIndex(index);
    // With no match the index is -1, and if it was -1 already, setCurrentIndex does nothing and
    // typed text would stay; the box is therefore emptied explicitly.
    if (index < 0)
        m_mcuBox->setEditText(QString());
}

void KvNewDesignDialog::setCompanionItems(const QStringList &companionMpns)
{
    m_companionList->clear();
    for (const QString &mpn : companionMpns) {
        auto *item = new QListWidgetItem(mpn, m_companionList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The explicit state is what makes the check box appear; an item without one shows plain
        // text even when it is checkable.
        item->setCheckState(Qt::Unchecked);
    }
}

void KvNewDesignDialog::checkCompanions(const QStringList &companionMpns)
{
    for (int row = 0; row < m_companionList->count(); ++row) {
        QListWidgetItem *item = m_companionList->item(row);
        // Each row is set either way, so earlier checks not in companionMpns are removed, and
        // names the list lacks are ignored.
        const bool checked = companionMpns.contains(item->text(), Qt::CaseInsensitive);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        if (checked)
            m_companionList->scrollToItem(item);
    }
}

QStringList KvNewDesignDialog::checkedCompanions() const
{
    QStringList checked;
    for (int row = 0; row < m_companionList->count(); ++row) {
        const QListWidgetItem *item = m_companionList->item(row);
        if (item->checkState() == Qt::Checked)
            checked.append(item->text());
    }
    return checked;
}

void KvNewDesignDialog::applyUpdate(const KvNewDesignDataUpdate &update, const QString &mcuMpn,
                                    const QStringList &companionMpns)
{
    // Refilling the list checks items; that is not the user's choice.
    disconnect(m_companionList, &QListWidget::itemChanged, this, &KvNewDesignDialog::setUserSetCompanionMpnsTrue);

    // Both choices must be read before the refill below, which empties the box and the list. If
    // the user checked X and Y and the new library offers only Y, just Y stays checked; X does not
    // return with a later library, because the next update reads the list again.
    const QString mcuToSelect = m_userSetMcuMpns ? m_mcuBox->currentText() : mcuMpn;
    const QStringList companionsToCheck = m_userSetCompanionMpns ? checkedCompanions() : companionMpns;

    setMcuItems(update.mcuDevices);
    selectMcu(mcuToSelect);
    setCompanionItems(update.companionDevices);
    checkCompanions(companionsToCheck);
    setDeviceSupportLibrary(update.libraryPath, update.librarySource);

    // Also the first connection, since the constructor makes none; until then the list has no
    // items the user could check.
    connect(m_companionList, &QListWidget::itemChanged, this, &KvNewDesignDialog::setUserSetCompanionMpnsTrue);
}

void KvNewDesignDialog::accept()
{
    // The checks run in order and the first failure shows its message and returns, so the user
    // sees one problem at a time and the dialog stays open.
    if (!hasFileName())
        return refuse(tr("Enter a file name to continue."));
    if (!mcuMpnIsValid())
        return refuse(tr("Enter an MCU part number from the drop-down to continue."));
    QDialog::accept();
}

void KvNewDesignDialog::refuse(const QString &message)
{
    KvUserMessages::critical(this, QApplication::applicationDisplayName(), message, QMessageBox::Ok);
}

// The browser has this dialog as its parent but belongs to the caller; deleting it removes it from
// the dialog's children, so it is not deleted twice.
std::unique_ptr<QFileDialog> KvNewDesignDialog::createFileNameBrowser()
{
    auto browser
        = std::make_unique<QFileDialog>(this, tr("Create Design"), QDir::currentPath(), tr("Design files (*.orvia)"));
    browser->setDefaultSuffix(QStringLiteral("orvia"));
    browser->setAcceptMode(QFileDialog::AcceptSave);
    browser->setFileMode(QFileDialog::AnyFile);
    browser->setViewMode(QFileDialog::Detail);
    // Set after the accept mode, which would otherwise bring back its own label.
    browser->setLabelText(QFileDialog::Accept, tr("OK"));
    return browser;
}

void KvNewDesignDialog::updateFileName()
{
    // The temporary browser lives until the end of this statement, long enough for the call that
    // uses it.
    QString chosen = KvUserMessages::current().saveFileFromDialog(*createFileNameBrowser());
    // An empty answer means nothing was chosen, and the former name stays.
    if (chosen.isEmpty())
        return;
    // A name typed without an extension gets the design extension, as a save dialog's default suffix would.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".orvia");
    // So "board" becomes "board.orvia", while "board.v2" already has a suffix and stays as typed.
    setFileName(chosen);
}

void KvNewDesignDialog::updateMcuMpnValidState()
{
    m_mcuFrame->setValid(mcuMpnIsValid());
}

void KvNewDesignDialog::updateFileNameValidState()
{
    m_fileNameFrame->setValid(hasFileName());
}

void KvNewDesignDialog::updateDeviceSupportLibrary()
{
    // Changes nothing here: the owner receives the present path and passes any new library back
    // through setDeviceSupportLibrary or applyUpdate.
    emit customDeviceSupportLibraryRequested(m_libraryEdit->text());
}

void KvNewDesignDialog::updateDeviceSupportLibraryValidState()
{
    m_libraryFrame->setValid(hasLibrary());
}

void KvNewDesignDialog::updateCompanionFilter()
{
    for (int row = 0; row < m_companionList->count(); ++row) {
        QListWidgetItem *item = m_companionList->item(row);
        // Checked companions stay visible whatever the filter says, so a chosen device is not
        // hidden from the user. This runs when the filter text changes, so a row unchecked later
        // stays until the next change.
        const bool shown = item->checkState() == Qt::Checked || m_companionFilter->matches(item->text());
        item->setHidden(!shown);
    }
}

void KvNewDesignDialog::setUserSetMcuMpnsTrue()
{
    // Nothing resets this flag, so from the first pick on, applyUpdate ignores the MCU it is
    // given.
    m_userSetMcuMpns = true;
}

void KvNewDesignDialog::setUserSetCompanionMpnsTrue(QListWidgetItem *)
{
    // itemChanged does not tell who made the change, so code that alters items outside applyUpdate
    // would count as the user's choice.
    m_userSetCompanionMpns = true;
}

} // namespace orvia::config_toolkit

#include "moc_KvNewDesignDialog.cpp"
