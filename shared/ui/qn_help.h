#pragma once
// The help viewer over the help file "vorbal.hlp" (HTML) of the program folder.

#include <QString>

class QWidget;

// Shows the help window at the topic of the context number.
void ShowHelpContext(int context, QWidget *parent = nullptr);
// Shows the contents, then carries out the macro ("Search()" puts the cursor in the search field).
void ShowHelpMacro(const QString &macro, QWidget *parent = nullptr);
