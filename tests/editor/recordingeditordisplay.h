#pragma once
// An editor display that records every operation as one line of text and answers prompts and
// file dialogs from scripts. An operation without a scripted answer is recorded with the mark
// "(unscripted)" and answered No / Cancel / cancelled dialog, so a test that did not expect it
// sees it in `calls`.

#include "editordisplay.h"

#include <QMetaType>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class RecordingEditorDisplay : public EditorDisplay
{
public:
    QStringList calls; // "yesno <text>", "okcancel <text>", "ync <text>", "error <text>",
                       // "info <text>", "recover <text>", "open <title>", "save <title>",
                       // "wait <caption>", "closeWait", "baseCommands on|off",
                       // "report <title>" (the texts go to `reports`)
    QVector<bool> yesNo;              // answers of askYesNo, from the front
    QVector<bool> okCancel;           // answers of askOkCancel
    QVector<YesNoCancel> yesNoCancel; // answers of askYesNoCancel
    QVector<bool> recover;            // answers of askRecover: true = "Восстановить"
    QVector<std::optional<QString>> files; // answers of both file dialogs; nullopt = cancel
    QVector<FileDialogSetup> dialogs;      // every dialog's setup, in order
    std::function<void(const QString &caption)> onWait; // runs inside showWait
    struct Report
    {
        QString title;
        QString summary;
        QStringList details; // the lines of the list
    };
    QVector<Report> reports; // every showReport, in order
    bool waitShown = false;

    // The recorded lines that begin with one of the prefixes.
    QStringList only(const QStringList &prefixes) const;
    // True when nothing was left unscripted.
    bool allScripted() const;

    bool askYesNo(const QString &text) override;
    bool askOkCancel(const QString &text) override;
    YesNoCancel askYesNoCancel(const QString &text) override;
    void errorBox(const QString &text) override;
    bool askRecover(const QString &text) override;
    void infoBox(const QString &text) override;
    std::optional<QString> chooseOpenFile(const FileDialogSetup &setup) override;
    std::optional<QString> chooseSaveFile(const FileDialogSetup &setup) override;
    void showWait(const QString &caption) override;
    void closeWait() override;
    void setBaseCommandsEnabled(bool enabled) override;
    void showReport(const QString &title, const QString &summary, const QString &details) override;

private:
    std::optional<QString> chooseFile(const char *kind, const FileDialogSetup &setup);
};

Q_DECLARE_METATYPE(YesNoCancel)
