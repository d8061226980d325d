#include "toolkit/designfile/KvNewDesignDialog.h"

#include "shell/KvComboBox.h"
#include "shell/KvUserMessages.h"
#include "toolkit/designfile/KvErrorFrame.h"
#include "toolkit/projmgmt/KvDeviceSupportLibrarySource.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvia::config_toolkit;

namespace {

// Answers the dialog's message boxes and file dialogs for the test and records what was asked.
class NewDesignDialogMessages : public KvUserMessages
{
public:
    // The object installs itself for its own lifetime and puts the former handler back at the end.
    // Instances must therefore be nested, and tests declare one ahead of the dialog so that it
    // outlives the dialog.
    NewDesignDialogMessages() { m_previous = KvUserMessages::install(this); }
    ~NewDesignDialogMessages() override { KvUserMessages::install(m_previous); }

    QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, QWidget *, const QString &title,
                                            const QString &text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton) override
    {
        icons.append(icon);
        titles.append(title);
        texts.append(text);
        buttonSets.append(buttons);
        return QMessageBox::Ok;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    // An empty saveAnswer acts as a cancelled choice. Otherwise the string is returned exactly as
    // set, so adding the extension is left to the code under test.
    QString saveFileName(QWidget *, const QString &caption, const QString &, const QString &filter) override
    {
        captions.append(caption);
        filters.append(filter);
        return saveAnswer;
    }
    // Records the label and then goes on to the base class. One click on the browse button fills
    // acceptLabels as well as captions, so the base implementation ends in saveFileName above and
    // no dialog is opened.
    QString saveFileFromDialog(QFileDialog &dialog) override
    {
        acceptLabels.append(dialog.labelText(QFileDialog::Accept));
        return KvUserMessages::saveFileFromDialog(dialog);
    }

    QList<QMessageBox::Icon> icons;
    QStringList titles;
    QStringList texts;
    QList<QMessageBox::StandardButtons> buttonSets;
    QStringList captions;
    QStringList filters;
    QStringList acceptLabels;
    QString saveAnswer;

private:
    KvUserMessages *m_previous = nullptr;
};

// Ordered by number, not as text, where "PSX10" would come before "PSX2". Expected lists below
// follow the order given here.
const QStringList newDesignMcus = { QStringLiteral("PSX2"), QStringLiteral("PSX9"), QStringLiteral("PSX10") };
const QStringList newDesignCompanions
    = { QStringLiteral("CMP2"), QStringLiteral("CMP9"), QStringLiteral("CMP10"), QStringLiteral("ZX1") };

// Each error frame is named after the widget it surrounds plus "Frame", so "mcuBox" leads to
// "mcuBoxFrame".
KvErrorFrame *dialogErrorFrame(KvNewDesignDialog &dialog, const char *widgetName)
{
    auto *frame = dialog.findChild<KvErrorFrame *>(QString::fromUtf8(widgetName) + QStringLiteral("Frame"));
    EXPECT_NE(frame, nullptr) << widgetName;
    return frame;
}

KvComboBox *dialogMcuBox(KvNewDesignDialog &dialog)
{
    return dialog.findChild<KvComboBox *>(QStringLiteral("mcuBox"));
}

QListWidget *dialogCompanionList(KvNewDesignDialog &dialog)
{
    return dialog.findChild<QListWidget *>(QStringLiteral("companionList"));
}

QPushButton *dialogPushButton(KvNewDesignDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QString::fromUtf8(name));
}

// Clicking the real button runs the dialog's own checks on the way to accepting. Calling accept()
// directly would not show that the button is connected.
void clickDialogOk(KvNewDesignDialog &dialog)
{
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

// An item's hidden flag belongs to the item itself, so it can be read although the dialog is never
// shown.
QStringList dialogVisibleCompanions(KvNewDesignDialog &dialog)
{
    QStringList visible;
    QListWidget *list = dialogCompanionList(dialog);
    for (int row = 0; row < list->count(); ++row) {
        if (!list->item(row)->isHidden())
            visible.append(list->item(row)->text());
    }
    return visible;
}

// Only the device lists differ between calls. The path and the source stay the same, so effects
// seen after an update come from the lists and the suggested choice.
KvNewDesignDataUpdate newDesignUpdate(const QStringList &mcus, const QStringList &companions)
{
    KvNewDesignDataUpdate update;
    update.mcuDevices = mcus;
    update.companionDevices = companions;
    update.libraryPath = QStringLiteral("/lib/devicesupport.xml");
    update.librarySource = orvia::config_toolkit::projmgmt::Default;
    return update;
}

// The valid flag, the frame style and the style sheet have to change together. The leading dot in
// ".QFrame" limits the rule to objects whose class is exactly QFrame, so the red border doesn't
// spread to derived widgets inside the frame.
void checkDialogFrameDrawing(KvErrorFrame *frame, bool valid)
{
    EXPECT_EQ(frame->isValid(), valid);
    EXPECT_EQ(frame->frameStyle(), valid ? 0 : 22);
    EXPECT_EQ(frame->styleSheet(), valid ? QString() : QStringLiteral(".QFrame {border: 1px solid red}"));
}

} // namespace

TEST(KvNewDesignDialog, StartsEmptyWithEveryFieldMarked)
{
    KvNewDesignDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create Design"));
    for (const char *name : { "fileNameEdit", "libraryEdit", "mcuBox" })
        checkDialogFrameDrawing(dialogErrorFrame(dialog, name), false);
    EXPECT_TRUE(dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->isReadOnly());
    EXPECT_TRUE(dialog.findChild<QLineEdit *>(QStringLiteral("libraryEdit"))->isReadOnly());
    EXPECT_TRUE(dialogPushButton(dialog, "libraryButton")->isEnabled());
    EXPECT_EQ(dialog.librarySource(), orvia::config_toolkit::projmgmt::Default);
    EXPECT_TRUE(dialogMcuBox(dialog)->isEditable());
    // NoInsert keeps typed text from becoming a list entry. Otherwise an unknown part number would
    // turn into an offered one as soon as it was entered.
    EXPECT_EQ(dialogMcuBox(dialog)->insertPolicy(), QComboBox::NoInsert);
    EXPECT_FALSE(dialogPushButton(dialog, "fileNameButton")->icon().isNull());
    // The qualified call skips the dialog's override and gives the plain layout size. If that were
    // 300 by 200, the dialog would have to ask for 600 by 200.
    EXPECT_EQ(dialog.sizeHint().width(), 2 * dialog.QDialog::sizeHint().width());
    EXPECT_EQ(dialog.sizeHint().height(), dialog.QDialog::sizeHint().height());
}

TEST(KvNewDesignDialog, BrowsingSetsTheFileNameWithTheDesignExtension)
{
    NewDesignDialogMessages messages;
    KvNewDesignDialog dialog;
    QSignalSpy changed(&dialog, &KvNewDesignDialog::fileNameChanged);

    // The answer has no extension on purpose. The dialog must complete it to
    // "/designs/board.orvia" before storing it, and the signal must carry the completed name.
    messages.saveAnswer = QStringLiteral("/designs/board");
    dialogPushButton(dialog, "fileNameButton")->click();
    ASSERT_EQ(messages.captions, QStringList { QStringLiteral("Create Design") });
    EXPECT_EQ(messages.filters, QStringList { QStringLiteral("Design files (*.orvia)") });
    EXPECT_EQ(messages.acceptLabels, QStringList { QStringLiteral("OK") });
    EXPECT_EQ(dialog.fileName(), QStringLiteral("/designs/board.orvia"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("/designs/board.orvia"));
    checkDialogFrameDrawing(dialogErrorFrame(dialog, "fileNameEdit"), true);

    messages.saveAnswer.clear();
    dialogPushButton(dialog, "fileNameButton")->click();
    EXPECT_EQ(dialog.fileName(), QStringLiteral("/designs/board.orvia")) << "a cancelled choice changes nothing";

    // A name that already ends in the extension is taken as it is, not extended twice. This choice
    // emits the second signal; the setter call after it repeats the same name and stays silent.
    messages.saveAnswer = QStringLiteral("/designs/other.orvia");
    dialogPushButton(dialog, "fileNameButton")->click();
    dialog.setFileName(QStringLiteral("/designs/other.orvia"));
    EXPECT_EQ(dialog.fileName(), QStringLiteral("/designs/other.orvia"));
    EXPECT_EQ(changed.count(), 2) << "the same name again emits nothing";
}

// The file browser saves a design file from the current folder and accepts with "OK".
TEST(KvNewDesignDialog, FileBrowserIsASaveDialogAcceptedWithOk)
{
    KvNewDesignDialog dialog;
    // The browser has the dialog as parent but is owned by the unique_ptr. It is declared after
    // the dialog and so destroyed first, which takes it off the parent's child list and avoids a
    // second deletion.
    const std::unique_ptr<QFileDialog> browser = dialog.createFileNameBrowser();
    EXPECT_EQ(browser->parentWidget(), &dialog);
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("Create Design"));
    EXPECT_EQ(browser->directory().absolutePath(), QDir::current().absolutePath());
    EXPECT_EQ(browser->nameFilters(), QStringList { QStringLiteral("Design files (*.orvia)") });
    EXPECT_EQ(browser->defaultSuffix(), QStringLiteral("orvia"));
    EXPECT_EQ(browser->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(browser->fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(browser->viewMode(), QFileDialog::Detail);
    EXPECT_EQ(browser->labelText(QFileDialog::Accept), QStringLiteral("OK"));
    // Creating the browser must not show it, so its setup can be examined without entering a modal
    // loop.
    EXPECT_FALSE(browser->isVisible());
}

TEST(KvNewDesignDialog, AcceptsOnlyAFileNameAndAnOfferedMcu)
{
    // A null refusal means the dialog accepts. The second row breaks two rules and still expects
    // the file name message, so that check comes first. "PSX" and "PSX1" are beginnings of offered
    // names and are refused, while "psx10" passes because letter case is ignored. The last row
    // shows that a missing library is marked in its frame but doesn't prevent accepting.
    const struct
    {
        const char *fileName;
        const char *typedMcu;
        const char *library;
        const char *refusal;
    } cases[] = {
        { "", "PSX9", "/lib/devicesupport.xml", "Enter a file name to continue." },
        { "", "PSX", "", "Enter a file name to continue." },
        { "/d/board.orvia", "PSX", "/lib/devicesupport.xml",
          "Enter an MCU part number from the drop-down to continue." },
        { "/d/board.orvia", "", "/lib/devicesupport.xml", "Enter an MCU part number from the drop-down to continue." },
        { "/d/board.orvia", "PSX1", "/lib/devicesupport.xml",
          "Enter an MCU part number from the drop-down to continue." },
        { "/d/board.orvia", "psx10", "/lib/devicesupport.xml", nullptr },
        { "/d/board.orvia", "PSX9", "", nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fileName) + " / " + c.typedMcu + " / " + c.library);
        NewDesignDialogMessages messages;
        KvNewDesignDialog dialog;
        dialog.setFileName(QString::fromUtf8(c.fileName));
        dialog.setDeviceSupportLibrary(QString::fromUtf8(c.library), orvia::config_toolkit::projmgmt::DesignFileHint);
        dialog.setMcuItems(newDesignMcus);
        dialogMcuBox(dialog)->setEditText(QString::fromUtf8(c.typedMcu));
        clickDialogOk(dialog);

        // The library frame depends on the path alone, whether or not the click was accepted.
        checkDialogFrameDrawing(dialogErrorFrame(dialog, "libraryEdit"), *c.library != '\0');
        if (c.refusal) {
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            // Comparing the whole list also proves that one click gives one message, even for the
            // row with two faults.
            ASSERT_EQ(messages.texts, QStringList { QString::fromUtf8(c.refusal) });
            EXPECT_EQ(messages.icons.value(0), QMessageBox::Critical);
            EXPECT_EQ(messages.titles.value(0), QStringLiteral("Plexa Configurator"));
            EXPECT_EQ(messages.buttonSets.value(0), QMessageBox::StandardButtons(QMessageBox::Ok));
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(messages.texts.isEmpty());
            EXPECT_EQ(dialog.mcuMpn(), QString::fromUtf8(c.typedMcu)) << "the typed letter case is kept";
            checkDialogFrameDrawing(dialogErrorFrame(dialog, "mcuBox"), true);
        }
    }
}

TEST(KvNewDesignDialog, LibraryChangesAreReportedOnceAndAnOverrideCannotBeChanged)
{
    KvNewDesignDialog dialog;
    QSignalSpy changed(&dialog, &KvNewDesignDialog::deviceSupportLibraryFileNameChanged);
    QSignalSpy requested(&dialog, &KvNewDesignDialog::customDeviceSupportLibraryRequested);
    const QString path = QStringLiteral("/lib/devicesupport.xml");

    dialog.setDeviceSupportLibrary(path, orvia::config_toolkit::projmgmt::DesignFileHint);
    // Same path and same source: nothing is different, so no second signal may follow.
    dialog.setDeviceSupportLibrary(path, orvia::config_toolkit::projmgmt::DesignFileHint);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(dialogPushButton(dialog, "libraryButton")->isEnabled());
    checkDialogFrameDrawing(dialogErrorFrame(dialog, "libraryEdit"), true);

    // The button only asks for another library and passes the current path along. The dialog
    // changes nothing by itself, which is why the change count is still 1 before the next call.
    dialogPushButton(dialog, "libraryButton")->click();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).toString(), path);

    dialog.setDeviceSupportLibrary(path, orvia::config_toolkit::projmgmt::CommandLineOverride);
    EXPECT_EQ(changed.count(), 2) << "a new source alone is a change";
    EXPECT_EQ(dialog.librarySource(), orvia::config_toolkit::projmgmt::CommandLineOverride);
    EXPECT_FALSE(dialogPushButton(dialog, "libraryButton")->isEnabled());

    // The lock is not permanent: leaving the command line source enables the button again. The
    // empty path marks the field as invalid in the same step.
    dialog.setDeviceSupportLibrary(QString(), orvia::config_toolkit::projmgmt::Default);
    EXPECT_TRUE(dialogPushButton(dialog, "libraryButton")->isEnabled());
    checkDialogFrameDrawing(dialogErrorFrame(dialog, "libraryEdit"), false);
}

TEST(KvNewDesignDialog, FilterHidesUncheckedCompanionsOnly)
{
    KvNewDesignDialog dialog;
    // The suggested "cmp9" checks the item "CMP9", so companions are looked up without regard to
    // letter case, and the result uses the list's spelling.
    dialog.applyUpdate(newDesignUpdate(newDesignMcus, newDesignCompanions), QString(), { QStringLiteral("cmp9") });
    EXPECT_EQ(dialog.checkedCompanions(), QStringList { QStringLiteral("CMP9") });

    auto *filter = dialog.findChild<QLineEdit *>(QStringLiteral("TEST_FILTER"));
    // Among these names only "CMP10" contains "p1". "CMP9" stays visible because it is checked, so
    // a filter can't hide a companion that is part of the design.
    filter->setText(QStringLiteral("p1"));
    EXPECT_EQ(dialogVisibleCompanions(dialog), (QStringList { QStringLiteral("CMP9"), QStringLiteral("CMP10") }));
    filter->setText(QStringLiteral("zx"));
    EXPECT_EQ(dialogVisibleCompanions(dialog), (QStringList { QStringLiteral("CMP9"), QStringLiteral("ZX1") }));

    // The filter still reads "zx" here, but the update shows all four items again and checks none.
    // Filtering runs when the filter text changes, not when the list is filled.
    dialog.applyUpdate(newDesignUpdate(newDesignMcus, newDesignCompanions), QString(), {});
    EXPECT_EQ(dialogVisibleCompanions(dialog), newDesignCompanions)
        << "an update shows every item until the filter changes";
    filter->clear();
    EXPECT_EQ(dialogVisibleCompanions(dialog), newDesignCompanions);
}

TEST(KvNewDesignDialog, UpdatesFollowTheGivenChoiceUntilTheUserChooses)
{
    KvNewDesignDialog dialog;
    dialog.applyUpdate(newDesignUpdate(newDesignMcus, newDesignCompanions), QStringLiteral("psx9"),
                       { QStringLiteral("CMP2"), QStringLiteral("ZX1") });
    EXPECT_EQ(dialog.mcuMpn(), QStringLiteral("PSX9"));
    EXPECT_EQ(dialog.checkedCompanions(), (QStringList { QStringLiteral("CMP2"), QStringLiteral("ZX1") }));
    EXPECT_EQ(dialog.deviceSupportLibraryFileName(), QStringLiteral("/lib/devicesupport.xml"));

    // Programmatic checks are not the user's choice: the next update follows its arguments again.
    dialog.applyUpdate(newDesignUpdate(newDesignMcus, newDesignCompanions), QStringLiteral("PSX10"),
                       { QStringLiteral("CMP10") });
    // The earlier choice of "PSX9" came from an update and not from the user, so it gives way to
    // the newly suggested one.
    EXPECT_EQ(dialog.mcuMpn(), QStringLiteral("PSX10"));
    EXPECT_EQ(dialog.checkedCompanions(), QStringList { QStringLiteral("CMP10") });

    // "PSX7" is not in the list, so the box ends without a selection and its text is empty. The
    // former "PSX10" must not stay behind, as it would look like a valid choice.
    dialog.applyUpdate(newDesignUpdate(newDesignMcus, newDesignCompanions), QStringLiteral("PSX7"), {});
    EXPECT_EQ(dialogMcuBox(dialog)->currentIndex(), -1) << "an MCU that is not offered selects nothing";
    EXPECT_EQ(dialog.mcuMpn(), QString());
    checkDialogFrameDrawing(dialogErrorFrame(dialog, "mcuBox"), false);

    KvComboBox *box = dialogMcuBox(dialog);
    box->setCurrentIndex(0);
    // Qt emits activated only when a user picks an entry, not for setCurrentIndex. The test emits
    // it by hand to mark the MCU as the user's own choice, which setting the index alone would not
    // do.
    emit box->activated(0);
    QListWidget *list = dialogCompanionList(dialog);
    // Changing a check state outside an update counts as the user's choice. Rows 1 and 3 are
    // "CMP9" and "ZX1".
    list->item(1)->setCheckState(Qt::Checked);
    list->item(3)->setCheckState(Qt::Checked);

    const QStringList fewerCompanions = { QStringLiteral("CMP9"), QStringLiteral("CMP10") };
    // The suggestions "PSX10" and "CMP10" are both offered but must lose to the user's choices.
    // "PSX2" stays selected; of the two checked companions only "CMP9" remains, since the shorter
    // list has no "ZX1".
    dialog.applyUpdate(newDesignUpdate(newDesignMcus, fewerCompanions), QStringLiteral("PSX10"),
                       { QStringLiteral("CMP10") });
    EXPECT_EQ(dialog.mcuMpn(), QStringLiteral("PSX2"));
    EXPECT_EQ(dialog.checkedCompanions(), QStringList { QStringLiteral("CMP9") })
        << "the user's companions are kept where the new list still offers them";

    // The user's "PSX2" is gone from the list. The dialog must leave the field empty instead of
    // falling back to the suggested "PSX9", so that the user notices and chooses again.
    dialog.applyUpdate(newDesignUpdate({ QStringLiteral("PSX9") }, fewerCompanions), QStringLiteral("PSX9"), {});
    EXPECT_EQ(dialog.mcuMpn(), QString()) << "the user's MCU is no longer offered";
}

TEST(KvNewDesignDialog, MetaObjectOffersTheSignalsAndSlotsItsPromptConnects)
{
    const QMetaObject &meta = KvNewDesignDialog::staticMetaObject;
    QStringList methods;
    // Starting at methodOffset leaves out what QDialog and its bases declare. The comparison
    // covers the order too, signals first and then slots as declared, so adding, renaming or
    // moving one of them requires a change to this list.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods.append(QString::fromLatin1(meta.method(i).methodSignature()));
    EXPECT_EQ(
        methods,
        (QStringList { QStringLiteral("fileNameChanged(QString)"),
                       QStringLiteral("deviceSupportLibraryFileNameChanged(QString)"),
                       QStringLiteral("customDeviceSupportLibraryRequested(QString)"), QStringLiteral("accept()"),
                       QStringLiteral("updateFileName()"), QStringLiteral("updateMcuMpnValidState()"),
                       QStringLiteral("updateFileNameValidState()"), QStringLiteral("updateDeviceSupportLibrary()"),
                       QStringLiteral("updateDeviceSupportLibraryValidState()"),
                       QStringLiteral("updateCompanionFilter()"), QStringLiteral("setUserSetMcuMpnsTrue()"),
                       QStringLiteral("setUserSetCompanionMpnsTrue(QListWidgetItem*)") }));
    // The second method of the class is the library signal. The parameter name is part of the
    // meta-object as well, so renaming it in the declaration alone would fail here.
    EXPECT_EQ(meta.method(meta.methodOffset() + 1).parameterNames().value(0),
              QByteArray("deviceSupportLibraryFileName"));
}

TEST(KvErrorFrame, AdoptsItsWidgetAndStylesAsAPlainFrame)
{
    // Allocated without a matching delete because the frame becomes its parent and destroys it
    // when the test ends.
    auto *edit = new QLineEdit;
    KvErrorFrame frame(edit);
    EXPECT_EQ(edit->parent(), &frame);
    // The frame class reports itself as a plain QFrame, which lets the ".QFrame" selector match
    // it. A meta-object of its own would change this name, and the red border would no longer
    // apply.
    EXPECT_STREQ(frame.metaObject()->className(), "QFrame");
    EXPECT_TRUE(frame.isValid());
    EXPECT_EQ(frame.frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(frame.styleSheet().isEmpty());
    // Both directions are checked, since returning to valid has to remove the border and the style
    // sheet again, not just set the flag.
    frame.setValid(false);
    checkDialogFrameDrawing(&frame, false);
    frame.setValid(true);
    checkDialogFrameDrawing(&frame, true);
}
