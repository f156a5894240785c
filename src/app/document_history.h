#pragma once

// The one gate every change of the document passes: each command runs as one
// named step that can be undone and redone. A step keeps the state before and
// after the command (DocumentState values, which share their pictures with
// each other and with the document), so undo and redo put pictures back
// without running any filter again.
//
// "Modified" means "not at the clean step": saving marks the current step
// clean, and undoing or redoing back to it makes the document unmodified
// again. Opening a template and making a new document start a fresh history
// whose only step is that command, clean after it.
//
// Memory: at most maxSteps() steps and maxPictureBytes() of pictures that the
// steps hold and the current state does not share; the oldest steps go first.
// Both are settings ("History/MaxSteps", default 100; "History/MaxPictureBytes",
// default 1 GiB).
//
// The window may attach a view state (which commands are enabled, which entry
// is selected) to every step, so that undo and redo show the window as it was.

#include "app/document_state.h"
#include "template/glvfs_pak.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

class QUndoStack;

namespace corvane {

class Document;

class DocumentHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxSteps = 100;
    static constexpr qint64 kDefaultMaxPictureBytes = qint64(1) << 30;

    explicit DocumentHistory(Document& document, QObject* parent = nullptr);
    ~DocumentHistory() override;

    // Runs `change` on the document as one step named `name`. No step is kept
    // when the change returns false (a bool-returning change that did
    // nothing), leaves the design as it was, or throws (the exception goes on;
    // the change must then have left the document untouched). Returns what
    // the change returns.
    template <class Change>
    decltype(auto) apply(const QString& name, Change&& change)
    {
        begin(name);
        using Result = std::invoke_result_t<Change&>;
        try {
            if constexpr (std::is_void_v<Result>) {
                change();
                end();
            } else {
                Result result = change();
                if constexpr (std::is_same_v<std::decay_t<Result>, bool>) {
                    if (!result) {
                        cancel();
                        return result;
                    }
                }
                end();
                return result;
            }
        } catch (...) {
            cancel();
            throw;
        }
    }

    // The same for a command that replaces the whole document (opening a
    // template, a new document): the history starts afresh with this step,
    // and the document is unmodified after it.
    template <class Change>
    decltype(auto) applyFresh(const QString& name, Change&& change)
    {
        m_freshPending = true;
        return apply(name, std::forward<Change>(change));
    }

    // A step over several changes (a dialog that changes the document while
    // it is open, a drag from press to release) is a ScopedStep (below).
    bool inStep() const { return m_pending.has_value(); }

    bool canUndo() const;
    bool canRedo() const;
    QString undoText() const;
    QString redoText() const;
    void undo();
    void redo();
    int count() const;
    int index() const;

    bool isModified() const;
    // The current step is the saved design; the titles the save gave are
    // taken into every kept state, so undo never brings back an old name.
    void markSaved();
    // Drops every step; the current design counts as saved.
    void clear();

    // Limits; setting them drops every step. Defaults from the settings.
    void setLimits(int maxSteps, qint64 maxPictureBytes);
    int maxSteps() const { return m_maxSteps; }
    qint64 maxPictureBytes() const { return m_maxPictureBytes; }
    // Bytes of the pictures that the kept steps hold and the current state
    // does not share.
    qint64 unsharedPictureBytes() const;

    // The view state attached to each step: `capture` is called before and
    // after every step, `restore` after every undo and redo.
    void setViewState(std::function<QVariant()> capture, std::function<void(const QVariant&)> restore);

    QUndoStack& stack() { return *m_stack; }

signals:
    // After every kept step, undo, redo and clear, and when "modified" changes.
    void changed();

private:
    friend class HistoryStep;
    friend class ScopedStep;
    void begin(const QString& name);
    void end();    // keeps the step when the design changed
    void cancel(); // forgets the step (what was changed stays)
    // Forgets the step and puts the document (and the view) back as it was
    // when the step began.
    void rollBack();
    struct Side {
        DocumentState state;
        TGLVfsPAK package;
        QVariant view;
    };
    struct Pending {
        QString name;
        Side before;
    };
    Side capture() const;
    class HistoryStep* step(int i) const;
    void noteView();
    void put(const Side& side);
    void trim();
    void rebuildWithout(int oldest);
    // The pictures the kept steps hold, counted as steps come and go: each
    // step holds its pictures (by cache key) from its making to its deletion.
    std::vector<qint64> hold(const DocumentState& before, const DocumentState& after);
    void release(const std::vector<qint64>& keys);
    struct Held {
        int refs = 0;
        qint64 bytes = 0;
    };
    std::unordered_map<qint64, Held> m_held;
    qint64 m_heldBytes = 0; // of the distinct pictures in m_held

    Document& m_doc;
    QUndoStack* m_stack;
    std::optional<Pending> m_pending;
    bool m_freshPending = false;
    bool m_replaying = false; // commands pushed or moved over without touching the document
    int m_maxSteps = kDefaultMaxSteps;
    qint64 m_maxPictureBytes = kDefaultMaxPictureBytes;
    std::function<QVariant()> m_captureView;
    std::function<void(const QVariant&)> m_restoreView;
};

// One step of `history` over several changes: open from its making until
// end() keeps it (when the design changed) or cancel() forgets it. A step
// still open when its object goes, because an exception is passing or its
// owner goes first, puts the document back as it was when the step began and
// keeps nothing, so no step is ever left open (an open step makes undo and
// redo refuse).
class ScopedStep {
public:
    ScopedStep(DocumentHistory& history, const QString& name);
    ~ScopedStep();
    ScopedStep(const ScopedStep&) = delete;
    ScopedStep& operator=(const ScopedStep&) = delete;

    void end();
    void cancel();
    bool isOpen() const { return m_open; }

private:
    DocumentHistory& m_history;
    bool m_open = true;
};

} // namespace corvane
