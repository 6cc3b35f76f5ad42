#include "levelselector.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

namespace {
constexpr int LevelCount = 16;
}

LevelSelector::LevelSelector(QWidget *parent)
    : QGroupBox(QStringLiteral("Уровень вопроса"), parent)
    , m_items(new QButtonGroup(this))
{
    m_items->setExclusive(false); // setLevel unmarks every item for a level outside the range
    // "10" to "15" fit their columns beside their neighbours
    setStyleSheet(QStringLiteral("QRadioButton { spacing: 2px; }"
                                 "QRadioButton::indicator { width: 10px; height: 10px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 2, 0);
    row->setSpacing(0);
    for (int level = 0; level < LevelCount; ++level) {
        auto *b = new QRadioButton(QString::number(level), this);
        b->setObjectName(QStringLiteral("Level%1").arg(level));
        b->setAccessibleName(QStringLiteral("Уровень %1").arg(level));
        m_items->addButton(b, level);
        row->addWidget(b);
    }
    connect(m_items, &QButtonGroup::idClicked, this, [this](int level) {
        setLevel(level); // a click never unmarks; the record's level decides after the edit
        emit levelClicked(level);
    });
}

void LevelSelector::setLevel(int level)
{
    for (int n = 0; n < LevelCount; ++n)
        m_items->button(n)->setChecked(n == level);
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
