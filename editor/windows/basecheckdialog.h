#pragma once
// The list of what "check the base" found; a click or Enter on a line asks the main window to
// go to that record.

#include "basecheck.h"

#include <QDialog>

class QListWidget;

// Not modal: the teacher keeps it open while he mends the records. Findings that name no record
// (an empty level) go nowhere.
class BaseCheckDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BaseCheckDialog(const QVector<BaseFinding> &findings, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }

signals:
    // The row (in level order) of the record the chosen line is about.
    void recordChosen(int row);

private:
    void choose(int line);

    QVector<BaseFinding> m_findings;
    QListWidget *m_list;
};
