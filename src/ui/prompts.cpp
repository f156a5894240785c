/*
 * Provides the user prompts (file, colour, font, number, yes/no, dialogs, progress) and the
 * starting of external programs and web pages. prompts() returns whatever object setPrompts
 * installed, or a built-in QtPrompts, so every caller shares one choice. QtPrompts shows Qt
 * dialogs. ScriptedPrompts records each request and answers from queues the caller filled, popping
 * the front; an empty queue answers like a cancel or a No. LongWork pairs a wait cursor with a
 * progress view obtained from prompts(). Its callback turns done/total into a percentage, showing
 * each change and polling events in between.
 */
#include "ui/prompts.h"

#include "ui/texture_picker.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace corvane {

namespace {
// Null means the built-in QtPrompts; setPrompts(nullptr) returns to it.
Prompts* g_prompts = nullptr;
}

Prompts& prompts()
{
    static QtPrompts qt;
    return g_prompts ? *g_prompts : qt;
}

void setPrompts(Prompts* p) { g_prompts = p; }

namespace {

// A program started and left to run: its QProcess lives until the program
// ends (deleting it would end the program too), and is left behind when this
// program quits first, so the other one keeps running.
QProcess* newProcess(const QString& path, const QStringList& arguments)
{
    // Has no parent: it deletes itself later, either when it finishes or when it fails to start.
    auto* process = new QProcess;
    process->setProgram(path);
    process->setArguments(arguments);
    // The program's output goes straight to this program's own output channels instead of being
    // buffered here.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError e) {
        // A failed start never emits finished, so the process is deleted here instead.
        if (e == QProcess::FailedToStart)
            process->deleteLater();
    });
    return process;
}

QString howItEnded(const QProcess& process)
{
    // A failed start is checked first, because its exit status and exit code mean nothing.
    if (process.error() == QProcess::FailedToStart)
        return QStringLiteral("it could not be started: %1").arg(process.errorString());
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("it stopped unexpectedly");
    return QStringLiteral("it ended with exit code %1").arg(process.exitCode());
}

// How long a started program is watched, and how long an opener is waited for.
constexpr int kWatchMs = 5000;
constexpr int kOpenerWaitMs = 3000;

} // namespace

bool Prompts::openUrl(const QUrl& url)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt reports success as soon as "xdg-open" runs; its exit status says
    // whether anything could open the address.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        QProcess* process = newProcess(opener, {url.toString(QUrl::FullyEncoded)});
        process->start();
        // The process deletes itself on a failed start, so false is returned without touching it
        // again.
        if (!process->waitForStarted(kOpenerWaitMs))
            return false;
        if (!process->waitForFinished(kOpenerWaitMs))
            return true; // a browser run in the opener's place: it is open
        // Only a normal exit with code 0 counts as the address having been opened.
        return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }
#endif
    return QDesktopServices::openUrl(url);
}

bool Prompts::startProgram(const QString& path, const QStringList& arguments,
                           std::function<void(const QString& what)> failed)
{
    // Without a callback there is nothing to report, so the program is started detached and not
    // watched.
    if (!failed)
        return QProcess::startDetached(path, arguments);
    QProcess* process = newProcess(path, arguments);
    // Both connections below use watch as their context, so deleting watch ends them. Report
    // therefore runs at most once, and only while watch lives.
    auto* watch = new QObject(process);
    const auto report = [process, watch, failed] {
        // Copied to locals before watch is deleted, because deleting it drops the connections that
        // hold this lambda and its captures.
        const auto tell = failed;
        const QString what = howItEnded(*process);
        delete watch; // once
        tell(what);
    };
    QObject::connect(process, &QProcess::errorOccurred, watch, [process, report](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            report();
    });
    QObject::connect(process, &QProcess::finished, watch, [process, report] {
        // A crash or a non-zero exit code is reported; a clean exit is not.
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
            report();
    });
    // After 5 s watch is deleted and later failures go unreported. The timer is tied to watch, so
    // it is dropped when a report deleted watch first.
    QTimer::singleShot(kWatchMs, watch, [watch] { delete watch; });
    process->start();
    // True means only that a start was attempted; failure arrives later through the callback.
    return true;
}

void openWebAddress(QWidget* parent, const QString& address)
{
    if (!prompts().openUrl(QUrl(address)))
        prompts().message(parent, QStringLiteral("Web page"),
                          QStringLiteral("No web browser could be started.\nVisit %1 by hand.").arg(address));
}

// ---------------------------------------------------------------- long work

namespace {

class DialogProgress : public ProgressView {
public:
    DialogProgress(QWidget* parent, const QString& label, bool cancellable, bool atOnce)
        : m_dialog(label, cancellable ? QStringLiteral("Cancel") : QString(), 0, 100, parent), m_cancellable(cancellable)
    {
        m_dialog.setObjectName(QStringLiteral("ProgressDialog"));
        m_dialog.setWindowTitle(QApplication::applicationDisplayName());
        m_dialog.setWindowModality(Qt::WindowModal);
        // Only a title bar is requested, with no close button, so the window cannot be closed
        // while the work runs.
        m_dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        // Reaching 100 neither hides nor resets the dialog; it stays until this object is
        // destroyed.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        // Shown once the work has run long enough to look like lasting a second.
        m_dialog.setMinimumDuration(atOnce ? 0 : 800);
        if (!cancellable)
            m_dialog.setCancelButton(nullptr);
        m_dialog.setValue(0);
        if (atOnce) {
            m_dialog.show();
            // Painted before the work keeps the program busy: wait briefly for the window to be exposed.
            QElapsedTimer waited;
            waited.start();
            // Waits in steps of up to 10 ms for at most about 200 ms. It stops early once the
            // window is exposed or has no native window.
            do
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
            while (m_dialog.windowHandle() && !m_dialog.windowHandle()->isExposed() && waited.elapsed() < 200);
            // One more pass, so that the paint queued by the exposure is handled.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    bool show(int percent) override
    {
        m_dialog.setValue(percent);
        // wasCanceled is ignored for a non-cancellable dialog.
        return !(m_cancellable && m_dialog.wasCanceled());
    }
    bool poll() override
    {
        // As setValue does when the value changes; before the dialog shows,
        // only its timer to show itself and painting.
        QCoreApplication::processEvents(m_dialog.isVisible() ? QEventLoop::AllEvents
                                                             : QEventLoop::ExcludeUserInputEvents);
        return !(m_cancellable && m_dialog.wasCanceled());
    }

private:
    QProgressDialog m_dialog;
    bool m_cancellable;
};

class ScriptedProgress : public ProgressView {
public:
    ScriptedProgress(ScriptedPrompts& prompts, size_t index) : m_prompts(prompts), m_index(index) {}
    bool show(int percent) override
    {
        // Looked up by index on every call, because progressShown may have grown and moved its
        // entries since this view was made.
        ScriptedPrompts::ProgressShown& shown = m_prompts.progressShown[m_index];
        shown.percents.push_back(percent);
        const QCursor* cursor = QApplication::overrideCursor();
        // busyCursor stays true only while every showing saw a wait cursor as the override cursor.
        shown.busyCursor = shown.busyCursor && cursor && cursor->shape() == Qt::WaitCursor;
        // Cancels at the Nth showing, counted from 1, when cancelAtShowing is N and the progress
        // is cancellable.
        return !(shown.cancellable && m_prompts.cancelAtShowing == int(shown.percents.size()));
    }

private:
    ScriptedPrompts& m_prompts;
    size_t m_index;
};

} // namespace

std::unique_ptr<ProgressView> Prompts::progress(QWidget* parent, const QString& label, bool cancellable, bool atOnce)
{
    return std::make_unique<DialogProgress>(parent, label, cancellable, atOnce);
}

std::unique_ptr<ProgressView> ScriptedPrompts::progress(QWidget*, const QString& label, bool cancellable, bool atOnce)
{
    // busyCursor starts true, and any showing without the wait cursor clears it.
    progressShown.push_back({label, cancellable, atOnce, {}, true});
    return std::make_unique<ScriptedProgress>(*this, progressShown.size() - 1);
}

LongWork::LongWork(QWidget* parent, const QString& label, bool cancellable, bool atOnce)
{
    // Pushed here and popped in the destructor, so nested LongWork objects restore their cursors
    // in pairs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Let the window system show the cursor before the work keeps the program busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_view = prompts().progress(parent, label, cancellable, atOnce);
    // The callback captures this, so it must not be called after this LongWork is gone.
    m_progress = [this](qint64 done, qint64 total) {
        if (m_stopped)
            return false;
        // Example: done 50 of total 200 gives 25. A total of 0 or less gives 0, and results are
        // clamped to 0..100.
        const int percent = total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0;
        // The view is updated only when the percentage changes. Calls that repeat a percentage
        // only poll, once kPollMs has passed since the last update.
        if (percent != m_percent) {
            m_percent = percent;
            // Once stopped, every later call returns false without touching the view.
            m_stopped = !m_view->show(percent);
            m_sinceShown.start();
        } else if (m_sinceShown.hasExpired(kPollMs)) {
            m_stopped = !m_view->poll();
            m_sinceShown.start();
        }
        return !m_stopped;
    };
}

LongWork::~LongWork()
{
    // The progress view goes first, so the wait cursor stays until the dialog is gone.
    m_view.reset();
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- Qt

QString QtPrompts::openFile(QWidget* parent, const QString& title, const QString& filter, const QString& directory)
{
    // An empty string means the dialog was cancelled.
    return QFileDialog::getOpenFileName(parent, title, directory, filter);
}

QString Prompts::chooseTexture(QWidget* parent, const QString& title, const QString& filter, const QString& folder)
{
    // The base class falls back to the plain file dialog; QtPrompts overrides it with the texture
    // picker.
    return openFile(parent, title, filter, folder);
}

QString QtPrompts::chooseTexture(QWidget* parent, const QString& title, const QString& filter, const QString& folder)
{
    TTexturePicker picker(parent, title, filter, folder);
    return picker.exec() == QDialog::Accepted ? picker.chosenFile() : QString();
}

QString QtPrompts::saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& directory,
                            const QString& defaultSuffix)
{
    QFileDialog dlg(parent, title, directory, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    if (!defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(defaultSuffix);
    // Cancelling, or accepting with nothing selected, gives an empty string.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

void QtPrompts::message(QWidget* parent, const QString& title, const QString& text, Icon icon)
{
    switch (icon) {
    case Icon::Information: QMessageBox::information(parent, title, text); break;
    case Icon::Warning: QMessageBox::warning(parent, title, text); break;
    case Icon::Error: QMessageBox::critical(parent, title, text); break;
    // Built by hand because QMessageBox offers no one-call question box with only an OK button.
    case Icon::Question: QMessageBox(QMessageBox::Question, title, text, QMessageBox::Ok, parent).exec(); break;
    }
}

namespace {
QMessageBox::Icon boxIcon(Prompts::Icon icon)
{
    switch (icon) {
    case Prompts::Icon::Information: return QMessageBox::Information;
    case Prompts::Icon::Warning: return QMessageBox::Warning;
    case Prompts::Icon::Error: return QMessageBox::Critical;
    case Prompts::Icon::Question: break;
    }
    // Question and any value outside the switch both give the question icon.
    return QMessageBox::Question;
}
} // namespace

bool QtPrompts::askYesNo(QWidget* parent, const QString& title, const QString& text, Icon icon)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("YesNoQuestion"));
    // Any close other than Yes, including closing the window, counts as No.
    return box.exec() == QMessageBox::Yes;
}

void fixFrameOfFixedSize(QDialog* dialog)
{
    // A dialog that cannot change its size gets no maximise or minimise button.
    if (dialog->minimumSize() != dialog->maximumSize() || dialog->isVisible())
        return;
    const Qt::WindowFlags flags = dialog->windowFlags();
    const Qt::WindowFlags fixed = (flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                                  ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // Flags are set only when they change, which avoids recreating the window for nothing.
    if (fixed != flags)
        dialog->setWindowFlags(fixed);
}

int QtPrompts::runDialog(QDialog* dialog)
{
    fixFrameOfFixedSize(dialog);
    // Shown again where it was closed, unless the caller placed it: its place
    // is given again as the inside's, or some window managers would put it a
    // title bar lower at each opening.
    static const char* const kPlace = "corvaneLastGeometry";
    const QVariant place = dialog->property(kPlace);
    // The stored place lives on the dialog object, so only a dialog reused across runs gets it
    // back.
    if (place.isValid() && dialog->geometry() == place.toRect())
        dialog->setGeometry(place.toRect());
    const int r = dialog->exec();
    dialog->setProperty(kPlace, dialog->geometry());
    // Rejected becomes kModalCancel and every other result passes through, the same mapping the
    // scripted runDialog uses.
    return r == QDialog::Rejected ? kModalCancel : r;
}

std::optional<QColor> QtPrompts::chooseColor(QWidget* parent, const QColor& initial, const QString& title)
{
    const QColor c = QColorDialog::getColor(initial, parent, title);
    // An invalid colour is how the Qt dialog reports a cancel.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::optional<QFont> QtPrompts::chooseFont(QWidget* parent, const QFont& initial, const QString& title)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parent, title);
    if (!ok)
        return std::nullopt;
    return f;
}

std::optional<double> QtPrompts::askNumber(QWidget* parent, const QString& title, const QString& label, double value,
                                           double min, double max, int decimals)
{
    bool ok = false;
    const double v = QInputDialog::getDouble(parent, title, label, value, min, max, decimals, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// ---------------------------------------------------------------- scripted

QString ScriptedPrompts::openFile(QWidget*, const QString&, const QString& filter, const QString& directory)
{
    // The filter and directory are recorded even when no answer is queued.
    fileFilters << filter;
    fileDirectories << directory;
    if (openFiles.empty())
        return {};
    QString f = openFiles.front();
    openFiles.pop_front();
    return f;
}

QString ScriptedPrompts::saveFile(QWidget*, const QString&, const QString& filter, const QString& directory,
                                  const QString&)
{
    fileFilters << filter;
    fileDirectories << directory;
    if (saveFiles.empty())
        return {};
    QString f = saveFiles.front();
    saveFiles.pop_front();
    return f;
}

void ScriptedPrompts::message(QWidget*, const QString& title, const QString& text, Icon icon)
{
    messages.push_back({title, text, icon});
}

bool ScriptedPrompts::askYesNo(QWidget*, const QString&, const QString& text, Icon icon)
{
    questions << text;
    questionIcons.push_back(icon);
    // whileAsking runs before the answer is taken, while the question is still open.
    if (whileAsking)
        whileAsking();
    if (yesNo.empty())
        return false;
    const bool b = yesNo.front();
    yesNo.pop_front();
    return b;
}

int ScriptedPrompts::runDialog(QDialog* dialog)
{
    dialogsShown << dialog->objectName();
    if (dialogs.empty())
        return kModalCancel;
    auto f = std::move(dialogs.front());
    dialogs.pop_front();
    // The queued function gets the dialog itself, so it can fill in fields before returning a
    // result.
    const int r = f(dialog);
    return r == QDialog::Rejected ? kModalCancel : r;
}

std::optional<QColor> ScriptedPrompts::chooseColor(QWidget*, const QColor&, const QString&)
{
    if (colors.empty())
        return std::nullopt;
    auto c = colors.front();
    colors.pop_front();
    return c;
}

std::optional<QFont> ScriptedPrompts::chooseFont(QWidget*, const QFont&, const QString&)
{
    if (fonts.empty())
        return std::nullopt;
    auto f = fonts.front();
    fonts.pop_front();
    return f;
}

std::optional<double> ScriptedPrompts::askNumber(QWidget*, const QString&, const QString&, double, double, double, int)
{
    if (numbers.empty())
        return std::nullopt;
    auto n = numbers.front();
    numbers.pop_front();
    return n;
}

bool ScriptedPrompts::openUrl(const QUrl& url)
{
    urlsOpened << url.toString();
    // Every address is recorded; whether it opens depends only on urlOpenerWorks.
    return urlOpenerWorks;
}

bool ScriptedPrompts::startProgram(const QString& path, const QStringList&,
                                   std::function<void(const QString& what)> failed)
{
    programsStarted << path;
    // The scripted failure is reported at once, unlike the real one, which comes through the event
    // loop after the program runs.
    if (failed && !programFailure.isEmpty())
        failed(programFailure);
    return true;
}

} // namespace corvane
