#include "recordnavigator.h"

#include "toolbars.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

struct ButtonText
{
    const char *name;  // objectName
    const char *glyph; // the picture on the button
    const char *hint;
    QKeyCombination key = {};
};

const ButtonText Buttons[RecordNavigator::ButtonCount] = {
    {"navFirst", "|◀", "Первая"},
    {"navPrior", "◀", "Предыдущая"},
    {"navNext", "▶", "Следующая"},
    {"navLast", "▶|", "Последняя"},
    {"navInsert", "+", "Добавить", QKeyCombination(Qt::Key_Insert)},
    {"navEdit", "▲", "Редактировать"},
    {"navDelete", "−", "Удалить", Qt::CTRL | Qt::Key_Delete},
    {"navPost", "✔", "Сохранить", Qt::CTRL | Qt::Key_Return},
    {"navCancel", "✖", "Отмена", QKeyCombination(Qt::Key_Escape)},
    {"navRefresh", "↻", "Пересчитать данные", QKeyCombination(Qt::Key_F5)},
};

} // namespace

RecordNavigator::RecordNavigator(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int n = 0; n < ButtonCount; ++n) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(Buttons[n].name));
        b->setText(QString::fromUtf8(Buttons[n].glyph));
        const QString hint = QString::fromUtf8(Buttons[n].hint);
        b->setStatusTip(hint);
        b->setAccessibleName(hint);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setStyleSheet(QStringLiteral("QToolButton { color: #000080; font-weight: bold; }"
                                        "QToolButton:disabled { color: gray; }"));
        row->addWidget(b);
        m_buttons[n] = b;
        const auto which = NavButton(n);
        connect(b, &QToolButton::clicked, this, [this, which] { emit clicked(which); });
        // Moving is the grid's arrow keys; the other buttons have keys of their own.
        if (Buttons[n].key.key() != Qt::Key_unknown)
            BindKey(b, QKeySequence(Buttons[n].key));
    }
    setTableState(false, false);
}

void RecordNavigator::setTableState(bool open, bool editing)
{
    // Moving, adding and deleting stay possible while a record is edited: leaving it asks
    // whether to store the changes. A record goes into editing with the first key typed into its
    // cell, so "Добавить" must not go off then.
    for (NavButton b : {NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last,
                        NavButton::Insert, NavButton::Delete})
        button(b)->setEnabled(open);
    for (NavButton b : {NavButton::Edit, NavButton::Refresh})
        button(b)->setEnabled(open && !editing);
    button(NavButton::Post)->setEnabled(open && editing);
    button(NavButton::Cancel)->setEnabled(open && editing);
}
