#include "questionspage.h"

#include "commandrunner.h"
#include "fielddelegate.h"
#include "findbar.h"
#include "levelselector.h"
#include "noticebar.h"
#include "questionbase.h"
#include "questiongrid.h"
#include "recordnavigator.h"
#include "worktablemodel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The record's fields at the first size of the window (649 x 486 with its frame), where they
// end 10 pixels before the page's right edge; the labels stand right-aligned a little before
// their fields.
constexpr int FieldsLeft = 85;      // the answers, the explanation and the navigator
constexpr int QuestionLeft = 86;    // the level selector and the question
constexpr int RightMargin = 10;     // after the fields, to the page's right edge
constexpr int LabelGap = 4;         // between a label and its field
constexpr int AnswerLetterWidth = 23; // "A:" and "C:", after "Ответы:"
constexpr int MiddleGap = 26;       // between the left and right answers, "В:" and "D:" in it
// The record's fields stand one under the other 23 pixels apart, their frames touching; the
// explanation, the last of them, is a pixel higher.
constexpr int FieldPitch = 23;
constexpr int LastFieldHeight = 24;
constexpr int LevelsHeight = 37;
constexpr int DefaultGridHeight = 160;

// A label of the record standing at the right end of a cell `width` wide, the cell's last
// pixels left free before the field that follows.
QWidget *LabelCell(QWidget *parent, int width, std::initializer_list<QLabel *> labels)
{
    auto *cell = new QWidget(parent);
    cell->setFixedWidth(width);
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, LabelGap, 0);
    row->setSpacing(0);
    row->addStretch(1);
    for (QLabel *label : labels) {
        label->setParent(cell);
        row->addWidget(label, 0, Qt::AlignVCenter);
    }
    return cell;
}

} // namespace

QuestionsPage::QuestionsPage(QuestionBase &base, EditorDisplay &display,
                             const CommandRunner &runner,
                             std::initializer_list<ToolCommand> commands, QWidget *parent)
    : QWidget(parent), m_base(base), m_display(display), m_runner(runner)
{
    // The tool bar, the find bar while it is open, and under them the grid and the record's
    // fields on the two sides of a border the teacher can drag. The grid takes the height the
    // window gives; the record keeps its own.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolBar = MakeToolBar(this, QStringLiteral("questionsToolBar"));
    column->addWidget(m_toolBar);
    AddToolButtons(m_toolBar, this, commands);

    m_split = new QSplitter(Qt::Vertical, this);
    m_split->setObjectName(QStringLiteral("recordSplitter"));
    m_split->setAccessibleName(QStringLiteral("Граница таблицы и записи"));
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(3);

    m_grid = new QuestionGrid(m_split);
    m_model = new WorkTableModel(m_base.table(), m_grid);
    m_grid->setModel(m_model);
    auto *delegate = new FieldDelegate(m_display, m_grid);
    m_grid->setItemDelegate(delegate);
    // Typing into a cell puts its record into editing at once, as typing into any field of the
    // record does, so that its post and cancel buttons can be used before the cell is left.
    connect(delegate, &FieldDelegate::typingStarted, this, [this](int row) {
        WorkTable &table = m_base.table();
        // Not through the runner: that would settle, and so close, the editor being typed in. A
        // browsed table is open, so edit() has nothing to refuse.
        if (table.state() == WorkTable::State::Browsing && table.currentRow() == row)
            table.edit();
    });
    for (int column = 0; column < WorkTable::FieldCount; ++column)
        m_grid->setColumnWidth(column, GridColumns[column].width);
    m_split->addWidget(m_grid);

    auto *record = new QWidget(m_split);
    record->setObjectName(QStringLiteral("recordFields"));
    m_split->addWidget(record);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);
    column->addWidget(m_split, 1);
    // Over the grid, under the tool bar: what the last command reports without a box to close.
    m_notice = new NoticeBar(this);
    column->insertWidget(column->indexOf(m_split), m_notice);
    // Another base makes the report of the last one out of date.
    connect(&m_base, &QuestionBase::historyStarts, m_notice, &QWidget::hide);
    addFindBar(column);
    layOutRecord(record);

    m_split->installEventFilter(this);
    connectTable();
}

void QuestionsPage::layOutRecord(QWidget *record)
{
    auto *rows = new QVBoxLayout(record);
    rows->setContentsMargins(0, 0, RightMargin, 0);
    rows->setSpacing(0);
    // A row of the record, its first control `left` pixels in.
    const auto addRow = [&](int left) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        if (left > 0)
            row->addSpacing(left);
        rows->addLayout(row);
        return row;
    };

    m_levels = new LevelSelector(record);
    m_levels->setObjectName(QStringLiteral("levelSelector"));
    // Its caption and items may need more with a large system font.
    m_levels->setFixedHeight(std::max(LevelsHeight, m_levels->sizeHint().height()));
    SetHint(m_levels, QStringLiteral("Уровень вопроса"));
    addRow(QuestionLeft)->addWidget(m_levels);
    rows->addSpacing(4);

    const QColor yellow(0xff, 0xff, 0x00), aqua(0x00, 0xff, 0xff), lime(0x00, 0xff, 0x00);
    const QString wrong = QStringLiteral("Вариант ложного ответа");
    QLineEdit *question = addDisplayField(record, QStringLiteral("questionField"), yellow,
                                          QStringLiteral("Вопрос"));
    QLineEdit *answerA = addDisplayField(record, QStringLiteral("answerAField"), aqua,
                                         QStringLiteral("Правильный ответ"));
    QLineEdit *answerB = addDisplayField(record, QStringLiteral("answerBField"), lime, wrong);
    QLineEdit *answerC = addDisplayField(record, QStringLiteral("answerCField"), lime, wrong);
    QLineEdit *answerD = addDisplayField(record, QStringLiteral("answerDField"), lime, wrong);
    QLineEdit *explanation = addDisplayField(record, QStringLiteral("explanationField"), yellow,
                                             QStringLiteral("Файл с пояснениями!"));
    explanation->setFixedHeight(LastFieldHeight);

    // Labels right-aligned against their fields, which a screen reader names them by; the
    // second answer's letter is the Cyrillic В.
    const auto label = [&](const char *name, const char *text, QLineEdit *field) {
        QLabel *l = MakeShadowLabel(record, QLatin1String(name), QString::fromUtf8(text), 0, 0);
        if (field)
            l->setBuddy(field);
        return l;
    };
    const auto letter = [&](const char *name, const char *text, QLineEdit *field) {
        QLabel *l = label(name, text, field);
        l->setMinimumWidth(AnswerLetterWidth);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };

    QHBoxLayout *row = addRow(0);
    row->addWidget(LabelCell(record, QuestionLeft, {label("questionLabel", "Вопрос:", question)}));
    row->addWidget(question, 1);

    row = addRow(0);
    row->addWidget(LabelCell(record, FieldsLeft,
                             {label("answersLabel", "Ответы:", nullptr),
                              letter("answerALabel", "A:", answerA)}));
    row->addWidget(answerA, 1);
    row->addWidget(LabelCell(record, MiddleGap, {label("answerBLabel", "В:", answerB)}));
    row->addWidget(answerB, 1);

    row = addRow(0);
    row->addWidget(LabelCell(record, FieldsLeft, {letter("answerCLabel", "C:", answerC)}));
    row->addWidget(answerC, 1);
    row->addWidget(LabelCell(record, MiddleGap, {label("answerDLabel", "D:", answerD)}));
    row->addWidget(answerD, 1);

    auto *attach = new QToolButton(record);
    attach->setObjectName(QStringLiteral("attachButton"));
    attach->setFixedSize(23, 22);
    attach->setAutoRaise(true);
    attach->setIcon(QIcon(EditorPicture("attach")));
    attach->setFocusPolicy(Qt::TabFocus); // Tab reaches it after the explanation, Space clicks
    SetHint(attach, QStringLiteral("Подклеить файл!"));
    connect(attach, &QToolButton::clicked, this, &QuestionsPage::attachExplanation);
    row = addRow(FieldsLeft);
    row->addWidget(explanation, 1);
    row->addWidget(attach, 0, Qt::AlignVCenter);
    rows->addSpacing(3);

    // The navigator keeps its size; the room the window gives goes to the grid.
    m_navigator = new RecordNavigator(record);
    m_navigator->setObjectName(QStringLiteral("recordNavigator"));
    m_navigator->setFixedSize(541, 22);
    m_navigator->setAccessibleName(QStringLiteral("Навигатор"));
    row = addRow(FieldsLeft);
    row->addWidget(m_navigator);
    row->addStretch(1);
    rows->addStretch(1);

    makeKeyboardWay(attach);
}

void QuestionsPage::makeKeyboardWay(QWidget *attach)
{
    // A screen reader tells the fields apart by their names; the three wrong answers share one
    // hint.
    const char *const names[] = {"Вопрос", "Ответ A, правильный", "Ответ В, ложный",
                                 "Ответ C, ложный", "Ответ D, ложный", "Файл с пояснениями"};
    for (int n = 0; n < m_fields.size(); ++n)
        m_fields[n]->setAccessibleName(QString::fromUtf8(names[n]));
    // Tab runs through the record as a teacher reads it: from the grid to the level, the
    // question, the answers A to D, the explanation and its attach button. In the grid the
    // arrow keys move between the cells, so Tab leaves it.
    m_grid->setTabKeyNavigation(false);
    QWidget *previous = m_grid;
    const auto chain = [&](QWidget *next) {
        setTabOrder(previous, next);
        previous = next;
    };
    chain(m_levels);
    for (QLineEdit *field : std::as_const(m_fields))
        chain(field);
    chain(attach);
}

void QuestionsPage::addFindBar(QVBoxLayout *column)
{
    // Over the grid: while it is open, its row of the page comes off the grid's height.
    m_findBar = new FindBar(m_base.table(), m_grid, this);
    column->insertWidget(column->indexOf(m_split), m_findBar);
    // The grid's new height at once, not at the next turn of the event loop, so that going to
    // a record found scrolls the grid as high as it is now.
    connect(m_findBar, &FindBar::shownChanged, this, [column] { column->activate(); });
}

bool QuestionsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_split && event->type() == QEvent::Resize && !m_borderPlaced
        && m_split->height() > 0)
        placeBorder();
    return QWidget::eventFilter(watched, event);
}

void QuestionsPage::placeBorderAtFirstSize()
{
    if (m_borderPlaced && m_wantedRecordHeight < 0)
        placeBorder();
}

void QuestionsPage::placeBorder()
{
    m_borderPlaced = true;
    const int room = m_split->height() - m_split->handleWidth();
    if (m_wantedRecordHeight >= 0)
        m_split->setSizes({room - m_wantedRecordHeight, m_wantedRecordHeight});
    else
        m_split->setSizes({DefaultGridHeight, room - DefaultGridHeight});
}

QList<int> QuestionsPage::columnWidths() const
{
    QList<int> widths;
    for (int column = 0; column < WorkTable::FieldCount; ++column)
        widths << m_grid->columnWidth(column);
    return widths;
}

void QuestionsPage::setColumnWidths(const QList<int> &widths)
{
    if (widths.size() != WorkTable::FieldCount
        || std::any_of(widths.begin(), widths.end(), [](int w) { return w < 1; }))
        return;
    for (int column = 0; column < WorkTable::FieldCount; ++column)
        m_grid->setColumnWidth(column, widths[column]);
}

int QuestionsPage::recordHeight() const
{
    if (!m_borderPlaced && m_wantedRecordHeight >= 0)
        return m_wantedRecordHeight;
    return m_split->sizes().value(1);
}

void QuestionsPage::setRecordHeight(int height)
{
    m_wantedRecordHeight = std::max(height, 0);
    if (m_borderPlaced)
        placeBorder();
}

int QuestionsPage::chosenLevel() const
{
    return m_levels->level();
}

void QuestionsPage::setTableCommands(const QList<QToolButton *> &buttons)
{
    m_tableCommands = buttons;
}

QLineEdit *QuestionsPage::addDisplayField(QWidget *parent, const QString &name,
                                          const QColor &text, const QString &hint)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setFixedHeight(FieldPitch);
    field->setReadOnly(true);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, text);
    field->setPalette(pal);
    QFont font = field->font();
    font.setPixelSize(13);
    field->setFont(font);
    SetHint(field, hint);
    m_fields << field;
    return field;
}

void QuestionsPage::showNotice(const QString &title, const QString &summary,
                               const QString &details)
{
    m_notice->showNotice(title, summary, details);
}

void QuestionsPage::settleEntry()
{
    m_grid->settleEditor();
}

void QuestionsPage::goToRecord(int row)
{
    m_runner.run([&] { m_model->setCurrentRow(row); });
    m_grid->setFocus();
}

void QuestionsPage::attachExplanation()
{
    m_runner.run([this] { m_base.attachExplanation(); });
}

void QuestionsPage::connectTable()
{
    WorkTable &table = m_base.table();
    connect(&table, &WorkTable::tableReset, this, &QuestionsPage::showCurrentRecord);
    connect(&table, &WorkTable::rowChanged, this, &QuestionsPage::showCurrentRecord);
    connect(&table, &WorkTable::currentRowChanged, this, &QuestionsPage::showCurrentRecord);
    connect(&table, &WorkTable::stateChanged, this, &QuestionsPage::showCurrentRecord);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &QuestionsPage::followGrid);
    connect(m_navigator, &RecordNavigator::clicked, this, &QuestionsPage::navigate);
    connect(m_levels, &LevelSelector::levelChosen, this, &QuestionsPage::markLevel);
}

void QuestionsPage::showCurrentRecord()
{
    const WorkTable &table = m_base.table();
    const int row = table.currentRow();
    const QuestionRow record = table.current();
    const QString texts[] = {record.QQ, record.A1, record.A2, record.A3, record.A4, record.A5};
    for (int n = 0; n < m_fields.size(); ++n) {
        m_fields[n]->setText(texts[n]);
        m_fields[n]->setCursorPosition(0);
    }
    m_levels->setLevel(row >= 0 ? record.level : -1);

    const bool editing = table.state() == WorkTable::State::Editing
        || table.state() == WorkTable::State::Appending;
    m_navigator->setTableState(table.isActive(), editing);
    for (QToolButton *b : std::as_const(m_tableCommands))
        b->setEnabled(table.isActive());
    m_grid->indicator()->setMark(row, table.state() == WorkTable::State::Appending
                                          ? RecordMark::Append
                                      : editing ? RecordMark::Edit
                                                : RecordMark::Browse);
    // The grid's current cell follows the table, in the column the teacher is in.
    const QModelIndex now = m_grid->currentIndex();
    if (row >= 0 && now.row() != row) {
        m_followingTable = true;
        m_grid->setCurrentIndex(m_model->index(row, now.isValid() ? now.column() : 1));
        m_followingTable = false;
    }
}

void QuestionsPage::followGrid(const QModelIndex &current)
{
    if (m_followingTable || !current.isValid())
        return;
    const int row = current.row();
    if (row == m_base.table().currentRow())
        return;
    bool moved = false;
    m_runner.run([&] { moved = m_model->setCurrentRow(row); });
    if (!moved)
        showCurrentRecord(); // the teacher stayed on the record: the grid goes back to it
}

void QuestionsPage::markLevel(int level)
{
    WorkTable &table = m_base.table();
    if (!table.isActive()) {
        showCurrentRecord(); // nothing to mark on a closed table
        return;
    }
    m_runner.run([&] { table.setLevel(level); });
    showCurrentRecord();
}

void QuestionsPage::navigate(NavButton button)
{
    WorkTable &table = m_base.table();
    m_runner.run([&] {
        switch (button) {
        case NavButton::First:
            table.first();
            break;
        case NavButton::Prior:
            table.prior();
            break;
        case NavButton::Next:
            table.next();
            break;
        case NavButton::Last:
            table.last();
            break;
        case NavButton::Insert:
            table.append();
            break;
        case NavButton::Edit:
            table.edit();
            break;
        case NavButton::Delete:
            if (table.rowCount() > 0 && m_display.askOkCancel(QStringLiteral("Удалить запись?")))
                table.deleteCurrent();
            break;
        case NavButton::Post:
            table.post();
            break;
        case NavButton::Cancel:
            table.cancel();
            break;
        case NavButton::Refresh:
            // Re-reading drops unposted changes: the button serves a record being browsed only,
            // never one that the typing settled just now put into editing.
            if (table.state() == WorkTable::State::Browsing)
                table.refresh();
            break;
        }
    });
    showCurrentRecord();
}
