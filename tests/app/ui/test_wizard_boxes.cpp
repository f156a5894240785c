/*
 * Tests three small dialogs. The wizard moves through its pages with its own buttons, and its
 * action buttons trigger the commands handed to it in a WizardCommands set. The first-run box
 * renames its marker file and may open help or the wizard. The about box closes on any click. The
 * Commands fixture builds nine named actions owned by a plain widget, each appending its text to
 * ran when triggered. It also builds a Cover Photo menu, initially disabled, whose enabling stands
 * for an open document.
 */
#include "app/ui/about_box.h"
#include "app/ui/first_box.h"
#include "ui/prompts.h"
#include "app/ui/wizard_box.h"

#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Commands standing in for the main window's: each records that it ran.
class Commands : public ::testing::Test {
protected:
    // Parent of the actions and of each wizard, so the actions are deleted with the fixture.
    QWidget owner;
    QMenu coverMenu{QStringLiteral("Cover Photo")};
    QStringList ran;
    WizardCommands commands;

    Commands()
    {
        // targets and names are parallel arrays of nine: names[i] becomes the text of the action
        // stored through targets[i], and the loop count must match both.
        QAction** targets[] = {&commands.LoadCover,   &commands.NewImage,     &commands.ScaleCover,
                             &commands.ResizeCover, &commands.ReloadCover,  &commands.ASlice,
                             &commands.ExportAvatar, &commands.ExportCover, &commands.ExportTemplate};
        const char* names[] = {"LoadCover", "NewImage",     "ScaleCover",  "ResizeCover",   "ReloadCover",
                               "ASlice",    "ExportAvatar", "ExportCover", "ExportTemplate"};
        for (int i = 0; i < 9; ++i) {
            auto* a = new QAction(QString::fromLatin1(names[i]), &owner);
            // The slot captures the action itself, so ran records which command fired by its text.
            QObject::connect(a, &QAction::triggered, [this, a] { ran << a->text(); });
            *targets[i] = a;
        }
        commands.CoverMenu = &coverMenu;
        // A disabled menu action means no document yet, and the next test shows it keeps page 2's
        // Next button off.
        coverMenu.menuAction()->setEnabled(false);
    }
};

} // namespace

TEST_F(Commands, WizardPagesAndTheCommandsOfItsButtons)
{
    TWizard wizard(commands, &owner);
    EXPECT_EQ(wizard.windowTitle(), "Corvane-T Wizard...");
    EXPECT_EQ(wizard.size(), QSize(539, 333));
    EXPECT_FALSE(wizard.isModal());
    EXPECT_EQ(wizard.Image1->pixmap().size(), QSize(184, 333));
    EXPECT_EQ(wizard.palette().color(QPalette::Window), QColor(255, 216, 0));

    // Through the pages by their own buttons.
    wizard.show();
    EXPECT_EQ(wizard.pageIndex(), 0);
    // Each pair is a button and the page index expected after clicking it, walking from page 0 to
    // page 4.
    const std::pair<QPushButton*, int> steps[] = {
        {wizard.OKBtn, 1}, {wizard.MoveBtn, 2}, {wizard.OKBtn4, 3}, {wizard.MoveBtn1, 4}};
    // Enabled before the walk, because MoveBtn on page 1 only leads on once a document exists.
    coverMenu.menuAction()->setEnabled(true); // page 2's "Next" needs a document
    for (const auto& [b, to] : steps) {
        b->click();
        EXPECT_EQ(wizard.pageIndex(), to) << b->objectName().toStdString();
    }
    // Moving between pages must trigger none of the commands.
    EXPECT_TRUE(ran.isEmpty());

    // MoveBtn2 is the one button that runs two commands, ASlice and then ExportAvatar, in that
    // order.
    const std::pair<QPushButton*, QStringList> buttons[] = {
        {wizard.OKBtn2, {"LoadCover"}},
        {wizard.OKBtn3, {"NewImage"}},
        {wizard.OKBtn5, {"ScaleCover"}},
        {wizard.OKBtn6, {"ResizeCover"}},
        {wizard.OKBtn7, {"ReloadCover"}},
        {wizard.MoveBtn2, {"ASlice", "ExportAvatar"}},
        {wizard.MoveBtn3, {"ExportCover"}},
        {wizard.MoveBtn4, {"ExportTemplate"}},
    };
    for (const auto& [b, expected] : buttons) {
        ran.clear();
        b->click();
        EXPECT_EQ(ran, expected) << b->objectName().toStdString();
    }

    wizard.MoveBtn5->click();
    EXPECT_FALSE(wizard.isVisible());
    // Hidden by MoveBtn5, the wizard must start again at page 0 when shown.
    wizard.show(); // every showing starts at the first page
    EXPECT_EQ(wizard.pageIndex(), 0);
}

TEST_F(Commands, ButtonsAndPage2NextFollowTheirCommandsEnabling)
{
    // The command is disabled before the wizard exists, so the wizard must take the state at
    // construction and then follow the later change below.
    commands.ScaleCover->setEnabled(false);
    TWizard wizard(commands, &owner);
    wizard.show();
    EXPECT_FALSE(wizard.MoveBtn->isEnabled());
    EXPECT_FALSE(wizard.OKBtn5->isEnabled());
    EXPECT_TRUE(wizard.OKBtn6->isEnabled());

    // "Load Picture" cancelled: nothing changes.
    wizard.OKBtn2->click();
    // OKBtn2 triggers LoadCover, which enables nothing here, so Next stays off.
    EXPECT_FALSE(wizard.MoveBtn->isEnabled());
    // A document is made (by the wizard's command or any other way).
    QObject::connect(commands.NewImage, &QAction::triggered, [this] { coverMenu.menuAction()->setEnabled(true); });
    wizard.OKBtn3->click();
    EXPECT_TRUE(wizard.MoveBtn->isEnabled());
    commands.ScaleCover->setEnabled(true);
    EXPECT_TRUE(wizard.OKBtn5->isEnabled());

    // A disabled command does nothing when triggered through the wizard.
    commands.ASlice->setEnabled(false);
    ran.clear();
    // Calling the handler directly checks the commands' own enabling apart from the button's. The
    // disabled ASlice is skipped while ExportAvatar still runs.
    wizard.MoveBtn2Click();
    EXPECT_EQ(ran, QStringList({"ExportAvatar"}));
}

TEST(FirstBox, EveryChoiceRenamesTheMarkerAndDoesItsAction)
{
    // Each case names a button, the dialog result it must give, and whether the help hook and the
    // wizard hook must run.
    struct Case {
        const char* button;
        int result;
        bool help, wizard;
    } const cases[] = {
        {"OKBtn", kModalOk, true, false},
        {"CancelBtn", kModalCancel, false, false},
        {"CancelBtn1", kModalOk, false, true},
    };
    // Every case gets a fresh folder with an empty "First Run" marker, so one case's rename cannot
    // affect the next.
    for (const Case& c : cases) {
        QTemporaryDir dir;
        test::writeFile(dir.filePath("First Run"), "");
        ASSERT_TRUE(TFirstBox::markerIn(dir.path()));
        TFirstBox box;
        box.MarkerFolder = dir.path();
        bool help = false, wizard = false;
        // The hooks are replaced by flags, so no real help or wizard opens.
        box.OpenHelp = [&] { help = true; };
        box.StartWizard = [&] { wizard = true; };
        EXPECT_EQ(box.windowTitle(), "First Time Run...");
        EXPECT_EQ(box.size(), QSize(392, 122));
        box.findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(box.result(), c.result) << c.button;
        EXPECT_EQ(help, c.help) << c.button;
        EXPECT_EQ(wizard, c.wizard) << c.button;
        // Whichever button is pressed, the marker must end up renamed to "First Run.old".
        EXPECT_FALSE(TFirstBox::markerIn(dir.path())) << c.button;
        EXPECT_TRUE(QFileInfo::exists(dir.filePath("First Run.old"))) << c.button;
    }
}

TEST(FirstBox, FailedRenameLeavesTheMarkerQuietly)
{
    ScopedScriptedPrompts p;
    QTemporaryDir dir;
    // With "First Run.old" already present, the test expects the rename to leave both files
    // untouched, with no message shown, while the box still closes with its result.
    test::writeFile(dir.filePath("First Run"), "new");
    test::writeFile(dir.filePath("First Run.old"), "old");
    TFirstBox box;
    box.MarkerFolder = dir.path();
    box.CancelBtn->click();
    EXPECT_EQ(box.result(), kModalCancel);
    EXPECT_TRUE(TFirstBox::markerIn(dir.path()));
    EXPECT_EQ(test::readFile(dir.filePath("First Run.old")), "old");
    EXPECT_TRUE(p.messages.empty());
}

TEST(AboutBox, PictureVersionAndAClickAnywhereCloses)
{
    // The click is tried on both the picture and the version label, and either one must close the
    // box.
    for (const bool onVersion : {false, true}) {
        TAboutBox box;
        EXPECT_EQ(box.windowTitle(), "About...");
        EXPECT_EQ(box.size(), QSize(500, 281));
        EXPECT_EQ(box.Image1->geometry(), QRect(0, 0, 500, 281));
        EXPECT_EQ(box.Version->text(), "1.3");
        EXPECT_TRUE(box.Version->font().bold());
        EXPECT_EQ(box.Version->font().pixelSize(), 16);
        box.show();
        // The cast gives both branches of the conditional the same QWidget pointer type.
        QWidget* target = onVersion ? static_cast<QWidget*>(box.Version) : box.Image1;
        // A press alone, without any release, must hide the box with the OK result.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), kModalOk);
    }
}
