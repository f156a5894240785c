/*
 * Gives each main-window test a fresh TMainForm, scripted prompts and a temporary folder. The
 * helpers save pictures into that folder and queue their paths as file-picker answers before
 * clicking a command, because a command reads its answer when it asks. Members are built in the
 * order declared, so the prompts exist before the window and are destroyed after it. Controls are
 * checked by object name, through on() and expectStates().
 */
#pragma once

// The main window's tests, one file per command unit (test_file_actions.cpp,
// ...) and test_main_form.cpp for the window itself, share this fixture: a
// window driven through scripted prompts.

#include "app/ui/main_form.h"

#include "app/ui/avatar_actions.h"
#include "app/ui/cover_actions.h"
#include "app/ui/edit_actions.h"
#include "app/ui/file_actions.h"
#include "app/ui/help_actions.h"
#include "app/ui/insert_actions.h"
#include "app/ui/layer_actions.h"

#include "app/cover_commands.h"
#include "app/preview.h"
#include "ui/prompts.h"
#include "app/ui/size_box.h"
#include "app/ui/unsaved_box.h"
#include "app/ui/layer_box.h"
#include "designers/ui/qr_box.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace corvane::test {

inline const Pixel kRed(255, 0, 0);
inline const Pixel kBlue(0, 0, 255);

class MainForm : public ::testing::Test {
protected:
    // Declared first, so it is built before the window and destroyed after it.
    ScopedScriptedPrompts p;
    QTemporaryDir dir;
    TMainForm form;

    // Looks the name up as an action, then as a menu, then as any widget. A menu counts as on only
    // when it and its menu action are both enabled. An unknown name records a failure and reads as
    // off.
    bool on(const char* name) const
    {
        if (auto* a = form.findChild<QAction*>(name))
            return a->isEnabled();
        if (auto* m = form.findChild<QMenu*>(name))
            return m->isEnabled() && m->menuAction()->isEnabled();
        if (auto* w = form.findChild<QWidget*>(name))
            return w->isEnabled();
        ADD_FAILURE() << "no control " << name;
        return false;
    }
    void expectStates(std::initializer_list<std::pair<const char*, bool>> states) const
    {
        // Each control is checked on its own, and its name is added to the message, so one failure
        // shows which control it was.
        for (const auto& [name, enabled] : states)
            EXPECT_EQ(on(name), enabled) << name;
    }
    QString save(const Bitmap& b, const QString& name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(b.save(path));
        return path;
    }
    // Writes bytes that are no picture, so file-reading commands have a file that fails to decode.
    QString garbage(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no picture at all");
        // f is closed when it leaves scope, which flushes the bytes before the caller uses the
        // path.
        return path;
    }
    void loadCover(const Bitmap& b, const QString& name = QStringLiteral("cover.png"))
    {
        // The path is queued before the click, so the cover file picker finds its answer waiting.
        p.openFiles.push_back(save(b, name));
        form.Cover->CoverBtnClick();
    }
    // "&New..." with the new-template dialog confirmed as it stands.
    void newDocument()
    {
        // The new-template dialog is accepted without changing anything.
        p.dialogs.push_back([](QDialog*) { return kModalOk; });
        form.File->NewImageClick();
    }
    Document& doc() { return form.document(); }
    QListWidget* list() { return form.LayerList; }
    // Returns the three status panels in order: what is selected, its size, and its position.
    QStringList panels() const { return {form.statusPanel(0), form.statusPanel(1), form.statusPanel(2)}; }
    // The caption as shown while the document is saved (no modified mark).
    QString caption() const { return QString(form.windowTitle()).remove(QStringLiteral("[*]")); }
};

// Answers a dialog with a fixed modal result.
inline std::function<int(QDialog*)> answer(int result)
{
    // The result is captured by value, so the answer stays valid after this call returns.
    return [result](QDialog*) { return result; };
}

} // namespace corvane::test

using namespace corvane;
using test::answer;
using test::coordinates;
using test::kBlue;
using test::kRed;
using test::MainForm;
