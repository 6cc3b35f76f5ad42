#pragma once
// The error box of the editor's pages, which tests may replace, and the labels whose changing
// text a screen reader tells.

#include <QString>

#include <functional>

class QLabel;
class QWidget;

// Shows the text in the error box captioned "Ошибка", or hands it to `hook` when one is set.
void ShowPageError(const std::function<void(const QString &)> &hook, const QString &text,
                   QWidget *parent);

// Puts `text` into a label that has no accessible name of its own (a screen reader reads the text
// then) and tells the screen reader that the name changed; nothing when the text is the same.
void SetAnnouncedText(QLabel *label, const QString &text);
