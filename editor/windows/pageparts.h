#pragma once
// The error box of the editor's pages, which tests may replace.

#include <QString>

#include <functional>

class QWidget;

// Shows the text in the error box captioned "Ошибка", or hands it to `hook` when one is set.
void ShowPageError(const std::function<void(const QString &)> &hook, const QString &text,
                   QWidget *parent);

