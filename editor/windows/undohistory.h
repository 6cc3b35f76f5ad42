#pragma once
// The undo history of the question base on Qt's undo stack. Every change the working table
// stores (a record edited or added and posted, a record deleted, an import, an explanation
// attached and posted) becomes one command of the stack; undoing and redoing it writes the
// table's records back to how the step found or left them. The history starts afresh with every
// base opened, made, recovered or closed, and the base's changed mark follows the stack's clean
// state: the state of the last save (or of the open).

#include <QObject>
#include <QUndoStack>

class QWidget;
class QuestionBase;

class UndoHistory : public QObject
{
    Q_OBJECT
public:
    // The base must outlive the history.
    explicit UndoHistory(QuestionBase &base, QObject *parent = nullptr);

    QUndoStack &stack() { return m_stack; }

    // Settles the record being edited: a change not yet posted is posted, and so becomes the
    // newest step (undo takes it back, redo brings it again: nothing typed is lost); a record
    // nobody changed is left. Throws what the post throws (a closed table, a level that does
    // not fit), and then the history is not touched.
    void settle();
    // Settles, then takes the newest step back; nothing when there is none.
    void undo();
    // Settles, then does the step taken back last again; nothing when there is none (a change
    // posted by the settling drops the steps that were taken back, as any new change does).
    void redo();

signals:
    // A step chosen in the history list could not be written to the table (a disk that refuses):
    // the message for the error box. Through undo() and redo() the failure is thrown instead.
    void failed(const QString &message);

private:
    friend class TableStepCommand;
    void startAfresh(bool clean);
    // A step's command failed with `message`.
    void stepFailed(const QString &message);
    template<typename Move> void move(Move move);

    QuestionBase &m_base;
    QUndoStack m_stack;
    bool m_starting = false; // the stack is being cleared for a new base: the mark is the base's
    bool m_moving = false;   // undo() or redo() runs: a failure is thrown, not signalled
    QString m_failure;
};

// The history as a list the teacher can step through: a dialog "История изменений" with the
// stack's steps, the base as it was opened first; choosing a line takes the base back (or
// forward) to just after that step. Shown modal to the window, so that nothing is typed while
// it is open; the caller settles the record being edited before. Deletes itself when closed.
QWidget *ShowUndoHistory(UndoHistory &history, QWidget *parent);
