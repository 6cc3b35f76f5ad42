#pragma once
// The editor's main window with scripted answers: every message box and file dialog of the
// question base is answered from the lists below and written down, and the help topics it would
// open are recorded instead. The window works in a temporary program folder and a temporary
// folder for its working tables.

#include "prepod.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class QToolButton;

class ScriptedPedro : public TFPedro
{
    Q_OBJECT
public:
    ScriptedPedro(const QString &programFolder, const QString &tempFolder);

    // Answers in the order they are asked. An unexpected question is written down in
    // `unexpected` and answered No / Cancel.
    QList<bool> yesNo;
    QList<bool> okCancel;
    QList<YesNoCancel> yesNoCancel;
    QList<std::optional<QString>> files; // nullopt cancels the dialog

    // What the window showed: "<kind>: <text>" per box, in order.
    QStringList asked;
    QStringList errors;
    QStringList infos;
    QList<FileDialogSetup> dialogs;
    QStringList waitCaptions;
    QStringList waitTitlesSeen; // the caption of the real wait window right after it was shown
    QList<int> helpTopics;
    int helpContents = 0;
    QStringList unexpected;

    bool askYesNo(const QString &text) override;
    bool askOkCancel(const QString &text) override;
    YesNoCancel askYesNoCancel(const QString &text) override;
    void errorBox(const QString &text) override;
    void infoBox(const QString &text) override;
    std::optional<QString> chooseOpenFile(const FileDialogSetup &setup) override;
    std::optional<QString> chooseSaveFile(const FileDialogSetup &setup) override;
    void showWait(const QString &caption) override;

protected:
    void showHelpTopic(int context) override { helpTopics << context; }
    void showHelpContents() override { ++helpContents; }

private:
    std::optional<QString> nextFile(const FileDialogSetup &setup);
};

// Types `text` into `w` key by key, as a keyboard with any layout would (QTest::keyClicks takes
// ASCII only).
void TypeText(QWidget *w, const QString &text);

// A window over fresh temporary folders, shown.
struct PedroFixture
{
    PedroFixture();
    ~PedroFixture();

    template<typename T = QWidget> T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    QToolButton *button(const QString &name) const;
    // Clicks a tool button or navigator button by objectName; fails the test when it is
    // missing or disabled.
    void click(const QString &name) const;
    // Writes a question file into the program folder and opens it.
    void openBase(const QVector<struct QuestionRow> &rows, const QString &name = "base.faq");
    void openBase(const QByteArray &bytes, const QString &name = "base.faq");

    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    QString programFolder;
    QString tempFolder;
    ScriptedPedro *window = nullptr;
};
