#pragma once
// The record navigator of the questions page: ten buttons in one row that move through the
// working table and edit its records. It only reports clicks; the window carries them out.
// Each button's hint shows in the status line only, not as a tooltip.

#include <QWidget>

#include <array>

class QToolButton;

enum class NavButton { First, Prior, Next, Last, Insert, Edit, Delete, Post, Cancel, Refresh };

class RecordNavigator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ButtonCount = 10;

    explicit RecordNavigator(QWidget *parent = nullptr);

    QToolButton *button(NavButton which) const { return m_buttons[int(which)]; }

    // Enables the buttons for the table's state: nothing on a closed table; moving and
    // deleting on an open one; adding, editing and refreshing while browsing; storing and
    // discarding while a record is being edited or appended.
    void setTableState(bool open, bool editing);

signals:
    void clicked(NavButton which);

private:
    std::array<QToolButton *, ButtonCount> m_buttons{};
};
