#include "app/ui/about_box.h"
#include "app/ui/first_box.h"
#include "app/ui/main_form.h"
#include "app/ui/cover_actions.h"
#include "app/ui/file_actions.h"
#include "app/ui/help_actions.h"
#include "app/ui/wizard_box.h"
#include "ui/prompts.h"

#include "support/test_support.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

const Pixel kRed(255, 0, 0);

class Wizard : public ::testing::Test {
protected:
    ScopedScriptedPrompts p;
    QTemporaryDir dir;
    TMainForm form;

    TWizard* wizard()
    {
        form.File->UseWizard->trigger();
        auto* w = form.findChild<TWizard*>();
        EXPECT_NE(w, nullptr);
        return w;
    }
    QString picture(const QString& name = QStringLiteral("cover.png"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(Bitmap(600, 300, kRed).save(path));
        return path;
    }
    void loadCover()
    {
        p.openFiles.push_back(picture());
        form.Cover->CoverBtnClick();
    }
};

} // namespace

TEST_F(Wizard, EachButtonRunsTheMainWindowsOwnCommand)
{
    TWizard* w = wizard();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->parentWidget(), &form);

    // "Load Picture" asks for a picture exactly as "&Load  From File" does.
    p.openFiles.push_back(picture());
    w->OKBtn2->click();
    EXPECT_EQ(form.document().cover().size(), QSize(600, 300));
    EXPECT_TRUE(form.document().DocumentModified());
    EXPECT_TRUE(w->MoveBtn->isEnabled());

    w->OKBtn5->click(); // "Fit Image": "Scale To Fit"
    EXPECT_NE(form.document().cover().size(), QSize(600, 300));
    w->OKBtn6->click(); // "Resize": the size dialog
    w->OKBtn7->click(); // "Reload": the picture again
    EXPECT_EQ(form.document().cover().size(), QSize(600, 300));
    w->MoveBtn3->click(); // "Export header image"
    w->MoveBtn4->click(); // "Save template"
    w->OKBtn3->click();   // "Use gradients or solid color": "&New..." asks about the unsaved work first
    EXPECT_EQ(p.dialogsShown, QStringList({"SizeBox", "UnsavedBox"}));
    ASSERT_EQ(p.fileFilters.size(), 3);
    EXPECT_EQ(p.fileFilters[1], TMainForm::qtFilter(TMainForm::SaveDFilter));
    EXPECT_EQ(p.fileFilters[2], TMainForm::qtFilter(TMainForm::TemplateSaveFilter));
}

TEST_F(Wizard, Page2NextAfterACancelledLoadFollowsWhetherADocumentExists)
{
    TWizard* w = wizard();
    w->OKBtn2->click(); // the file dialog cancelled at start-up
    EXPECT_FALSE(w->MoveBtn->isEnabled());
    w->close();

    loadCover(); // a document exists
    w = wizard();
    w->OKBtn->click();
    EXPECT_EQ(w->pageIndex(), 1);
    w->OKBtn2->click(); // cancelled again
    EXPECT_TRUE(w->MoveBtn->isEnabled());
}

TEST_F(Wizard, SliceAndSaveSlicesEvenWhenTheExportIsCancelled)
{
    loadCover();
    TWizard* w = wizard();
    w->MoveBtn2->click(); // the save dialog is cancelled (no answer queued)
    EXPECT_EQ(p.fileFilters.size(), 2); // the cover's picture, then the avatar's export
    EXPECT_NE(form.document().AvatarImage, Bitmap(73, 73));
    EXPECT_TRUE(form.File->ExportAvatar->isEnabled());
}

TEST(FirstRun, PromptOnTheFirstShowingWhileTheMarkerIsThere)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ScopedScriptedPrompts p;
    {
        TMainForm form;
        form.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(p.dialogsShown.isEmpty()); // no marker, no question
    }
    test::writeFile(dir.filePath("First Run"), "");
    {
        TMainForm form;
        p.dialogs.push_back([](QDialog* d) {
            static_cast<TFirstBox*>(d)->CancelBtn1->click(); // "Start Wizard"
            return d->result();
        });
        form.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(p.dialogsShown, QStringList({"FirstBox"}));
        auto* wizard = form.findChild<TWizard*>();
        ASSERT_NE(wizard, nullptr);
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_TRUE(QFileInfo::exists(dir.filePath("First Run.old")));
        form.hide();
        form.show(); // once per run
        QCoreApplication::processEvents();
        EXPECT_EQ(p.dialogsShown.size(), 1);
    }
    // "Yope" opens the help document.
    QFile::rename(dir.filePath("First Run.old"), dir.filePath("First Run"));
    {
        TMainForm form;
        p.dialogs.push_back([](QDialog* d) {
            static_cast<TFirstBox*>(d)->OKBtn->click();
            return d->result();
        });
        form.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(p.urlsOpened.size(), 1);
        EXPECT_TRUE(p.urlsOpened[0].endsWith("/Help.html"));
        EXPECT_TRUE(p.messages.empty());
    }
    // The folder chosen at start-up (the user's own, once installed) holds
    // the marker the question reads and renames.
    QTemporaryDir own;
    test::writeFile(own.filePath("First Run"), "");
    TFirstBox::setMarkerFolder(own.path());
    {
        TMainForm form;
        p.dialogs.push_back([](QDialog* d) {
            static_cast<TFirstBox*>(d)->CancelBtn->click();
            return d->result();
        });
        form.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(p.dialogsShown.size(), 3);
        EXPECT_TRUE(QFileInfo::exists(own.filePath("First Run.old")));
    }
    TFirstBox::setMarkerFolder(QString());
    QDir::setCurrent(before);
}

TEST(AboutBox, AboutItemShowsItModally)
{
    ScopedScriptedPrompts p;
    TMainForm form;
    form.Help->AboutItem->trigger();
    EXPECT_EQ(p.dialogsShown, QStringList({"AboutBox"}));
}
