#pragma once
// The help viewer over the help file "vorbal.hlp" (HTML) of the program folder. The file holds
// every topic; topic N begins at the element with id "ctx<N>", the contents at id "contents".
// One help window serves the whole program; it is created on first use and reused.

#include "programfolder.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;

// The help window: a contents button, a search field and the help text.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Loads the help file of `folder` (with a trailing separator) unless it is loaded already.
    // A missing or unreadable file shows a page that names the file, and is tried again at the
    // next load().
    void load(const QString &folder);
    // Scrolls to the topic of the context number, or to the contents when there is no such topic.
    void showContext(int context);
    // Scrolls to the contents (the element with id "contents"); to the top of the file when
    // there is none or when the contents begin in the upper half of the first screen.
    void showContents();
    // Selects the next occurrence of `text` after the cursor, starting over at the top after the
    // last one; false when the text does not occur.
    bool search(const QString &text);
    // Puts the cursor into the search field.
    void focusSearch();

    QTextBrowser *browser() const { return m_browser; }
    QString loadedFile() const { return m_file; }

private:
    bool hasAnchor(const QString &anchor) const;

    QTextBrowser *m_browser;
    QLineEdit *m_search;
    QLabel *m_status;
    QString m_file;
    bool m_loaded = false; // m_file was read
};

// Shows the help window at the topic of the context number.
void ShowHelpContext(int context, QWidget *parent = nullptr,
                     const QString &folder = ProgramFolder());
// Shows the contents, then carries out the macro ("search()" puts the cursor in the search field).
void ShowHelpMacro(const QString &macro, QWidget *parent = nullptr,
                   const QString &folder = ProgramFolder());
// The help window if one has been shown, else nullptr.
HelpWindow *CurrentHelpWindow();
