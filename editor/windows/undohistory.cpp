/*
 * Keeps a Qt undo stack in step with the working table, and lets the base's changed mark follow
 * the stack's clean state. Each stepDone of the table pushes a command holding that step. undo()
 * and redo() first settle the open record, then move the stack with m_moving set, so a command's
 * failure is collected in m_failure and thrown afterwards. A move made from the history list
 * reports its failure through the failed signal instead. startAfresh empties the stack with
 * m_starting set, so the clearing leaves the base's mark alone.
 */
#include "undohistory.h"

#include "qnerror.h"
#include "questionbase.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QUndoCommand>
#include <QUndoView>
#include <QVBoxLayout>

// One stored change of the working table. It is pushed once the table has made the change, so
// the stack's first redo() has nothing to do.
class TableStepCommand : public QUndoCommand
{
public:
    TableStepCommand(UndoHistory &history, WorkTable &table, const TableStep &step)
        : QUndoCommand(StepCaption(step)), m_history(history), m_table(table), m_step(step)
    {
    }
    void undo() override
    {
        // No exception may leave a command: the stack and the history list are Qt's code.
        try {
            m_table.undoStep(m_step);
        } catch (const QnError &e) {
            m_history.stepFailed(e.message());
        }
    }
    void redo() override
    {
        // QUndoStack::push calls redo() at once, but the table has already made the change, so
        // that first call is skipped; every later redo replays the step.
        if (m_justDone) {
            m_justDone = false;
            return;
        }
        try {
            m_table.redoStep(m_step);
        } catch (const QnError &e) {
            m_history.stepFailed(e.message());
        }
    }

private:
    UndoHistory &m_history;
    WorkTable &m_table;
    TableStep m_step;
    bool m_justDone = true;
};

UndoHistory::UndoHistory(QuestionBase &base, QObject *parent)
    : QObject(parent), m_base(base)
{
    m_stack.setObjectName(QStringLiteral("undoStack"));
    WorkTable &table = m_base.table();
    connect(&table, &WorkTable::stepDone, this,
            [this, &table](const TableStep &step) {
                m_stack.push(new TableStepCommand(*this, table, step));
            });
    connect(&m_base, &QuestionBase::historyStarts, this, &UndoHistory::startAfresh);
    // setClean marks the current index as the saved state, so undoing or redoing back to it later
    // clears the changed mark again.
    connect(&m_base, &QuestionBase::saved, &m_stack, &QUndoStack::setClean);
    connect(&m_stack, &QUndoStack::cleanChanged, this, [this](bool clean) {
        // The mark is the inverse of clean; while a new base starts, the base's own mark stands.
        if (!m_starting)
            m_base.setBaseChanged(!clean);
    });
}

void UndoHistory::startAfresh(bool clean)
{
    // The steps of the table before refer to its records: they go with it.
    m_starting = true;
    m_stack.clear();
    // resetClean leaves no index clean, so the base stays marked changed until a save; with
    // `clean` the cleared stack's index 0 is the clean one.
    if (!clean)
        m_stack.resetClean(); // no state of this history is in a file
    m_starting = false;
}

void UndoHistory::settle()
{
    WorkTable &table = m_base.table();
    // Only an Editing or Appending table has an open record to settle.
    if (table.state() != WorkTable::State::Editing && table.state() != WorkTable::State::Appending)
        return;
    // An unmodified or blank appended record is cancelled, so it never becomes a step of its own.
    if (table.isModified() && !table.isBlankAppend())
        table.post();
    else
        table.cancel();
}

void UndoHistory::stepFailed(const QString &message)
{
    if (m_moving)
        m_failure = message;
    else
        emit failed(message);
}

template<typename Move> void UndoHistory::move(Move move)
{
    // Settling runs before m_moving is set, so a failing post throws before the stack moves.
    settle();
    m_moving = true;
    m_failure.clear();
    move();
    m_moving = false;
    // The flag is reset before throwing, so later failures from the history list are signalled
    // again.
    if (!m_failure.isEmpty())
        throw QnError(m_failure);
}

void UndoHistory::undo()
{
    move([this] { m_stack.undo(); });
}

void UndoHistory::redo()
{
    move([this] { m_stack.redo(); });
}

QWidget *ShowUndoHistory(UndoHistory &history, QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("undoHistoryDialog"));
    dialog->setWindowTitle(QStringLiteral("История изменений"));
    dialog->setAccessibleName(dialog->windowTitle());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);

    // Choosing a line sets the stack's index outside move(), so any failure there reaches the
    // failed signal.
    auto *list = new QUndoView(&history.stack(), dialog);
    list->setObjectName(QStringLiteral("undoHistoryList"));
    list->setAccessibleName(QStringLiteral("Изменения базы вопросов"));
    list->setEmptyLabel(QStringLiteral("База до изменений"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->setObjectName(QStringLiteral("undoHistoryButtons"));
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("closeHistoryButton"));
    // Close emits rejected; close() then deletes the dialog through WA_DeleteOnClose.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);

    auto *column = new QVBoxLayout(dialog);
    column->addWidget(list, 1);
    column->addWidget(buttons);
    dialog->resize(360, 320);
    dialog->show();
    return dialog;
}
