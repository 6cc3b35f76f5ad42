#pragma once
// The editor's main window: the general tool bar, the pages "Вопросы", "Темы" and "Оценки", and
// the status line.

#include <QMainWindow>

class TFPedro : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFPedro(QWidget *parent = nullptr);
};
