#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDialog;
class QUrl;
class QWidget;

namespace corvane {

// Modal results as every dialog answers them.
constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;
constexpr int kModalThird = 3;

// What the user sees of a long piece of work (see LongWork).
class ProgressView {
public:
    virtual ~ProgressView() = default;
    // Shows `percent` (0 to 100); false once the user pressed Cancel.
    virtual bool show(int percent) = 0;
    // Called while the percentage stays the same, a few times a second, so
    // that a click on Cancel is seen at once; false once the user pressed it.
    virtual bool poll() { return true; }
};

// Every question the program asks the user goes through here, so that tests
// can answer them offscreen (ScriptedPrompts) and the program shows real
// dialogs (QtPrompts).
class Prompts {
public:
    enum class Icon { Information, Warning, Error, Question };

    virtual ~Prompts() = default;
    // A file to open; empty when cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& filter,
                             const QString& directory = {}) = 0;
    // A texture file, chosen by its look from `folder` or any file through
    // the file dialog; empty when cancelled. Without a picker of its own
    // (scripted prompts) it is openFile.
    virtual QString chooseTexture(QWidget* parent, const QString& title, const QString& filter,
                                  const QString& folder);
    // A file to save to; empty when cancelled.
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                             const QString& directory = {}, const QString& defaultSuffix = {}) = 0;
    virtual void message(QWidget* parent, const QString& title, const QString& text, Icon icon = Icon::Information) = 0;
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text, Icon icon = Icon::Question) = 0;
    // Shows a dialog modally; returns its modal result (kModalOk, kModalCancel, kModalThird).
    virtual int runDialog(QDialog* dialog) = 0;
    // The colour dialog; nullopt when cancelled. customColors holds the dialog's custom colours.
    virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial, const QString& title = {}) = 0;
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial, const QString& title = {}) = 0;
    // A number typed into a plain input; nullopt when cancelled.
    virtual std::optional<double> askNumber(QWidget* parent, const QString& title, const QString& label, double value,
                                            double min, double max, int decimals) = 0;

    // Hands a file or web address to the system's default program (browser,
    // viewer); false when nothing could open it. Where the system's opener is
    // a program of its own ("xdg-open"), its exit status tells: it is waited
    // for a few seconds, and one still running then counts as a success.
    virtual bool openUrl(const QUrl& url);
    // Starts another program with the arguments, without waiting for it.
    // With `failed`, the program is watched for its first seconds: when it
    // cannot be started or ends with an error meanwhile, `failed` runs with
    // what happened.
    virtual bool startProgram(const QString& path, const QStringList& arguments = {},
                              std::function<void(const QString& what)> failed = {});
    // The progress of a long piece of work described by `label`: a window-modal
    // dialog with a percentage that appears once the work looks like lasting
    // more than about a second (`atOnce`: at once, for work known to be long
    // whose first step may itself take seconds), with a Cancel button when
    // `cancellable`.
    virtual std::unique_ptr<ProgressView> progress(QWidget* parent, const QString& label, bool cancellable,
                                                   bool atOnce);
};

// Opens a web address in the browser; when none can be started, a message
// gives the address to visit by hand.
void openWebAddress(QWidget* parent, const QString& address);

// Takes the maximise and minimise buttons off a dialog of fixed size.
void fixFrameOfFixedSize(QDialog* dialog);

// The prompts in use; QtPrompts unless a test installed its own.
Prompts& prompts();
// Installs p (not owned); nullptr goes back to QtPrompts.
void setPrompts(Prompts* p);

class QtPrompts : public Prompts {
public:
    QString openFile(QWidget* parent, const QString& title, const QString& filter, const QString& directory) override;
    QString chooseTexture(QWidget* parent, const QString& title, const QString& filter,
                          const QString& folder) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& directory,
                     const QString& defaultSuffix) override;
    void message(QWidget* parent, const QString& title, const QString& text, Icon icon) override;
    bool askYesNo(QWidget* parent, const QString& title, const QString& text, Icon icon) override;
    int runDialog(QDialog* dialog) override;
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial, const QString& title) override;
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial, const QString& title) override;
    std::optional<double> askNumber(QWidget* parent, const QString& title, const QString& label, double value,
                                    double min, double max, int decimals) override;
};

// Answers from queues filled by a test; records what was asked. An empty
// queue answers "cancel" (empty file name, No, kModalCancel, nullopt).
class ScriptedPrompts : public Prompts {
public:
    struct Message {
        QString title, text;
        Icon icon;
    };

    std::deque<QString> openFiles, saveFiles;
    std::deque<bool> yesNo;
    // Called with the dialog instead of showing it: set controls, return the
    // modal result (call accept()/done() yourself if the dialog's handlers
    // must run, or just return the result).
    std::deque<std::function<int(QDialog*)>> dialogs;
    std::deque<std::optional<QColor>> colors;
    std::deque<std::optional<QFont>> fonts;
    std::deque<std::optional<double>> numbers;

    // The progress views shown: their labels, whether they offered Cancel,
    // the percentages shown, and whether the busy cursor was on each time.
    struct ProgressShown {
        QString label;
        bool cancellable = false;
        bool atOnce = false;
        std::vector<int> percents;
        bool busyCursor = true;
    };
    std::vector<ProgressShown> progressShown;
    // When > 0, the progress view answers "Cancel" at its showing with this
    // number (1 = the first) and stops counting.
    int cancelAtShowing = 0;

    std::vector<Message> messages;
    QStringList questions;       // texts of yes/no questions asked
    std::vector<Icon> questionIcons;
    // Called when a yes/no question is asked, before it is answered (a test
    // may look at the window meanwhile, or let time pass).
    std::function<void()> whileAsking;
    QString programFailure;      // when set, what a watched program started reports at once
    bool urlOpenerWorks = true;  // what openUrl answers (a machine without a browser: false)
    QStringList dialogsShown;    // objectNames of dialogs run
    QStringList fileFilters;     // filters of the file dialogs shown
    QStringList fileDirectories; // where they started
    QStringList urlsOpened;      // addresses handed to the default program
    QStringList programsStarted; // programs started

    QString openFile(QWidget* parent, const QString& title, const QString& filter, const QString& directory) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& directory,
                     const QString& defaultSuffix) override;
    void message(QWidget* parent, const QString& title, const QString& text, Icon icon) override;
    bool askYesNo(QWidget* parent, const QString& title, const QString& text, Icon icon) override;
    int runDialog(QDialog* dialog) override;
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial, const QString& title) override;
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial, const QString& title) override;
    std::optional<double> askNumber(QWidget* parent, const QString& title, const QString& label, double value,
                                    double min, double max, int decimals) override;
    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& path, const QStringList& arguments,
                      std::function<void(const QString& what)> failed) override;
    std::unique_ptr<ProgressView> progress(QWidget* parent, const QString& label, bool cancellable,
                                           bool atOnce) override;
};

// A long piece of work run by a command: the busy cursor from construction to
// destruction, and, through `progress()`, the work's Progress shown in whole
// percents by prompts().progress. Cancel is offered when `cancellable`: the
// work then stops with WorkCancelled, which the command catches. While the
// percentage stays the same, the view is polled every kPollMs at the work's
// reports, so that Cancel is heeded within moments however long a percent takes.
class LongWork {
public:
    LongWork(QWidget* parent, const QString& label, bool cancellable, bool atOnce = false);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // The callback to hand to the core's work (valid while this object lives).
    const std::function<bool(qint64 done, qint64 total)>& progress() const { return m_progress; }
    static constexpr int kPollMs = 100;

private:
    std::unique_ptr<ProgressView> m_view;
    std::function<bool(qint64, qint64)> m_progress;
    QElapsedTimer m_sinceShown;
    int m_percent = -1;
    bool m_stopped = false;
};

// Installs a ScriptedPrompts for the lifetime of the object.
class ScopedScriptedPrompts : public ScriptedPrompts {
public:
    ScopedScriptedPrompts() { setPrompts(this); }
    ~ScopedScriptedPrompts() override { setPrompts(nullptr); }
};

} // namespace corvane
