/*
 * Makes labels read by their changing text and announces each change to assistive tools.
 */
#include "spokenlabel.h"

#include <QAccessible>
#include <QLabel>

void MakeSpokenLabel(QLabel *label, const QString &purpose)
{
    label->setAccessibleName(QString());
    label->setAccessibleDescription(purpose);
}

void SetSpokenText(QLabel *label, const QString &text)
{
    // Returning early keeps a repeated text from being announced again.
    if (label->text() == text)
        return;
    label->setText(text);
    QAccessibleEvent event(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}
