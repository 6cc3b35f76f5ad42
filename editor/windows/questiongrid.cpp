/*
 * Draws the grid's record indicator and sets up the grid's look and editing. RecordIndicator keeps
 * one marked row and its mark; setMark stores them and repaints, and paintSection draws every
 * row's section grey but the mark only in that row. QuestionGrid makes the indicator its vertical
 * header. settleEditor hands an open cell editor's text to the model and closes the editor.
 */
#include "questiongrid.h"
#include "toolbars.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

RecordIndicator::RecordIndicator(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("recordIndicator"));
    setAccessibleName(QStringLiteral("Указатель записи"));
    // Each row's section is 12 by 18 pixels and cannot be resized; clicks on it do not select the
    // row.
    setFixedWidth(12);
    setSectionResizeMode(QHeaderView::Fixed);
    setDefaultSectionSize(18);
    setSectionsClickable(false);
}

void RecordIndicator::setMark(int row, RecordMark mark)
{
    // Nothing is repainted when neither the row nor the mark changes.
    if (row == m_row && mark == m_mark)
        return;
    m_row = row;
    m_mark = mark;
    // The whole viewport is updated because the row that loses the mark must be repainted as well
    // as the one that gains it.
    viewport()->update();
}

void RecordIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, QColor(0xc0, 0xc0, 0xc0));
    painter->setPen(QColor(0x80, 0x80, 0x80));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    // With m_row at -1 no section matches, so no mark is drawn.
    if (logicalIndex == m_row) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::black);
        painter->setBrush(Qt::black);
        const QPointF c = QRectF(rect).center();
        switch (m_mark) {
        case RecordMark::Browse: {
            QPainterPath arrow;
            // A right-pointing triangle, 5 pixels wide and 8 high, centred in the section.
            arrow.moveTo(c.x() - 2.5, c.y() - 4);
            arrow.lineTo(c.x() + 2.5, c.y());
            arrow.lineTo(c.x() - 2.5, c.y() + 4);
            arrow.closeSubpath();
            painter->drawPath(arrow);
            break;
        }
        case RecordMark::Edit:
            // An upright bar 10 pixels tall, with 4-pixel strokes across its ends.
            painter->drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));
            painter->drawLine(QPointF(c.x() - 2, c.y() - 5), QPointF(c.x() + 2, c.y() - 5));
            painter->drawLine(QPointF(c.x() - 2, c.y() + 5), QPointF(c.x() + 2, c.y() + 5));
            break;
        case RecordMark::Append: {
            QFont f = painter->font();
            f.setPixelSize(12);
            f.setBold(true);
            painter->setFont(f);
            painter->drawText(rect, Qt::AlignCenter, QStringLiteral("*"));
            break;
        }
        }
    }
    painter->restore();
}

QuestionGrid::QuestionGrid(QWidget *parent)
    : QTableView(parent)
    , m_indicator(new RecordIndicator(this))
{
    setObjectName(QStringLiteral("questionGrid"));
    setVerticalHeader(m_indicator);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // With AnyKeyPressed, typing in a cell opens its editor at once.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setShowGrid(true);
    setWordWrap(false);
    horizontalHeader()->setAccessibleName(QStringLiteral("Заголовки столбцов"));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setFixedHeight(17);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Cells: black 13-pixel text on silver; titles: aqua fixed-pitch 11-pixel text on navy.
    setStyleSheet(QStringLiteral(
        "QTableView { background: silver; color: black; gridline-color: gray;"
        " font-family: 'MS Sans Serif'; font-size: 13px;"
        " selection-background-color: navy; selection-color: white; }"
        "QHeaderView::section:horizontal { background: navy; color: aqua;"
        " font-family: 'Courier New', monospace; font-size: 11px; font-weight: normal;"
        " border: none; border-right: 1px solid gray; padding-left: 2px; }"
        "QTableCornerButton::section { background: navy; border: none; }"));
    SetHint(this, QStringLiteral("База данных вопросов\nдля игры\n\"Kvizor\""));
}

void QuestionGrid::settleEditor()
{
    // Only an open cell editor has text to hand over.
    if (state() != EditingState)
        return;
    // The commit may reset the model, which takes the editor away by itself.
    const QPointer<QWidget> editor = indexWidget(currentIndex());
    if (!editor)
        return;
    commitData(editor);
    if (editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}
