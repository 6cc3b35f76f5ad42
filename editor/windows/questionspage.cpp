#include "questionspage.h"

#include "commandrunner.h"
#include "fielddelegate.h"
#include "findbar.h"
#include "levelselector.h"
#include "questionbase.h"
#include "questiongrid.h"
#include "recordnavigator.h"
#include "worktablemodel.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

QuestionsPage::QuestionsPage(QuestionBase &base, EditorDisplay &display,
                             const CommandRunner &runner,
                             std::initializer_list<ToolCommand> commands, QWidget *parent)
    : QWidget(parent), m_base(base), m_display(display), m_runner(runner)
{
    // The tool bar and the grid span the page's width; the other controls stand at fixed
    // places below them.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolBar = MakeToolBar(this, QStringLiteral("questionsToolBar"));
    column->addWidget(m_toolBar);
    AddToolButtons(m_toolBar, this, commands);

    m_grid = new QuestionGrid(this);
    m_grid->setFixedHeight(160);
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
    column->addWidget(m_grid);
    column->addStretch(1);
    addFindBar(column);

    m_levels = new LevelSelector(this);
    m_levels->setObjectName(QStringLiteral("levelSelector"));
    m_levels->setGeometry(86, 208, 545, 37);
    SetHint(m_levels, QStringLiteral("Уровень вопроса"));

    const QColor yellow(0xff, 0xff, 0x00), aqua(0x00, 0xff, 0xff), lime(0x00, 0xff, 0x00);
    const QString wrong = QStringLiteral("Вариант ложного ответа");
    addDisplayField(QStringLiteral("questionField"), {86, 249, 545, 24}, yellow,
                    QStringLiteral("Вопрос"));
    addDisplayField(QStringLiteral("answerAField"), {85, 272, 260, 24}, aqua,
                    QStringLiteral("Правильный ответ"));
    addDisplayField(QStringLiteral("answerBField"), {371, 272, 260, 24}, lime, wrong);
    addDisplayField(QStringLiteral("answerCField"), {85, 295, 260, 24}, lime, wrong);
    addDisplayField(QStringLiteral("answerDField"), {371, 295, 260, 24}, lime, wrong);
    addDisplayField(QStringLiteral("explanationField"), {85, 318, 522, 24}, yellow,
                    QStringLiteral("Файл с пояснениями!"));

    // Labels right-aligned against their fields, which a screen reader names them by; the
    // second answer's letter is the Cyrillic В.
    struct Label
    {
        const char *name;
        const char *text;
        int right;
        int top;
        const char *field;
    };
    const Label labels[] = {
        {"questionLabel", "Вопрос:", 82, 252, "questionField"},
        {"answersLabel", "Ответы:", 58, 275, nullptr},
        {"answerALabel", "A:", 81, 275, "answerAField"},
        {"answerBLabel", "В:", 367, 275, "answerBField"},
        {"answerCLabel", "C:", 81, 298, "answerCField"},
        {"answerDLabel", "D:", 367, 298, "answerDField"},
    };
    for (const Label &l : labels) {
        QLabel *label = MakeShadowLabel(this, QLatin1String(l.name), QString::fromUtf8(l.text), 0,
                                        l.top);
        label->move(l.right - label->width(), l.top);
        if (l.field)
            label->setBuddy(findChild<QLineEdit *>(QLatin1String(l.field)));
    }

    auto *attach = new QToolButton(this);
    attach->setObjectName(QStringLiteral("attachButton"));
    attach->setGeometry(607, 319, 23, 22);
    attach->setAutoRaise(true);
    attach->setIcon(QIcon(EditorPicture("attach")));
    attach->setFocusPolicy(Qt::TabFocus); // Tab reaches it after the explanation, Space clicks
    SetHint(attach, QStringLiteral("Подклеить файл!"));
    connect(attach, &QToolButton::clicked, this, &QuestionsPage::attachExplanation);

    m_navigator = new RecordNavigator(this);
    m_navigator->setObjectName(QStringLiteral("recordNavigator"));
    m_navigator->setGeometry(85, 345, 541, 22);
    m_navigator->setAccessibleName(QStringLiteral("Навигатор"));
    connectTable();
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
    // Over the grid, which gives up the bar's height while it is open, so that the record's
    // fields below keep their places.
    m_findBar = new FindBar(m_base.table(), m_grid, this);
    column->insertWidget(column->indexOf(m_grid), m_findBar);
    const int gridHeight = m_grid->maximumHeight();
    connect(m_findBar, &FindBar::shownChanged, this, [this, gridHeight](bool shown) {
        m_grid->setFixedHeight(shown ? gridHeight - m_findBar->sizeHint().height() : gridHeight);
    });
}

int QuestionsPage::chosenLevel() const
{
    return m_levels->level();
}

void QuestionsPage::setTableCommands(const QList<QToolButton *> &buttons)
{
    m_tableCommands = buttons;
}

QLineEdit *QuestionsPage::addDisplayField(const QString &name, const QRect &place,
                                          const QColor &text, const QString &hint)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(name);
    field->setGeometry(place);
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
