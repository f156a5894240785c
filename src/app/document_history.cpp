/*
 * Keeps the undo history of a Document as a QUndoStack of HistoryStep commands, each holding whole
 * before and after sides (state, package and an optional window view) instead of replaying edits.
 * A change opens with begin(), which captures the before side, and closes with end(), which
 * captures the after side and pushes a step only when the design changed, or with cancel() or
 * rollBack(). Undo and redo put a stored side back into the document. A reference count per
 * picture cache key tracks the bytes the steps hold, and trim() rebuilds the stack without its
 * oldest steps while those bytes exceed the limit. The m_replaying flag lets the stack be cleared,
 * rebuilt or moved without touching the document or emitting changed().
 */
#include "app/document_history.h"

#include "app/document.h"

#include <QScopedValueRollback>
#include <QSettings>
#include <QUndoCommand>
#include <QUndoStack>

#include <memory>
#include <unordered_set>

namespace corvane {

// One step: the document before and after a command.
class HistoryStep : public QUndoCommand {
public:
    // The pictures of both sides are counted in the history's held map as soon as the step exists,
    // so trim() already sees them right after the push.
    HistoryStep(DocumentHistory& history, const QString& name, DocumentHistory::Side before,
                DocumentHistory::Side after)
        : QUndoCommand(name), m_history(history), m_before(std::move(before)), m_after(std::move(after)),
          m_held(m_history.hold(m_before.state, m_after.state))
    {
    }
    // Releases by the stored keys and not by the sides, because rebuildWithout() may have moved
    // the sides out already.
    ~HistoryStep() override { m_history.release(m_held); }

    // Pushing runs redo once; the command has already been applied then.
    void redo() override
    {
        // QUndoStack::push calls redo() once, and m_pushed skips that call because the document
        // already shows the after side; while replaying, redo never touches the document.
        if (m_pushed && !m_history.m_replaying)
            m_history.put(m_after);
        m_pushed = true;
    }
    void undo() override
    {
        // Undo puts the before side back only when the stack is not merely being moved during a
        // clear or rebuild.
        if (!m_history.m_replaying)
            m_history.put(m_before);
    }

    DocumentHistory::Side& before() { return m_before; }
    DocumentHistory::Side& after() { return m_after; }
    // The first step of a fresh history: its "before" is another document.
    bool fresh = false;

private:
    DocumentHistory& m_history;
    // noteView() and markSaved() edit these sides in place through before() and after().
    DocumentHistory::Side m_before, m_after;
    // The pictures counted as held by this step; the sides may be moved
    // away before it goes.
    std::vector<qint64> m_held;
    // False until the push's own redo() has run.
    bool m_pushed = false;
};

namespace {

// An empty bitmap counts as zero bytes, and hold() never takes a key for one.
qint64 pictureBytes(const Bitmap& b)
{
    return b.isEmpty() ? 0 : qint64(b.image().sizeInBytes());
}

} // namespace

DocumentHistory::DocumentHistory(Document& document, QObject* parent)
    : QObject(parent), m_doc(document), m_stack(new QUndoStack(this))
{
    const QSettings settings;
    // Stored settings are clamped: a step limit of 0 becomes 1, and a negative byte limit such as
    // -5 becomes 0.
    m_maxSteps = std::max(1, settings.value(QStringLiteral("History/MaxSteps"), kDefaultMaxSteps).toInt());
    m_maxPictureBytes = std::max<qint64>(
        0, settings.value(QStringLiteral("History/MaxPictureBytes"), kDefaultMaxPictureBytes).toLongLong());
    m_stack->setUndoLimit(m_maxSteps);
    // Clean-state changes while replaying come from the history's own clearing and rebuilding, so
    // they are not reported.
    connect(m_stack, &QUndoStack::cleanChanged, this, [this] {
        if (!m_replaying)
            emit changed();
    });
}

// The stack is a QObject child, which ~QObject would delete only after members such as m_held are
// gone.
DocumentHistory::~DocumentHistory()
{
    const QScopedValueRollback replaying(m_replaying, true); // the stack's destruction touches no document
    m_stack->clear();   // its steps release their pictures while the count still exists
}

// Each distinct picture adds its bytes once, however many sides hold it. Example: a step whose
// before and after share one 4 MB cover pushes that key twice, takes refs from 0 to 2 and adds 4
// MB once; releasing both keys brings refs back to 0 and takes the 4 MB off.
std::vector<qint64> DocumentHistory::hold(const DocumentState& before, const DocumentState& after)
{
    std::vector<qint64> keys;
    const auto add = [&](const Bitmap& b) {
        if (b.isEmpty())
            return;
        const qint64 key = b.image().cacheKey();
        keys.push_back(key);
        Held& held = m_held[key];
        if (held.refs++ == 0) {
            held.bytes = pictureBytes(b);
            m_heldBytes += held.bytes;
        }
    };
    before.forEachPicture(add);
    after.forEachPicture(add);
    return keys;
}

// Unknown keys are skipped; a key listed twice is released twice, which matches hold().
void DocumentHistory::release(const std::vector<qint64>& keys)
{
    for (const qint64 key : keys) {
        const auto it = m_held.find(key);
        if (it == m_held.end())
            continue;
        if (--it->second.refs == 0) {
            m_heldBytes -= it->second.bytes;
            m_held.erase(it);
        }
    }
}

DocumentHistory::Side DocumentHistory::capture() const
{
    // Without a view callback the side gets an invalid QVariant, which put() then skips.
    return Side{m_doc.state(), m_doc.Package, m_captureView ? m_captureView() : QVariant()};
}

void DocumentHistory::put(const Side& side)
{
    m_doc.restoreState(side.state);
    m_doc.Package = side.package;
    if (m_restoreView && side.view.isValid())
        m_restoreView(side.view);
}

// Assumes the command at i is a HistoryStep; i runs from 0 to count() - 1.
HistoryStep* DocumentHistory::step(int i) const
{
    return static_cast<HistoryStep*>(const_cast<QUndoCommand*>(m_stack->command(i)));
}

void DocumentHistory::noteView()
{
    // Commands change what the window enables after their step is kept, so
    // the view of the current state is taken when the next thing happens.
    if (!m_captureView || m_replaying)
        return;
    const QVariant view = m_captureView();
    const int i = m_stack->index();
    // Example: at index 2 of 3 steps, step 1's after side and step 2's before side both get the
    // current view, so coming back to this state from either direction shows it.
    if (i > 0)
        step(i - 1)->after().view = view;
    if (i < m_stack->count())
        step(i)->before().view = view;
}

void DocumentHistory::begin(const QString& name)
{
    // Stores the view before the command changes anything, so the previous step's after side shows
    // the window as it is now.
    noteView();
    m_pending = Pending{name, capture()};
}

void DocumentHistory::cancel()
{
    // The document keeps whatever the change did; only the open step and the fresh request are
    // forgotten.
    m_pending.reset();
    m_freshPending = false;
}

void DocumentHistory::rollBack()
{
    if (!m_pending)
        return;
    // Moved out before cancel(), which destroys m_pending.
    const Side before = std::move(m_pending->before);
    cancel();
    put(before);
    emit changed();
}

void DocumentHistory::end()
{
    if (!m_pending)
        return;
    // The step is closed before anything else, so inStep() is false even when nothing is kept
    // below.
    Pending pending = std::move(*m_pending);
    m_pending.reset();
    const bool fresh = m_freshPending;
    m_freshPending = false;
    Side after = capture();
    // A fresh step is kept even without a change, because it has to start the new history;
    // otherwise an unchanged design leaves no step and emits no changed().
    if (!fresh && after.state.sameAs(pending.before.state))
        return;

    // The old steps belong to the replaced document; clearing them while replaying keeps that from
    // emitting changed().
    if (fresh) {
        const QScopedValueRollback replaying(m_replaying, true);
        m_stack->clear();
    }
    auto* step = new HistoryStep(*this, pending.name, std::move(pending.before), std::move(after));
    step->fresh = fresh;
    m_stack->push(step);
    // Marking clean right after the fresh step makes the new document count as unmodified.
    if (fresh)
        m_stack->setClean();
    trim();
    emit changed();
}

bool DocumentHistory::canUndo() const { return m_stack->canUndo(); }
bool DocumentHistory::canRedo() const { return m_stack->canRedo(); }
QString DocumentHistory::undoText() const { return m_stack->undoText(); }
QString DocumentHistory::redoText() const { return m_stack->redoText(); }
int DocumentHistory::count() const { return m_stack->count(); }
int DocumentHistory::index() const { return m_stack->index(); }

void DocumentHistory::undo()
{
    if (m_pending || !m_stack->canUndo())
        return;
    // Storing the view before the move gives the steps on both sides of the current index the
    // window as it is, so returning here restores it.
    noteView();
    m_stack->undo();
    emit changed();
}

void DocumentHistory::redo()
{
    if (m_pending || !m_stack->canRedo())
        return;
    noteView();
    m_stack->redo();
    emit changed();
}

bool DocumentHistory::isModified() const { return !m_stack->isClean(); }

void DocumentHistory::markSaved()
{
    // Reads the titles the save gave from the document's DocumentState part.
    const DocumentState& now = m_doc;
    for (int i = 0; i < m_stack->count(); ++i) {
        HistoryStep* s = step(i);
        // Every side of every step gets the new title, caption and package, so an undo after a
        // Save As keeps the new name.
        for (Side* side : {&s->before(), &s->after()}) {
            // The first step of a fresh history holds another document before it.
            if (s->fresh && side == &s->before())
                continue;
            side->state.DocumentTitle = now.DocumentTitle;
            side->state.Caption = now.Caption;
            side->package = m_doc.Package;
        }
    }
    m_stack->setClean();
    emit changed();
}

void DocumentHistory::clear()
{
    m_pending.reset();
    {
        const QScopedValueRollback replaying(m_replaying, true);
        // QUndoStack::clear leaves the stack clean, so the current design counts as saved.
        m_stack->clear();
    }
    emit changed();
}

void DocumentHistory::setLimits(int maxSteps, qint64 maxPictureBytes)
{
    // The stack is emptied before the new limits are set, so no step can exceed them until end()
    // trims again.
    const QScopedValueRollback replaying(m_replaying, true);
    m_stack->clear();
    m_maxSteps = std::max(1, maxSteps);
    m_maxPictureBytes = std::max<qint64>(0, maxPictureBytes);
    m_stack->setUndoLimit(m_maxSteps);
}

void DocumentHistory::setViewState(std::function<QVariant()> capture, std::function<void(const QVariant&)> restore)
{
    m_captureView = std::move(capture);
    m_restoreView = std::move(restore);
}

qint64 DocumentHistory::unsharedPictureBytes() const
{
    // What the steps hold, less what the current state shares with them.
    std::unordered_set<qint64> shared;
    qint64 total = m_heldBytes;
    m_doc.forEachPicture([&](const Bitmap& b) {
        if (b.isEmpty())
            return;
        const qint64 key = b.image().cacheKey();
        const auto it = m_held.find(key);
        // The set stops a picture that the state uses twice from being subtracted twice. Example:
        // the steps hold 10 MB, and the current 4 MB cover is among those pictures, so 6 MB is
        // counted.
        if (it != m_held.end() && shared.insert(key).second)
            total -= it->second.bytes;
    });
    return total;
}

// With index 1 the loop stops whatever the bytes. Each pass drops step 0 through a full rebuild,
// so dropping n steps costs n rebuilds.
void DocumentHistory::trim()
{
    // Drop the oldest steps until the pictures fit; the newest step stays
    // whatever it holds, so the last command can always be undone.
    while (m_stack->index() > 1 && unsharedPictureBytes() > m_maxPictureBytes)
        rebuildWithout(1);
}

// Drops the steps below `oldest` by moving the sides of the later steps out, clearing the stack
// and pushing new steps with those sides while replaying, so the document is not touched.
void DocumentHistory::rebuildWithout(int oldest)
{
    struct Kept {
        QString name;
        Side before, after;
    };
    std::vector<Kept> kept;
    for (int i = oldest; i < m_stack->count(); ++i)
        kept.push_back(Kept{step(i)->text(), std::move(step(i)->before()), std::move(step(i)->after())});
    // Example: with oldest 1, index 5 and clean index 3, the rebuilt stack has index 4 and clean
    // index 2.
    const int index = m_stack->index() - oldest;
    // cleanIndex() is -1 when no step is clean, which leads to resetClean() below.
    const int clean = m_stack->cleanIndex();

    const QScopedValueRollback replaying(m_replaying, true);
    m_stack->clear();
    for (Kept& k : kept)
        m_stack->push(new HistoryStep(*this, k.name, std::move(k.before), std::move(k.after)));
    // When the clean step was dropped, no kept state is the saved one, so the document stays
    // modified wherever the index goes.
    if (clean >= oldest) {
        // Pushing left the index at the end; while replaying, setIndex moves it without putting
        // any side into the document.
        m_stack->setIndex(clean - oldest);
        m_stack->setClean();
    } else {
        m_stack->resetClean();
    }
    // An index below `oldest` becomes 0, the start of the rebuilt stack.
    m_stack->setIndex(std::max(0, index));
}

ScopedStep::ScopedStep(DocumentHistory& history, const QString& name) : m_history(history)
{
    m_history.begin(name);
}

ScopedStep::~ScopedStep()
{
    // Only a step that is still open rolls back; end() and cancel() close it first, so the history
    // is closed only once.
    if (!m_open)
        return;
    // rollBack() runs the document's restore and the view callback, and either may throw; a
    // destructor must not let that out, so the step is at least forgotten.
    try {
        m_history.rollBack();
    } catch (...) {
        m_history.cancel(); // closed at least, whatever the window made of it
    }
}

void ScopedStep::end()
{
    // A second end() or cancel(), or one after the other, does nothing.
    if (!m_open)
        return;
    m_open = false;
    m_history.end();
}

void ScopedStep::cancel()
{
    if (!m_open)
        return;
    m_open = false;
    m_history.cancel();
}

} // namespace corvane
