#pragma once
// The display operations of the editor's question base: everything the model's commands ask of
// the screen. The editor's main window implements them; the tests implement them with a recorder
// that answers from a script. All calls come from the window thread and block until answered.
//
// Changes after the first version are additive only.

#include <QString>

#include <optional>

enum class YesNoCancel { Yes, No, Cancel };

// One file dialog: title, filter in Qt syntax ("Вопросник (*.faq)"), default suffix without the
// dot, starting folder, and the file name preset in it (may be empty).
struct FileDialogSetup
{
    QString title;
    QString filter;
    QString defaultSuffix;
    QString folder;
    QString fileName;
};

class EditorDisplay
{
public:
    virtual ~EditorDisplay() = default;

    // Question box captioned "Вопрос" with Yes and No (AskYesNo); true on Yes.
    virtual bool askYesNo(const QString &text) = 0;
    // Warning box with OK and Cancel; true on OK.
    virtual bool askOkCancel(const QString &text) = 0;
    // Question box with Yes, No and Cancel.
    virtual YesNoCancel askYesNoCancel(const QString &text) = 0;
    // Error box captioned "Ошибка" (ErrorBox).
    virtual void errorBox(const QString &text) = 0;
    // The offer to recover the working table an editor left behind when it ended without saving:
    // a question box with the buttons "Восстановить" and "Нет"; true on "Восстановить".
    virtual bool askRecover(const QString &text) = 0;
    // Information box (reports that are no error, such as texts cut by an import).
    virtual void infoBox(const QString &text) = 0;

    // File dialogs; nullopt when the teacher cancels. The open dialog returns an existing file
    // or a typed name; the save dialog returns the full path of the file to write.
    virtual std::optional<QString> chooseOpenFile(const FileDialogSetup &setup) = 0;
    virtual std::optional<QString> chooseSaveFile(const FileDialogSetup &setup) = 0;

    // The wait window: shown with its caption and drawn before this returns; at most one.
    virtual void showWait(const QString &caption) = 0;
    // Destroys the wait window if it exists.
    virtual void closeWait() = 0;

    // The save button and the import button together.
    virtual void setBaseCommandsEnabled(bool enabled) = 0;

    // A report that may run long, such as the summary of an import: `summary` in a few lines
    // always in sight, `details` (lines separated by "\n", may be empty) in a scrolled list.
    // A display without a list of its own shows both in an information box.
    virtual void showReport(const QString &title, const QString &summary, const QString &details)
    {
        Q_UNUSED(title);
        infoBox(details.isEmpty() ? summary : summary + QStringLiteral("\r\r") + details);
    }
    // A report that asks nothing of the teacher and needs no box to close (an import that added
    // questions): shown beside the work, as showReport shows it on a display without a place
    // for it.
    virtual void showNotice(const QString &title, const QString &summary, const QString &details)
    {
        showReport(title, summary, details);
    }
};
