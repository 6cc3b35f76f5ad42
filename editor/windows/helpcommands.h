#pragma once
// The editor's help, about, web and mail commands, as the main window's buttons call them.

#include "programfolder.h"

#include <QString>

class QWidget;

// The editor's application title, the about window's caption.
QString EditorTitle(); // "Kvizor Модуль преподавателя."

// Help contexts: the window as a whole 10; the pages "Вопросы" 40, "Темы" 60, "Оценки" 70.
constexpr int kEditorHelpContext = 10;
// The topic of "Предложить уровни" on the page "Оценки".
constexpr int kLevelsHelpContext = 75;
// The topics of a school's server: the teacher's login dialog 80, the server's messages 81.
constexpr int kServerLoginHelpContext = 80;
constexpr int kServerMessagesHelpContext = 81;
// The context of the page with the given index (0 "Вопросы", 1 "Темы", 2 "Оценки"); 10 for
// any other index.
int PageHelpContext(int pageIndex);

// The help file is "vorbal.hlp" of `folder` (with a trailing separator).
// The help window at the topic of `context`.
void ShowPageHelp(int context, QWidget *parent = nullptr, const QString &folder = ProgramFolder());
// The help contents, then the help search ("Search()").
void ShowHelpContentsAndSearch(QWidget *parent = nullptr,
                               const QString &folder = ProgramFolder());
// The about window, modal until OK.
void ShowEditorAbout(QWidget *parent = nullptr);
// The page "vorbal.html" of the author's web site, in the web browser.
void OpenProgramWebPage(QWidget *parent = nullptr);
// A new mail to the author, subject "Kvizor", in the mail program.
void OpenMailToAuthor(QWidget *parent = nullptr);
