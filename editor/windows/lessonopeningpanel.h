#pragma once
// "Открыть занятие" and "Закрыть занятие" with the lesson's state beside them in words ("Занятие
// ФИЗ-1: открыто до 14:35"), for a store that keeps when lessons are open (a school's server);
// the pages "Темы" and "Оценки" show it. Opening asks for how long in a small dialog; closing asks
// first, since the games being played end then.

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class ClassStore;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// How long to open a lesson: "на N минут" or "до закрытия".
class OpenLessonDialog : public QDialog
{
    Q_OBJECT
public:
    OpenLessonDialog(const QString &code, int minutes, QWidget *parent = nullptr);
    // The minutes chosen; 0: until it is closed.
    int minutes() const;

private:
    QRadioButton *m_forMinutes;
    QRadioButton *m_untilClosed;
    QSpinBox *m_minutes;
};

class LessonOpeningPanel : public QWidget
{
    Q_OBJECT
public:
    // Where the state stands: beside the buttons, or under them where the row is narrow.
    enum class StatePlace { Beside, Below };
    // `chooseCode` gives the lesson the buttons act on as typed (an empty text is refused with a
    // message), nullopt when the teacher cancelled choosing one. `store` must outlive the panel.
    LessonOpeningPanel(ClassStore &store, std::function<std::optional<QString>()> chooseCode,
                       StatePlace place = StatePlace::Beside, QWidget *parent = nullptr);

    // Shows the state of `code` (empty: no lesson chosen), read from the store now.
    void showLesson(const QString &code);
    // Reads the shown lesson's state again.
    void refresh();
    // The buttons' commands.
    void openLesson();
    void closeLesson();

    QLabel *stateLabel() const { return m_state; }
    const QString &lesson() const { return m_code; }

    // Test hooks: when set, they replace the error box and the question before a close.
    std::function<void(const QString &text)> errorHook;
    std::function<bool(const QString &text)> askYesNoHook;

signals:
    // The lesson was opened or closed from the panel.
    void lessonChanged(const QString &code);

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<QString> chosenCode();

    ClassStore &m_store;
    std::function<std::optional<QString>()> m_chooseCode;
    QString m_code;
    int m_minutes = 45; // the last opening's length, offered again
    QPushButton *m_open;
    QPushButton *m_close;
    QLabel *m_state;
    QTimer m_closesAt; // reads the state again when a timed opening ends
};
