/*
 * Shows proposed question levels for one lesson's question base, based on the class's recorded
 * answers, and lets the teacher apply them. LevelProposalDialog computes the proposal with
 * ProposeBaseLevels once in its constructor and again each time the minimum answer count changes.
 * fill rebuilds the table and the summary from m_proposal. changedLevels returns only the rows
 * whose level differs. ProposeLevelsForLesson makes sure the editor has the lesson's base open,
 * loads the lesson's answer log and runs the dialog. On confirmation it writes the changed levels
 * into the base's table.
 */
#include "levelproposaldialog.h"

#include "classstore.h"
#include "editordisplay.h"
#include "helpcommands.h"
#include "qnerror.h"
#include "questionbase.h"
#include "spokenlabel.h"
#include "undohistory.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A cell that shows a text ("4 ▲", "—") and sorts by its number.
class NumberCell : public QTableWidgetItem
{
public:
    // The display role holds the text and UserRole holds the number, so the shown text and the
    // sort key can differ.
    NumberCell(double value, const QString &text)
    {
        setData(Qt::DisplayRole, text);
        setData(Qt::UserRole, value);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    bool operator<(const QTableWidgetItem &other) const override
    {
        // The comparison uses only the stored numbers, so "5 ▲" sorts after "4" and not by its
        // characters.
        return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
    }
};

// With no text given, the cell shows the number itself.
QTableWidgetItem *NumberItem(int value, const QString &text = QString())
{
    return new NumberCell(value, text.isEmpty() ? QString::number(value) : text);
}

QTableWidgetItem *NumberItem(double value, const QString &text)
{
    return new NumberCell(value, text);
}

QString FileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

LevelProposalDialog::LevelProposalDialog(const QString &lesson,
                                         const QVector<AnswerRecord> &answers,
                                         const QString &baseFile,
                                         const QVector<QuestionRow> &rows, const QString &notes,
                                         QWidget *parent)
    : QDialog(parent), m_answers(answers), m_baseFile(baseFile), m_rows(rows), m_notes(notes)
{
    setObjectName(QStringLiteral("levelProposalDialog"));
    setWindowTitle(QStringLiteral("Предложить уровни: занятие %1, база %2")
                       .arg(lesson, FileNameOf(baseFile)));
    setAccessibleName(QStringLiteral("Уровни по ответам класса"));

    // The first proposal before any widget: a class that cannot carry a fit throws here.
    m_proposal = ProposeBaseLevels(m_answers, m_baseFile, m_rows, DefaultMinAnswers);

    m_minAnswers = new QSpinBox(this);
    m_minAnswers->setObjectName(QStringLiteral("minAnswersSpin"));
    m_minAnswers->setAccessibleName(QStringLiteral("Наименьшее число ответов на вопрос"));
    m_minAnswers->setRange(1, 100000);
    m_minAnswers->setValue(DefaultMinAnswers);
    m_minAnswers->setToolTip(QStringLiteral(
        "Уровень предлагается только вопросам, на которые ответили без подсказок не меньше "
        "стольких раз; остальные сохраняют свой уровень."));

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("proposalTable"));
    m_table->setAccessibleName(QStringLiteral("Уровни вопросов до и после"));
    m_table->setColumnCount(5);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Вопрос"), QStringLiteral("Уровень"),
                                        QStringLiteral("Новый уровень"),
                                        QStringLiteral("Трудность"), QStringLiteral("Ответов")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // Only the question column stretches. The four number columns size to their contents.
    m_table->horizontalHeader()->setSectionResizeMode(QuestionColumn, QHeaderView::Stretch);
    for (int c = LevelColumn; c <= AnswersColumn; ++c)
        m_table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("proposalSummary"));
    MakeSpokenLabel(m_summary, QStringLiteral("Итог подбора уровней"));
    m_summary->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    m_apply = buttons->addButton(QStringLiteral("Применить"), QDialogButtonBox::AcceptRole);
    m_apply->setObjectName(QStringLiteral("applyLevelsButton"));
    m_apply->setAccessibleName(QStringLiteral("Применить новые уровни"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Отмена"),
                                             QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelLevelsButton"));
    cancel->setAccessibleName(QStringLiteral("Отмена"));
    QPushButton *help = buttons->addButton(QStringLiteral("Справка"),
                                           QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("levelsHelpButton"));
    help->setAccessibleName(QStringLiteral("Справка о подборе уровней"));
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { ShowPageHelp(kLevelsHelpContext, this); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Не меньше ответов на вопрос:"), m_minAnswers);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_summary);
    layout->addWidget(buttons);
    resize(820, 560);

    // The table is filled before valueChanged is connected, so the starting value does not cause a
    // second proposal.
    fill();
    connect(m_minAnswers, &QSpinBox::valueChanged, this, &LevelProposalDialog::propose);
}

void LevelProposalDialog::propose(int minAnswers)
{
    // The fit does not depend on the threshold, so a proposal that came once comes again; a
    // failure here still must not leave the slot as an exception.
    try {
        // On failure the table keeps the previous proposal. The summary shows the error and Apply
        // stays disabled until a later value succeeds.
        m_proposal = ProposeBaseLevels(m_answers, m_baseFile, m_rows, minAnswers);
    } catch (const QnError &e) {
        SetSpokenText(m_summary, e.message());
        m_apply->setEnabled(false);
        return;
    }
    fill();
}

void LevelProposalDialog::fill()
{
    // Sorting is off while cells are set. Otherwise a sorted table could move a row between two
    // setItem calls on it.
    m_table->setSortingEnabled(false);
    m_table->setRowCount(int(m_proposal.rows.size()));
    const QColor changedBackground(255, 236, 170);
    for (int r = 0; r < m_proposal.rows.size(); ++r) {
        const LevelProposalRow &row = m_proposal.rows.at(r);
        auto *question = new QTableWidgetItem(row.question);
        // The question cell keeps the row's base-table index in UserRole, which travels with the
        // row when the table is sorted.
        question->setData(Qt::UserRole, row.row);
        m_table->setItem(r, QuestionColumn, question);
        m_table->setItem(r, LevelColumn, NumberItem(row.levelBefore));
        QString after = QString::number(row.levelAfter);
        if (row.changed())
            after += row.levelAfter > row.levelBefore ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
        m_table->setItem(r, NewLevelColumn, NumberItem(row.levelAfter, after));
        // A NaN difficulty shows "—" and sorts at -1e9, before every real difficulty in ascending
        // order.
        m_table->setItem(r, DifficultyColumn,
                         std::isnan(row.difficulty)
                             ? NumberItem(-1e9, QStringLiteral("—"))
                             : NumberItem(row.difficulty,
                                          QString::number(row.difficulty, 'f', 2)));
        m_table->setItem(r, AnswersColumn, NumberItem(row.answers));
        // Changed rows are bold on a yellow background. Rows without enough answers are grey with
        // a tooltip. Rated rows that keep their level stay plain.
        for (int c = 0; c < m_table->columnCount(); ++c) {
            QTableWidgetItem *item = m_table->item(r, c);
            if (row.changed()) {
                item->setBackground(changedBackground);
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            } else if (!row.rated) {
                item->setForeground(QColor(128, 128, 128));
                item->setToolTip(QStringLiteral("Меньше %1 ответов без подсказок: уровень "
                                                "остаётся прежним.")
                                     .arg(m_proposal.minAnswers));
            }
        }
    }
    m_table->setSortingEnabled(true);

    const BaseLevelProposal &p = m_proposal;
    QStringList lines;
    // Example: 12 rated out of 20 questions with 3 changed gives "Оценено вопросов: 12 из 20,
    // уровень меняется у 3."
    lines << QStringLiteral("Оценено вопросов: %1 из %2, уровень меняется у %3.")
                 .arg(p.rated)
                 .arg(p.rows.size())
                 .arg(p.changed);
    lines << QStringLiteral("Ответов учтено: %1; с подсказками не учтено: %2.")
                 .arg(p.answersUsed)
                 .arg(p.helpedLeftOut);
    if (p.notInBase > 0)
        lines << QStringLiteral("Вопросов, которых уже нет в базе: %1 (их ответы учтены только "
                                "в силе учеников).")
                     .arg(p.notInBase);
    if (p.otherBaseAnswers > 0)
        lines << QStringLiteral("Ответов на вопросы других баз не учтено: %1.")
                     .arg(p.otherBaseAnswers);
    if (!m_notes.isEmpty())
        lines << m_notes;
    SetSpokenText(m_summary, lines.join(QLatin1Char('\n')));
    // Apply is enabled only when at least one level would change.
    m_apply->setEnabled(p.changed > 0);
}

QVector<QPair<int, int>> LevelProposalDialog::changedLevels() const
{
    QVector<QPair<int, int>> out;
    // Built from m_proposal rather than the table, so the table's sort order does not affect the
    // result.
    for (const LevelProposalRow &row : m_proposal.rows) {
        if (row.changed())
            out.append({row.row, row.levelAfter});
    }
    return out;
}

void ProposeLevelsForLesson(const QString &code, ClassStore &store, QuestionBase &base,
                            UndoHistory &history, EditorDisplay &display, QWidget *parent,
                            const std::function<bool(LevelProposalDialog &)> &confirm)
{
    if (code.isEmpty())
        return;
    // Settles the undo history before the table is read.
    history.settle();
    const QString lessonFile = store.questionFileOf(code);
    const bool open = base.table().isActive();
    const QString openFile = open ? FileNameOf(base.savedFile()) : QString();
    // Only the file names are compared, ignoring case and folders. Example: a lesson base
    // "D:\x\Phys.faq" and an open "phys.FAQ" count as the same base.
    if (!lessonFile.isEmpty()
        && (!open || openFile.compare(FileNameOf(lessonFile), Qt::CaseInsensitive) != 0)) {
        // The question describes the editor's state: no base open, an unsaved base, or another
        // base by name.
        const QString opened = !open ? QStringLiteral("не открыта ни одна база")
            : openFile.isEmpty()     ? QStringLiteral("открыта несохранённая база")
                                     : QStringLiteral("открыта база %1").arg(openFile);
        if (!display.askYesNo(QStringLiteral("Занятие %1 проводится по базе %2, а в редакторе "
                                             "%3.\nОткрыть базу %2?")
                                  .arg(code, FileNameOf(lessonFile), opened)))
            return;
        // A cancelled open, or one that leaves no active table, ends the command without an error.
        if (base.openFile(store.localBase(lessonFile)) == Outcome::Cancelled
            || !base.table().isActive())
            return;
    } else if (!open) {
        // Reached only when the lesson names no question file and no base is open.
        throw QnError(QStringLiteral("Откройте базу вопросов занятия %1: уровни подбираются "
                                     "для базы, открытой в редакторе.")
                          .arg(code));
    }

    const AnswerLog log = store.lessonAnswers(code);
    // Without answers there is nothing to fit, so the command stops with a message instead of
    // opening an empty dialog.
    if (log.answers.isEmpty())
        throw QnError(QStringLiteral("По занятию %1 нет записанных ответов: уровни подобрать не "
                                     "по чему.")
                          .arg(code));
    // An unsaved base is named by its question file name instead of its saved path.
    const QString baseFile = base.savedFile().isEmpty() ? base.questionFileName()
                                                        : base.savedFile();
    // The note about skipped answers names the server's address on a server. Otherwise it names
    // the answer log file inside the store's folder.
    LevelProposalDialog dialog(code, log.answers, baseFile, base.table().rows(),
                               log.skippedMessage(store.isServer()
                                                      ? store.where()
                                                      : QDir(store.where())
                                                            .filePath(AnswerLogFileName())),
                               parent);
    // The `confirm` callback replaces the modal run, for example in tests.
    const bool apply = confirm ? confirm(dialog) : dialog.exec() == QDialog::Accepted;
    if (!apply)
        return;
    // Only changed rows are written, each as its base-table row and its new level.
    base.table().setLevels(dialog.changedLevels());
}
