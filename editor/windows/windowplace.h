#pragma once
// What the editor's window remembers of itself for the user, in the settings section "Dremix":
// its size and place (the normal one, also while it is maximised), whether it was maximised, the
// widths of the grid's columns and the height of the record's fields under the grid. The window
// reads it at start and writes it when it closes.

#include <QList>
#include <QRect>

#include <optional>

struct EditorWindowMemory
{
    std::optional<QRect> place; // the window without its frame, on the desktop
    bool maximized = false;
    QList<int> columnWidths; // empty: the grid's own
    int recordHeight = -1;   // -1: the first border between the grid and the record
};

// What is stored; a missing or unreadable value stays at its default.
EditorWindowMemory ReadEditorWindowMemory();
// Stores every value. A store that cannot be written keeps what it had: losing a window's size
// is no reason to stop the teacher closing the editor.
void WriteEditorWindowMemory(const EditorWindowMemory &memory);
// Forgets everything stored: the next window opens at its first size.
void ForgetEditorWindowMemory();

// Where a window stored at `place` opens on screens whose free areas (without task bars) are
// `screens`: at `place` while a part of it big enough to take hold of lies on one of them;
// otherwise at its size (no bigger than `primary`) in the middle of `primary`, the free area of
// the main screen.
QRect PlaceOnScreens(const QRect &place, const QList<QRect> &screens, const QRect &primary);
