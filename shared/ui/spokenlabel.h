#pragma once
// Labels whose text changes while a window is open (a count, a summary, a message): what a
// screen reader reads of such a label is its text, never a fixed name, and each change of the
// text is announced to assistive tools. A label given a fixed accessible name would be read by
// that name alone ("Найдено" where the teacher sees "2 из 3").

#include <QString>

class QLabel;

// Makes `label` one whose text is its accessible name: any fixed name is taken off, and
// `purpose` (what the label tells, "Найдено") becomes its accessible description, which a screen
// reader reads after the text.
void MakeSpokenLabel(QLabel *label, const QString &purpose);

// Shows `text` in `label` and tells assistive tools that the label's name changed (QLabel does
// not announce a new text itself). The same text again announces nothing.
void SetSpokenText(QLabel *label, const QString &text);
