/*
 * The three public boxes all go through Show. Show first pops every override cursor, then turns CR
 * line breaks into LF and runs an application-modal QMessageBox in plain-text format, returning
 * the button clicked. ErrorBox and InfoBox ignore the result, and AskYesNo compares it with Yes.
 */
#include "messageboxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// A CR (or CR LF) inside the text breaks the line.
QString WithLineBreaks(QString text)
{
    // CR LF is replaced first so that it becomes one break and not two: "a\r\nb" becomes "a\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Back to the normal arrow: a command that failed under a wait cursor must not leave it on.
void RestoreArrow()
{
    // Override cursors stack, so restoring once may leave an outer wait cursor; the loop pops
    // until none is left.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

QMessageBox::StandardButton Show(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton, QWidget *parent)
{
    RestoreArrow();
    QMessageBox box(icon, caption, WithLineBreaks(text), buttons, parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(defaultButton);
    // Plain text makes "<" and "&" in messages show literally instead of being read as markup.
    box.setTextFormat(Qt::PlainText);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

void ErrorBox(const QString &text, QWidget *parent)
{
    Show(QMessageBox::Critical, QStringLiteral("Ошибка"), text, QMessageBox::Ok, QMessageBox::Ok, parent);
}

void InfoBox(const QString &text, QWidget *parent)
{
    Show(QMessageBox::Information, QStringLiteral("Kvizor"), text, QMessageBox::Ok, QMessageBox::Ok, parent);
}

bool AskYesNo(const QString &text, QWidget *parent)
{
    // Yes is the default button, so Enter answers yes.
    return Show(QMessageBox::Question, QStringLiteral("Вопрос"), text,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, parent)
        == QMessageBox::Yes;
}
