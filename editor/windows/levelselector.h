#pragma once
// The level selector of the questions page: sixteen items "0" to "15" in one row under the
// caption "Уровень вопроса". It marks the current record's level and reports a click on an item.

#include <QGroupBox>

class QButtonGroup;
class QRadioButton;

class LevelSelector : public QGroupBox
{
    Q_OBJECT
public:
    explicit LevelSelector(QWidget *parent = nullptr);

    // Marks the item of `level`; none for a level outside 0 to 15.
    void setLevel(int level);
    // The marked level, -1 when none is marked.
    int level() const;
    QRadioButton *item(int level) const;

signals:
    // The teacher clicked the item of `level` (also one that was marked already).
    void levelClicked(int level);

private:
    QButtonGroup *m_items;
};
