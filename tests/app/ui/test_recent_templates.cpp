/*
 * Checks the recent-templates list kept in QSettings under Recent/Templates. Opening a template
 * puts it at the top of a list capped at kRecentTemplateCount. The File menu's OpenRecent submenu
 * rebuilds its numbered actions from that list each time it is about to show. A file that has
 * vanished is dropped with a single message, and a dropped or chosen template is opened only after
 * the unsaved-changes question. The tests work on copies of the shipped sample template and answer
 * every dialog through scripted prompts.
 */
#include "app/ui/main_form.h"
#include "app/ui/file_actions.h"
#include "app/ui/recent_files.h"

#include "ui/prompts.h"
#include "support/test_support.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Builds a scripted dialog answer that ignores the dialog it is given and returns the modal
// result, for queuing into the prompts' dialogs list.
std::function<int(QDialog*)> answer(int result)
{
    return [result](QDialog*) { return result; };
}

class RecentTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removing the key before each test keeps a list left by an earlier test or run from
        // shifting the expected order.
        QSettings().remove(QStringLiteral("Recent/Templates"));
        sample = test::binDir() + "/Templates/Sample.cvt";
        ASSERT_TRUE(QFileInfo(sample).isFile());
    }
    void TearDown() override { QSettings().remove(QStringLiteral("Recent/Templates")); }

    // A copy of the sample template under that name.
    QString copy(const QString& name)
    {
        const QString file = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(sample, file));
        // The canonical path is returned because the expectations compare these strings directly
        // with recentTemplates().
        return QFileInfo(file).canonicalFilePath();
    }
    QMenu* recentMenu()
    {
        auto* m = form.findChild<QMenu*>("OpenRecent");
        EXPECT_TRUE(m);
        // Emitting aboutToShow by hand makes the menu refill its actions from the current list, so
        // each call shows the list as it is at that moment.
        emit m->aboutToShow();
        return m;
    }
    // Makes the document differ from what was opened.
    void modify()
    {
        Document& d = form.document();
        // The offset change goes through history().apply, and the assertion then requires the
        // document to report itself modified.
        d.history().apply(QStringLiteral("Move"), [&] { d.DocumentLayers.setLayerOffset(0, QPoint(3, 3)); });
        ASSERT_TRUE(d.DocumentModified());
    }

    // Declared before form, so the scripted prompts exist for the whole life of the form and are
    // destroyed after it.
    ScopedScriptedPrompts p;
    QTemporaryDir dir;
    QString sample;
    TMainForm form;
};

} // namespace

TEST_F(RecentTemplates, TheLastEightOpenedNewestFirstInTheFileMenu)
{
    QStringList files;
    // Nine opens for eight slots: t0 is pushed out when t8 arrives.
    for (int i = 0; i < 9; ++i) {
        files << copy(QString("t%1.cvt").arg(i));
        form.File->openTemplateFile(files.last(), false);
    }
    form.File->openTemplateFile(files[4], false); // again: moves to the top, once
    // Reopening t4 lifts it to the top without a second entry, so the order is t4, then t8 down to
    // t5, then t3 down to t1.
    QStringList expected = {files[4], files[8], files[7], files[6], files[5], files[3], files[2], files[1]};
    EXPECT_EQ(recentTemplates(), expected);
    ASSERT_TRUE(recentMenu());
    const QList<QAction*> actions = recentMenu()->actions();
    ASSERT_EQ(actions.size(), kRecentTemplateCount);
    // Each menu text is a 1-based ampersand mnemonic followed by the file name without its folder.
    EXPECT_EQ(actions[0]->text(), "&1 t4.cvt");
    EXPECT_EQ(actions[7]->text(), "&8 t1.cvt");
    EXPECT_TRUE(form.File->FileMenu->actions().contains(recentMenu()->menuAction()));

    // A file that is gone is dropped with a message; nothing else happens.
    ASSERT_TRUE(QFile::remove(files[6]));
    const int layers = form.document().layerCount();
    // Index 3 holds files[6] in the expected order t4, t8, t7, t6.
    recentMenu()->actions()[3]->trigger();
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_TRUE(p.messages[0].text.contains("no longer exists")) << p.messages[0].text.toStdString();
    expected.removeAll(files[6]);
    EXPECT_EQ(recentTemplates(), expected);
    EXPECT_EQ(recentMenu()->actions().size(), kRecentTemplateCount - 1);
    EXPECT_EQ(form.document().layerCount(), layers);
}

TEST_F(RecentTemplates, ADroppedOrChosenTemplateOpensAfterTheUnsavedQuestion)
{
    const QString a = copy("a.cvt"), b = copy("b.CVT");
    form.File->openTemplateFile(a, false);
    const int layers = form.document().layerCount();
    ASSERT_GT(layers, 0);

    struct Case {
        std::function<void()> act;
    } cases[] = {
        {[&] { form.ApplicationProperties1DropFiles({b}); }},
        {[&] { recentMenu()->actions()[1]->trigger(); }},
    };
    // Both ways of opening run the same steps. In the second case, entry 1 of the menu is b,
    // because the drop case opened b and a was then reopened above it.
    for (const Case& c : cases) {
        // Reopening a before each case leaves an unmodified document with a at the top of the
        // list.
        form.File->openTemplateFile(a, false);
        modify();
        // Cancelled: the work stays.
        p.dialogs.push_back(answer(kModalCancel));
        p.dialogsShown.clear();
        c.act();
        EXPECT_EQ(p.dialogsShown, QStringList({"UnsavedBox"}));
        EXPECT_TRUE(form.document().DocumentModified());
        EXPECT_EQ(recentTemplates().first(), a);
        // Not saved: the template opens as a template, not as a picture layer.
        p.dialogs.push_back(answer(kModalThird));
        c.act();
        EXPECT_FALSE(form.document().DocumentModified());
        EXPECT_EQ(form.document().layerCount(), layers);
        EXPECT_EQ(recentTemplates().first(), b);
        EXPECT_TRUE(p.messages.empty());
    }
}
