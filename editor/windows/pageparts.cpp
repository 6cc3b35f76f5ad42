#include "pageparts.h"

#include "messageboxes.h"

#include <QAccessible>
#include <QLabel>

void ShowPageError(const std::function<void(const QString &)> &hook, const QString &text,
                   QWidget *parent)
{
    if (hook)
        hook(text);
    else
        ErrorBox(text, parent);
}

void SetAnnouncedText(QLabel *label, const QString &text)
{
    if (label->text() == text)
        return;
    label->setText(text);
    QAccessibleEvent changed(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}
