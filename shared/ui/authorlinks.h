#pragma once
// The author's web page and mail link, both programs' help commands. The addresses are the
// settings "HomePage" and "MailTo" (section "Kvizor" of the settings store); the defaults stand
// in until the school sets its own. An empty setting counts as missing; a value that is no text
// is reported in an error box and the default used.

#include <QUrl>

class QWidget;

// The author's web site ("HomePage").
QUrl AuthorHomePage(QWidget *parent = nullptr);
// A page of the author's web site: in the folder the home page names ("https://host/kvizor/" and
// "https://host/kvizor" alike), or beside the home page when that is a page ("…/index.html").
QUrl AuthorWebPage(const QString &page, QWidget *parent = nullptr);
// The "mailto:" link to the author with the subject "Kvizor" ("MailTo").
QUrl AuthorMailLink(QWidget *parent = nullptr);

// Hands the address to the desktop's default handler and returns at once; nothing is reported
// when no handler opens it.
void OpenWithDesktop(const QUrl &url);
