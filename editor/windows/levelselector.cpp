#include "levelselector.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

#include <algorithm>

namespace {
constexpr int LevelCount = 16;
}

LevelSelector::LevelSelector(QWidget *parent)
    : QGroupBox(QStringLiteral("Уровень вопроса"), parent)
    , m_items(new QButtonGroup(this))
{
    // "10" to "15" fit their columns beside their neighbours
    setStyleSheet(QStringLiteral("QRadioButton { spacing: 2px; }"
                                 "QRadioButton::indicator { width: 10px; height: 10px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 2, 0);
    row->setSpacing(0);
    for (int level = 0; level < LevelCount; ++level) {
        auto *b = new QRadioButton(QString::number(level), this);
        b->setObjectName(QStringLiteral("level%1").arg(level));
        b->setAccessibleName(QStringLiteral("Уровень %1").arg(level));
        m_items->addButton(b, level);
        row->addWidget(b);
    }
    // A marked item is what the teacher chose, whatever marked it; the arrow keys move the mark
    // as in any exclusive group.
    connect(m_items, &QButtonGroup::idToggled, this, [this](int level, bool checked) {
        if (checked)
            keepOneTabStop();
        if (checked && !m_settingLevel)
            emit levelChosen(level);
    });
    keepOneTabStop();
}

void LevelSelector::keepOneTabStop()
{
    // Tab stops at the marked item only (the first when none is marked), not at all sixteen;
    // the arrow keys move between them.
    const int marked = std::max(level(), 0);
    for (int n = 0; n < LevelCount; ++n)
        m_items->button(n)->setFocusPolicy(n == marked ? Qt::StrongFocus : Qt::ClickFocus);
}

void LevelSelector::setLevel(int level)
{
    const bool outer = m_settingLevel;
    m_settingLevel = true;
    if (level >= 0 && level < LevelCount) {
        m_items->button(level)->setChecked(true);
    } else {
        // An exclusive group keeps its marked item; unmarking the last one needs it lifted.
        m_items->setExclusive(false);
        for (QAbstractButton *b : m_items->buttons())
            b->setChecked(false);
        m_items->setExclusive(true);
        keepOneTabStop();
    }
    m_settingLevel = outer;
}

int LevelSelector::level() const
{
    for (int n = 0; n < LevelCount; ++n)
        if (m_items->button(n)->isChecked())
            return n;
    return -1;
}

QRadioButton *LevelSelector::item(int level) const
{
    return qobject_cast<QRadioButton *>(m_items->button(level));
}
