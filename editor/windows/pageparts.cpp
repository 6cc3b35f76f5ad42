/*
 * Sends a page's error text to the test hook when one is set, otherwise to ErrorBox.
 */
#include "pageparts.h"

#include "messageboxes.h"

void ShowPageError(const std::function<void(const QString &)> &hook, const QString &text,
                   QWidget *parent)
{
    if (hook)
        hook(text);
    else
        ErrorBox(text, parent);
}
