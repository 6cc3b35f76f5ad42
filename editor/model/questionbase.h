#pragma once
// The question base of the editor: its state (baseChanged, questionFileName, workTablePath,
// workLine) and the commands of the page "Вопросы": open, new, save, import, attach an
// explanation, and the close of the window. The commands talk to the screen only through the
// EditorDisplay; a failing step throws QnError with the text for the error box, and what the
// command did before stays done (the wait window is closed on the way out).
//
// Working tables: each base gets a fresh table "Qz" + five digits + ".dbf" in the user's private
// folder of working tables (rights 0700, made on first use, see tablefolder.h), named from the
// second of the day. While a table lives this editor holds a lock file
// beside it ("Qz12345.dbf.lock"), also after open or new replaced it, until the window closes; a
// name whose lock a running editor holds is passed over for the next second's name. Closing the window moves to the trash this editor's tables and the
// left-over tables that no running editor holds, and nothing else.

#include "bankformat.h"
#include "datafolder.h"
#include "editordisplay.h"
#include "worktable.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class ClassStore;
class QLockFile;

// What a command came to: Done, or Cancelled when the teacher cancelled a dialog or a prompt on
// the way (the command then stopped without touching the base any further).
enum class Outcome { Done, Cancelled };

// What a save does with the record being edited: Ask settles it by the table's question
// "Сохранить сделанные изменения?"; Save posts it without one, for a save the teacher has just
// asked for in the save question of open, new or close.
enum class RecordEdit { Ask, Save };

// One line of a text import: "level|question|correct|wrong|wrong|wrong|explanation". The level
// is a decimal whole number with optional blanks and sign before it; the texts are split with
// SplitOffField (first letters upper-cased, the explanation is the rest of the line unchanged).
// Throws QnError("'%s' is not a valid integer value") for a level that is no whole number (an empty
// line too) and the table's refusal for a level that does not fit two positions. Pure: no state.
QuestionRow ParseImportLine(const QString &line);

// The text of an import file: UTF-8 (with or without a byte-order mark) when the bytes are
// valid UTF-8, else CP1251; split into lines as question files are (CR LF, CR, LF; NUL ends).
QStringList ImportFileLines(const QByteArray &bytes);

// The offer to recover a left-over working table of `questions` questions, last written at `when`.
QString RecoverText(int questions, const QDateTime &when);

class QuestionBase : public QObject
{
    Q_OBJECT
public:
    // `display` must outlive the base. The folders end with a separator; the data folder is
    // where the dialogs start, `tempFolder` is the private folder that holds the working tables
    // (WorkTableFolder() in the program). Open and New create it when it is missing and refuse
    // it, with a message, when it is not private. Save and Export refuse a file in
    // `installedFolder`, the folder of the installed program (none when empty).
    QuestionBase(EditorDisplay &display, const QString &dataFolder, const QString &tempFolder,
                 const QString &installedFolder = InstalledProgramFolder(),
                 QObject *parent = nullptr);
    // Releases the locks of this editor's tables without deleting anything (close() cleans up).
    ~QuestionBase() override;

    // The class's store, which must outlive the base. On a school's server each save then also
    // sends the saved file up under the names by which the server holds it (SendSavedBase): the
    // local file is written first, and when the server refuses or does not answer the teacher
    // is told in an error box that the lessons still play the old base. None (the default), or
    // the data folder's store, keeps saves local.
    void setStore(ClassStore *store) { m_store = store; }

    WorkTable &table() { return m_table; }
    const WorkTable &table() const { return m_table; }

    // True after any change of the base since the last open or save: an import, a field set
    // through the table, a record added or deleted, an explanation attached.
    bool baseChanged() const { return m_baseChanged; }
    // The changed mark as the undo history sets it: false once every change since the last
    // save (or open, or new) has been taken back, true again when one is done again.
    void setBaseChanged(bool changed) { m_baseChanged = changed; }
    // The file the base came from or was last saved to ("noname.faq" for a new base); offered
    // by the save dialog.
    QString questionFileName() const { return m_questionFileName; }
    // The question file the base was last opened from or saved to; empty for a base never
    // written (a new, recovered or imported one, or one whose open failed). The lessons page
    // offers it as a lesson's file, and save() writes to it without asking.
    QString savedFile() const { return m_savedFile; }
    // Full path of the current working table, empty before the first open or new.
    QString workTablePath() const { return m_workTablePath; }
    // The record line being split by SplitOffField.
    QString workLine() const { return m_workLine; }

    // Opens a question file: asks to save a changed base (offerSave), shows the dialog
    // "Kvizor" / "Вопросник (*.faq)", and only for a file chosen there leaves the base (the
    // record being edited with it, asking nothing more) and under the wait window
    // "Ждите, идет загрузка базы вопросов" loads the file into a fresh table. A cancelled dialog
    // changes nothing: the base stays open on its record. Errors: "Cannot open file %s" (the fresh table stays open and
    // empty), "'%s' is not a valid integer value" (the rows before the bad line stay).
    Outcome open();
    // Open with the file already chosen (a file named on the editor's command line): as open(),
    // without the dialog.
    Outcome openFile(const QString &path);
    // A new base: asks to save a changed base, then a fresh empty table and
    // questionFileName "noname.faq".
    Outcome newBase();
    // Save: to savedFile() without asking when the base has one outside the installed program's
    // folder; otherwise as saveAs().
    Outcome save(RecordEdit edit = RecordEdit::Ask);
    // Save as: the dialog "Kvizor" / "Вопросы (*.faq)" preset to questionFileName (its name
    // alone, in the data folder, for a base opened from the installed program's folder); a file
    // chosen there is refused (RefuseInstalledFolderTarget).
    // Either way the table then settles its record being edited (see RecordEdit): Cancel on
    // "Сохранить сделанные изменения?" stops the save before anything is written (Cancelled). Writes the file under
    // the wait window "Ждите, идет выгрузка базы вопросов", clears baseChanged, makes the file
    // the base's savedFile and questionFileName and emits saved(). The table stays open on the
    // record the teacher was on, so that the work goes on; its file is removed when the window
    // closes. On a closed table: "Таблица не активна" and no file.
    // A failed write ("Unable to write to %s", or a record the writer refuses, named) leaves the
    // table as it was, and baseChanged too.
    Outcome saveAs(RecordEdit edit = RecordEdit::Ask);
    // "Файл был изменен!\rСохранить файл вопросов?" (Yes/No): Yes runs save(), which saves the
    // record being edited with the file (RecordEdit::Save); No leaves its changes to go with
    // the base. Cancelled when the save was cancelled, so that the caller stops too.
    Outcome offerSave();
    // The close of the window (and the exit button): asks to save a changed base, closes the
    // table and cleans up the working tables. Returns whether the window may close (false when
    // the save was cancelled).
    bool close();
    // Import: dialog "Импорт вопросов!" with the bank formats' filters; the
    // format by the file's extension and content (DetectBankFormat). With no table open (at
    // start, after a save) the questions go into a new base, as newBase() makes it, once the
    // file has given something to add.
    // The editor's own bar-separated text appends one record per line. A line that stops the
    // import is named: "Строка 3: '' is not a valid integer value"; the rows before it stay.
    // Texts cut to their fields are reported once done in an information box with their line
    // numbers.
    // A spreadsheet, GIFT, Aiken or Moodle XML bank is read whole and appended in one go; items
    // without a level take `chosenLevel` when it is 1..15, else level 1. A question that shows
    // pictures gets its explanation page written into the data folder (BankPageWriter) and named
    // in its A5; an import that adds nothing removes those pages again. The summary counts the
    // questions per level and lists each item skipped, changed or cut with its line or sheet row:
    // showNotice when questions were added, showReport when none was.
    // baseChanged is set only when something was added. A file that is not what its extension
    // says, or that its reader refuses, stops with a message naming it, and nothing is added.
    // Either way, Cancel on "Сохранить сделанные изменения?" adds nothing, says so in an
    // information box and leaves baseChanged as it was (Cancelled).
    Outcome importFile(int chosenLevel = -1);
    // Export: settles the record being edited as Save does (Cancel stops: Cancelled), then the
    // dialog "Выгрузка базы вопросов" (a file in the installed program's folder is refused);
    // writes every stored row in level order as .xlsx, .csv, GIFT (.gift, .txt) or Moodle XML
    // (.xml, with the pictures of the explanation documents in the data folder) by the
    // extension chosen, replacing the file atomically. The sheet and the categories are
    // named after questionFileName without ".faq". baseChanged stays. An error names the file; "Таблица не активна" on a closed table.
    Outcome exportBase();
    // The rows for the printed base: settles the record being edited as Export does (nullopt on
    // Cancel) and gives every stored row in level order.
    std::optional<QVector<QuestionRow>> settledRows();
    // At editor start, before any open or new: offers, newest first, each working table in the
    // temporary folder that holds questions and that no running editor holds (left by an editor
    // that was killed or lost its power), asking RecoverText. "Восстановить" makes it the current
    // base: the table is opened where it lies and locked, questionFileName "noname.faq",
    // baseChanged true, save and import enabled; true then, and no further table is offered. "Нет"
    // leaves the table to the clean-up at close. Tables that cannot be read are passed over.
    // Does nothing (false) while a table is open.
    bool recoverLeftOver();
    // Attach an explanation: dialog "Пояснение к вопросу" preset to the current
    // A5; puts the current record into editing (appends one on an empty table) and sets A5 to the
    // chosen path. A path longer than 200 characters is refused with a message, nothing stored.
    Outcome attachExplanation();

signals:
    // The undo history starts afresh: a base was opened, made, recovered or closed, and the
    // steps of the table before are gone. `clean` tells whether the base as it stands has
    // nothing unsaved (false for a recovered base or an open that failed in a changed base).
    void historyStarts(bool clean);
    // The base was written to its file: what the history holds now is what the file holds.
    void saved();

public:
    // The dialog setups (exact titles and filters), also for the windows' tests.
    FileDialogSetup openDialog() const;
    FileDialogSetup saveDialog() const;
    FileDialogSetup importDialog() const;
    FileDialogSetup exportDialog() const;
    FileDialogSetup attachDialog() const;

private:
    void createTable();
    Outcome writeTo(const QString &path, RecordEdit edit);
    // Closes the table once the save question was answered: the record being edited is dropped
    // without the table's question (it was saved with the file on Yes).
    void leaveTable();
    // A fresh empty base "noname.faq" when no table is open (the start of an import).
    void ensureTable();
    // The loading part of Open: a fresh table filled from the file under the wait window.
    void load(const QString &path);
    void cleanUpTables();
    Outcome importBarText(const QString &fileName, const QByteArray &bytes);
    Outcome importBank(const QString &fileName, const QByteArray &bytes, BankFormat format,
                       int chosenLevel);

    EditorDisplay &m_display;
    ClassStore *m_store = nullptr;
    QString m_dataFolder;
    QString m_installedFolder;
    QString m_tempFolder;
    WorkTable m_table;
    // Locks of the tables this editor made: the current one last, and those replaced by open or
    // new, whose files stay until the window closes.
    std::vector<std::unique_ptr<QLockFile>> m_locks;
    bool m_baseChanged = false;
    QString m_questionFileName;
    QString m_savedFile;
    QString m_workTablePath;
    QString m_workLine;
};
