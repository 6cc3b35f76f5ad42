#pragma once
// Parts the editor's pages share: the silver page tool bar with its 40 x 40 buttons, and the
// error box that tests may replace.

#include <QString>

#include <functional>

class QToolBar;
class QToolButton;
class QWidget;

// A silver tool bar 45 pixels high with the 5-pixel blank strip at its left end.
QToolBar *MakePageToolBar(const QString &objectName, QWidget *parent);
// A 40 x 40 button with the picture ":/pictures/editor/<picture>.png" and the hint; it never
// takes the keyboard focus, so pressing it does not count as leaving the field that has it.
QToolButton *AddPageButton(QToolBar *bar, const QString &objectName, const QString &picture,
                           const QString &hint);

// Shows the text in the error box captioned "Ошибка", or hands it to `hook` when one is set.
void ShowPageError(const std::function<void(const QString &)> &hook, const QString &text,
                   QWidget *parent);
