#pragma once
// A report that asks nothing of the teacher, such as the summary of an import that added
// questions: shown in a bar over the grid instead of a box to close. The summary stands in a line
// that a screen reader reads as it changes; "Подробнее..." opens the list of lines when there is
// one; the bar's own button closes it. It stays until it is closed or replaced.

#include <QFrame>
#include <QString>

class QLabel;
class QToolButton;

class NoticeBar : public QFrame
{
    Q_OBJECT
public:
    explicit NoticeBar(QWidget *parent = nullptr);

    // Shows `summary` (a CR breaks the line) and, when `details` is not empty, the button that
    // lists them in a box titled `title`.
    void showNotice(const QString &title, const QString &summary, const QString &details);

private:
    void showDetails();

    QLabel *m_summary;
    QToolButton *m_details;
    QToolButton *m_close;
    QString m_title;
    QString m_detailLines;
};
