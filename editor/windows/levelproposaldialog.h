#pragma once
// "Предложить уровни": the levels fitted to a lesson's answers, shown beside the base's levels for
// the teacher to apply or leave. The dialog only shows and lets the teacher choose how many
// answers a question needs before its level is proposed; applying is the command's
// (ProposeLevelsForLesson), as one step of the base's undo history.

#include "answerlog.h"
#include "levelproposal.h"

#include <QDialog>
#include <QPair>

#include <functional>

class ClassStore;
class EditorDisplay;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QuestionBase;
class UndoHistory;

class LevelProposalDialog : public QDialog
{
    Q_OBJECT
public:
    // Table columns.
    enum Column { QuestionColumn, LevelColumn, NewLevelColumn, DifficultyColumn, AnswersColumn };

    // `answers` the lesson's, `baseFile` and `rows` (in level order) the base opened in the
    // editor; `notes` a sentence shown under the table (lines of the log that could not be read),
    // empty for none. Throws the proposal's QnError when the answers cannot carry a fit.
    LevelProposalDialog(const QString &lesson, const QVector<AnswerRecord> &answers,
                        const QString &baseFile, const QVector<QuestionRow> &rows,
                        const QString &notes = QString(), QWidget *parent = nullptr);

    const BaseLevelProposal &proposal() const { return m_proposal; }
    // The rows whose level changes, with their new level: (row in level order, level).
    QVector<QPair<int, int>> changedLevels() const;

    QSpinBox *minAnswersSpin() const { return m_minAnswers; }
    QTableWidget *table() const { return m_table; }
    QPushButton *applyButton() const { return m_apply; }

private:
    void propose(int minAnswers);
    void fill();

    QVector<AnswerRecord> m_answers;
    QString m_baseFile;
    QVector<QuestionRow> m_rows;
    QString m_notes;
    BaseLevelProposal m_proposal;
    QSpinBox *m_minAnswers;
    QTableWidget *m_table;
    QLabel *m_summary;
    QPushButton *m_apply;
};

// The command behind the grade sheet's "Предложить уровни" for the lesson `code`: settles the
// record being typed, makes sure the lesson's base is the one opened in the editor (when it is
// not, says so and offers to open it; the teacher may decline), reads the lesson's answers,
// shows the proposal and, on "Применить", gives the changed rows their new levels as one undoable
// step "Уровни по ответам класса: N вопросов". The base is then marked changed and not saved:
// saving stays the teacher's choice. `confirm` shows the dialog and says whether to apply (the
// dialog's exec() when empty). Throws QnError (the store's, the fit's) for the error box.
void ProposeLevelsForLesson(const QString &code, ClassStore &store, QuestionBase &base,
                            UndoHistory &history, EditorDisplay &display, QWidget *parent,
                            const std::function<bool(LevelProposalDialog &)> &confirm = {});
