/*
 * Finds and filters the questions grid as the teacher types. The bar keeps a QuestionFindIndex, a
 * copy of every table row, and rebuilds it lazily in prepare() whenever m_stale is set or the row
 * count differs. recount() turns the field's text and the chosen level into m_found, an ascending
 * list of rows. step() and goTo() move the grid's current cell through that list, and the page
 * then moves the table itself. The table's tableReset, rowChanged and currentRowChanged signals
 * keep the index, the hidden rows and the "N из M" count in step while the bar is open.
 */
#include "findbar.h"

#include "spokenlabel.h"
#include "toolbars.h"
#include "worktable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace {

QToolButton *MakeButton(QWidget *parent, const QString &name, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    // Without focus the buttons never take it from the field, so Enter and Esc keep working in the
    // field after a click.
    b->setFocusPolicy(Qt::NoFocus); // the keys do the same from the field
    SetHint(b, hint);
    return b;
}

bool IsEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

FindBar::FindBar(WorkTable &table, QTableView *grid, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
    , m_grid(grid)
    , m_field(new QLineEdit(this))
    , m_count(new QLabel(this))
    , m_previous(MakeButton(this, QStringLiteral("findPreviousButton"),
                            QStringLiteral("Предыдущий найденный вопрос (Shift+Enter, Shift+F3)")))
    , m_next(MakeButton(this, QStringLiteral("findNextButton"),
                        QStringLiteral("Следующий найденный вопрос (Enter, F3)")))
    , m_level(new QComboBox(this))
    , m_close(MakeButton(this, QStringLiteral("closeFindButton"),
                         QStringLiteral("Закрыть поиск и показать все уровни (Esc)")))
{
    setObjectName(QStringLiteral("findBar"));
    setAccessibleName(QStringLiteral("Поиск вопросов"));
    setAutoFillBackground(true);

    m_field->setObjectName(QStringLiteral("findField"));
    m_field->setPlaceholderText(QStringLiteral("Найти в вопросах, ответах и файлах пояснений"));
    m_field->setClearButtonEnabled(true);
    m_field->setAccessibleName(QStringLiteral("Найти"));
    SetHint(m_field, QStringLiteral("Найти вопрос по слову из вопроса, ответов или имени файла "
                                    "пояснений (Ctrl+F).\nБольшие и малые буквы не различаются, "
                                    "«е» находит и «ё».\nEnter - следующий, Shift+Enter - "
                                    "предыдущий, Esc - закрыть"));
    m_field->installEventFilter(this);

    m_count->setObjectName(QStringLiteral("findCount"));
    MakeSpokenLabel(m_count, QStringLiteral("Найдено"));
    // The label is sized for the widest count it is expected to show, so the buttons beside it do
    // not shift as the count changes.
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("0000 из 0000")));

    m_previous->setArrowType(Qt::UpArrow);
    m_next->setArrowType(Qt::DownArrow);
    m_close->setText(QStringLiteral("✕"));

    m_level->setObjectName(QStringLiteral("levelFilter"));
    // The items are "Все уровни" with data -1, followed by levels 0 to 15 in order. showLevel
    // relies on this order, because a level's item index is the level plus one.
    m_level->addItem(QStringLiteral("Все уровни"), -1);
    for (int level = 0; level <= 15; ++level)
        m_level->addItem(QStringLiteral("Уровень %1").arg(level), level);
    m_level->setAccessibleName(QStringLiteral("Показать уровень"));
    SetHint(m_level, QStringLiteral("Показать вопросы только одного уровня"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    auto *label = new QLabel(QStringLiteral("Найти:"), this);
    label->setObjectName(QStringLiteral("findLabel"));
    label->setBuddy(m_field);
    row->addWidget(label);
    row->addWidget(m_field, 1);
    row->addWidget(m_count);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addSpacing(8);
    row->addWidget(m_level);
    row->addWidget(m_close);

    connect(m_field, &QLineEdit::textChanged, this, &FindBar::search);
    connect(m_previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(m_next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_close, &QToolButton::clicked, this, &FindBar::dismiss);
    // activated fires only on the teacher's choice, so the setCurrentIndex calls in showLevel and
    // dismiss do not come back here.
    connect(m_level, qOverload<int>(&QComboBox::activated), this,
            [this] { showLevel(m_level->currentData().toInt()); });

    // Ctrl+F anywhere on the page; F3 and Shift+F3 while the bar is open, from the grid too.
    auto *openKey = new QShortcut(QKeySequence::Find, parent, nullptr, nullptr,
                                  Qt::WidgetWithChildrenShortcut);
    openKey->setObjectName(QStringLiteral("findShortcut"));
    connect(openKey, &QShortcut::activated, this, &FindBar::open);
    // The lambda is called at once, so taking `parent` and `this` by reference is enough. Each
    // step key stays disabled until shownChanged(true) and follows the bar's shown state from then
    // on.
    const auto stepKey = [&](const QKeySequence &key, void (FindBar::*go)()) {
        auto *shortcut = new QShortcut(key, parent, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        shortcut->setEnabled(false); // the key is free while the bar is closed
        connect(this, &FindBar::shownChanged, shortcut, &QShortcut::setEnabled);
        connect(shortcut, &QShortcut::activated, this, go);
    };
    stepKey(QKeySequence(Qt::Key_F3), &FindBar::findNext);
    stepKey(QKeySequence(Qt::SHIFT | Qt::Key_F3), &FindBar::findPrevious);

    // After a reset the old index no longer matches the rows, so it is only marked stale. A hidden
    // bar leaves the rebuild to the next prepare() that needs it.
    connect(&m_table, &WorkTable::tableReset, this, [this] {
        m_stale = true;
        if (!isHidden()) {
            applyLevel();
            recount();
        }
    });
    connect(&m_table, &WorkTable::rowChanged, this, [this](int row) {
        // A stale index is rebuilt whole by prepare(), so patching a single row of it would be
        // wasted work.
        if (!m_stale)
            m_index.update(row, m_table.row(row));
        if (!isHidden())
            recount();
    });
    connect(&m_table, &WorkTable::currentRowChanged, this, [this] {
        if (isHidden())
            return;
        // applyLevel keeps the current row visible even when it is of another level. That row must
        // be hidden again once the current row moves away from it.
        if (shownLevel() >= 0)
            applyLevel(); // the record left goes out of view, the new one comes in
        showCount();
    });
    // The bar starts hidden without emitting shownChanged, so the F3 shortcuts stay disabled as
    // they were made.
    hide();
}

void FindBar::open()
{
    const bool wasHidden = isHidden();
    show();
    // shownChanged(true) is emitted only on a real change, so Ctrl+F on an open bar just refocuses
    // the field and searches again.
    if (wasHidden)
        emit shownChanged(true);
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    search();
}

void FindBar::dismiss()
{
    // Index 0 is "Все уровни". Setting it programmatically does not fire activated, so the current
    // record stays where it is.
    m_level->setCurrentIndex(0); // every level, without going anywhere
    applyLevel();
    hide();
    emit shownChanged(false);
    m_grid->setFocus(Qt::OtherFocusReason);
}

int FindBar::shownLevel() const
{
    return m_level->currentData().toInt();
}

void FindBar::showLevel(int level)
{
    // The level maps to its item index, so -1 becomes 0 ("Все уровни") and 3 becomes 4. Levels
    // outside the list are clamped: 20 selects index 16, which is level 15.
    m_level->setCurrentIndex(std::clamp(level + 1, 0, m_level->count() - 1));
    prepare();
    // The record shown stays current when it is of the level; else the level's first one.
    const int current = m_table.currentRow();
    // Rows are scanned from the top, so the first row of the chosen level becomes current. If no
    // row has that level, the current row stays, and applyLevel keeps it visible.
    if (level >= 0 && !m_index.isOfLevel(current, level)) {
        for (int row = 0; row < m_index.rowCount(); ++row)
            if (m_index.isOfLevel(row, level)) {
                goTo(row);
                break;
            }
    }
    applyLevel();
    search();
}

void FindBar::prepare()
{
    const int rows = m_table.rowCount();
    // A row count that differs from the index also forces a rebuild, even when no reset was
    // signalled.
    if (!m_stale && m_index.rowCount() == rows)
        return;
    QVector<QuestionRow> shown;
    shown.reserve(rows);
    for (int row = 0; row < rows; ++row)
        shown.append(m_table.row(row));
    m_index.reset(shown);
    m_stale = false;
}

void FindBar::applyLevel()
{
    prepare();
    const int level = shownLevel();
    const int current = m_table.currentRow();
    for (int row = 0; row < m_index.rowCount(); ++row)
        m_grid->setRowHidden(row, row != current && !m_index.isOfLevel(row, level));
}

void FindBar::recount()
{
    prepare();
    // The level is passed along, so only records of the shown level count as found.
    m_found = m_index.matches(m_field->text(), shownLevel());
    showCount();
}

void FindBar::search()
{
    recount();
    // The record found stays current while it still holds the text; else the next one found.
    // A record with changes not yet posted (or a cell still being typed in) is left only by
    // Enter or F3, so that typing never asks whether to save it.
    const int current = m_table.currentRow();
    const bool changing = m_table.isModified() || m_grid->indexWidget(m_grid->currentIndex());
    if (!m_found.isEmpty() && !m_found.contains(current) && !changing)
        step(+1);
    else if (m_found.contains(current))
        goTo(current); // to the cell that holds the text
    showCount();
}

void FindBar::findNext()
{
    step(+1);
}

void FindBar::findPrevious()
{
    step(-1);
}

void FindBar::step(int direction)
{
    if (m_found.isEmpty())
        return;
    const int current = m_table.currentRow();
    int target;
    if (direction > 0) {
        // The move goes to the first found row after the current one, or wraps to the first. With
        // m_found {2, 5, 9}, next from 5 gives 9 and next from 9 gives 2. Previous from 5 gives 2,
        // and previous from 1 wraps to 9.
        const auto after = std::upper_bound(m_found.cbegin(), m_found.cend(), current);
        target = after == m_found.cend() ? m_found.first() : *after;
    } else {
        const auto at = std::lower_bound(m_found.cbegin(), m_found.cend(), current);
        target = at == m_found.cbegin() ? m_found.last() : *(at - 1);
    }
    goTo(target);
    showCount();
}

void FindBar::goTo(int row)
{
    QAbstractItemModel *model = m_grid->model();
    // The cell holding the text is preferred. Failing that, the current column is kept, or column
    // 0 when the grid has no current cell.
    int column = m_index.matchColumn(row, m_field->text());
    if (column < 0)
        column = std::max(m_grid->currentIndex().column(), 0);
    const QModelIndex cell = model->index(row, column);
    m_grid->setCurrentIndex(cell); // the page moves the table, or puts the grid back
    m_grid->scrollTo(m_grid->currentIndex());
}

void FindBar::showCount()
{
    SetSpokenText(m_count, countText());
    const bool any = !m_found.isEmpty();
    m_previous->setEnabled(any);
    m_next->setEnabled(any);
}

QString FindBar::countText() const
{
    if (m_field->text().isEmpty())
        return QString();
    if (m_found.isEmpty())
        return QStringLiteral("Не найдено");
    // A current row that is not among those found has index -1, which shows as "0 из 3".
    const int at = int(m_found.indexOf(m_table.currentRow()));
    return QStringLiteral("%1 из %2").arg(at + 1).arg(m_found.size());
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter, Esc and F3 belong to the field while it has the focus, whatever the window binds
    // them to.
    if (event->type() == QEvent::ShortcutOverride
        && (IsEnter(key) || key->key() == Qt::Key_Escape || key->key() == Qt::Key_F3)) {
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    if (IsEnter(key) || key->key() == Qt::Key_F3) {
        // Shift turns Enter and F3 into a step back. F3 and Shift+F3 arrive here while the field
        // has focus, and through the shortcuts otherwise.
        step(key->modifiers() & Qt::ShiftModifier ? -1 : +1);
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        dismiss();
        return true;
    }
    return false;
}
