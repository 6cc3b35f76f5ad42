#pragma once
// The message boxes: both first restore the normal arrow cursor, then show an application-modal
// box. A CR inside the text breaks the line.

#include <QString>

class QWidget;

void ErrorBox(const QString &text, QWidget *parent = nullptr); // caption "Ошибка", OK
void InfoBox(const QString &text, QWidget *parent = nullptr);  // caption "Kvizor", OK
bool AskYesNo(const QString &text, QWidget *parent = nullptr); // caption "Вопрос", true on Yes
