/*
 * Thin entry points for the editor's help, about, web page and mail commands. Each one passes the
 * editor's own help topic, title, page name or mail link to the help window, the about box or the
 * desktop opener.
 */
#include "helpcommands.h"

#include "aboutbox.h"
#include "authorlinks.h"
#include "helpwindow.h"
#include "systeminfo.h"

QString EditorTitle()
{
    return QStringLiteral("Kvizor Модуль преподавателя.");
}

int PageHelpContext(int pageIndex)
{
    static const int contexts[3] = {40, 60, 70};
    // Index 1 gives 60. A negative index, or 3 and above, falls back to the context of the whole
    // window.
    return pageIndex >= 0 && pageIndex < 3 ? contexts[pageIndex] : kEditorHelpContext;
}

void ShowPageHelp(int context, QWidget *parent, const QString &folder)
{
    ShowHelpContext(context, parent, folder);
}

void ShowHelpContentsAndSearch(QWidget *parent, const QString &folder)
{
    ShowHelpMacro(QStringLiteral("Search()"), parent, folder);
}

void ShowEditorAbout(QWidget *parent)
{
    const VersionInfo info = EditorVersionInfo();
    AboutBox box(EditorTitle(), &info, parent);
    box.exec();
}

void OpenProgramWebPage(QWidget *parent)
{
    OpenWithDesktop(AuthorWebPage(QStringLiteral("vorbal.html"), parent));
}

void OpenMailToAuthor(QWidget *parent)
{
    OpenWithDesktop(AuthorMailLink(parent));
}
