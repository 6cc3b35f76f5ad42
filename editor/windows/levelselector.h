#pragma once
// The level selector of the questions page: sixteen items "0" to "15" in one row under the
// caption "Уровень вопроса". It marks the current record's level and reports the item the
// teacher chooses, however it was chosen: a click, the arrow keys, Space, or an assistive tool
// that toggles the item.

#include <QGroupBox>

class QButtonGroup;
class QRadioButton;

class LevelSelector : public QGroupBox
{
    Q_OBJECT
public:
    explicit LevelSelector(QWidget *parent = nullptr);

    // Marks the item of `level`; none for a level outside 0 to 15. Reports nothing.
    void setLevel(int level);
    // The marked level, -1 when none is marked.
    int level() const;
    QRadioButton *item(int level) const;

signals:
    // The teacher marked the item of `level`.
    void levelChosen(int level);

private:
    void keepOneTabStop();

    QButtonGroup *m_items;
    bool m_settingLevel = false; // setLevel is marking: no report
};
