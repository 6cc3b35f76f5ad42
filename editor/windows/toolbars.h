#pragma once
// Building blocks that every page of the editor shares: hints, the silver tool bars with their
// 40 x 40 buttons, and the navy labels with an aqua shadow.

#include "editordisplay.h"

#include <QKeySequence>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

class QAbstractButton;
class QLabel;
class QObject;
class QToolButton;
class QWidget;

// Gives `w` its hint: the tooltip, the long hint that the status line shows while the mouse is
// over it (one line), and, unless it already has one, the accessible name.
void SetHint(QWidget *w, const QString &hint);

// A silver tool bar, 45 pixels high, with the blank strip of 5 pixels at its left end. Buttons
// added with AddToolButton line up from the left.
QWidget *MakeToolBar(QWidget *parent, const QString &objectName);

// Appends a flat 40 x 40 button to a tool bar made by MakeToolBar. `icon` is a resource path
// such as ":/pictures/editor/open.png"; a button whose picture is missing shows its hint.
QToolButton *AddToolButton(QWidget *toolBar, const QString &objectName, const QString &hint,
                           const QString &icon);

// The resource path of a picture of resources/pictures/editor, such as ":/pictures/editor/open.png"
// for "open".
QString EditorPicture(const char *name);

// Gives a button its key: pressed anywhere in the window while the button is shown and enabled,
// the key clicks it (a hidden page's buttons take no keys). The hint (tooltip and status line)
// names the key after the text, "Сохранить файл! (Ctrl+S)"; the accessible name stays the
// text alone, and the accessible description names the key. With a `command`, the key runs that
// instead of the click: a second command of the same button, such as "save as" of the save
// button.
void BindKey(QAbstractButton *button, const QKeySequence &key,
             std::function<void()> command = {});

// A tool button with its command: objectName, hint, picture (a name for EditorPicture), what
// a click does and, when not empty, its key (BindKey).
struct ToolCommand
{
    const char *name;
    const char *hint;
    const char *icon;
    std::function<void()> command;
    QKeySequence key = {};
};
// Appends a button per command to a tool bar made by MakeToolBar, in the order given; a click
// runs the command while `context` lives.
void AddToolButtons(QWidget *toolBar, QObject *context,
                    std::initializer_list<ToolCommand> commands);

// A label of the questions page: navy, bold, 13 pixels, with an aqua shadow.
QLabel *MakeShadowLabel(QWidget *parent, const QString &objectName, const QString &text,
                        int left, int top);

// Shows a modal file dialog set up as `setup` (a typed name of a missing file is accepted too);
// the chosen path, or nullopt when the teacher cancels.
std::optional<QString> RunFileDialog(QWidget *parent, const FileDialogSetup &setup, bool forSaving,
                                     const QString &objectName);
