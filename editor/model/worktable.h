#pragma once
// The working table of the question base: a dBase III file (shapelib's DBF API) in the temporary
// folder with the fields NN N 2 0, QQ C 120, A1..A4 C 30, A5 C 200. Texts are CP1251 in the
// program and in the file (language driver 0xC9, Windows Cyrillic), so every character of a
// question file is stored as it is; a table whose header says CP866 (language driver 38, written
// by earlier versions) is read and written in CP866. Writing cuts a text at its field's width,
// reading drops the trailing blanks and keeps the leading ones and every other character.
//
// Rows are counted in level order: ascending NN, and within one level in the order the records
// were added. Deleted records are neither counted nor visited. While a record is appended it is
// the row after the last one (rowCount() counts it) until it is posted into its level's place.
//
// The file stays open while the table is open. Every post, delete and appendRows writes its
// records and the header's record count and flushes them to the disk, so the file is a whole
// table of everything posted even when the editor is killed; a failure there throws
// QnError("Unable to write to %s"). Every operation that needs an open table throws
// QnError("Таблица не активна") on a closed one. All prompts go through the EditorDisplay.

#include "questionfile.h"

#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <memory>

class EditorDisplay;

// A record of the table as one step of the undo history sees it: its texts and whether it is
// deleted. A record added by a step is deleted before it.
struct RecordState
{
    QuestionRow row;
    bool deleted = false;
};

// One posted change of the working table, as it can be taken back and done again: the records it
// touched by their record numbers, each as it was before and after, and the current record
// before and after (-1 when none). Records are never removed from the file, only marked deleted,
// so a record number stays valid for as long as the table is open.
struct TableStep
{
    enum class Kind { Edit, Add, Delete, Import, Levels };
    Kind kind = Kind::Edit;
    int row = -1; // the row (in level order, from 0) the step showed the teacher: for its caption
    QVector<int> records;
    QVector<RecordState> before;
    QVector<RecordState> after;
    int currentBefore = -1;
    int currentAfter = -1;
};

// The caption of a step in the undo history: "Изменена запись 12", "Добавлена запись 3",
// "Удалена запись 5", "Файл пояснений к записи 4" (an edit of the explanation file alone),
// "Импорт: 40 вопросов", "Уровни по ответам класса: 12 вопросов".
QString StepCaption(const TableStep &step);

class WorkTable : public QObject
{
    Q_OBJECT
public:
    enum class State { Closed, Browsing, Editing, Appending };
    Q_ENUM(State)
    // Field numbers are the dBase field order and the grid's column order.
    enum Field { NN = 0, QQ, A1, A2, A3, A4, A5 };
    static constexpr int FieldCount = 7;

    // The width of a field in characters: 2, 120, 30, 30, 30, 30, 200.
    static int FieldWidth(int field);
    // The dBase name of a field ("NN", "QQ", ...).
    static const char *FieldName(int field);
    // The text of a character field of `row` (QQ..A5); empty for NN.
    static QString FieldText(const QuestionRow &row, int field);
    // True when the level fits the two positions of NN (-9..99).
    static bool LevelFits(int level);
    // Throws the table's refusal of a level that does not fit.
    static void RequireLevelFits(int level);
    // True when storing the row would cut one of its texts.
    static bool WouldCut(const QuestionRow &row);

    // `display` must outlive the table.
    explicit WorkTable(EditorDisplay &display, QObject *parent = nullptr);
    // Closes the file without any prompt; unposted changes are dropped.
    ~WorkTable() override;

    State state() const { return m_state; }
    bool isActive() const { return m_state != State::Closed; }
    QString path() const { return m_path; } // empty when closed

    // Creates an empty table file at `path` and opens it. An existing file first asks
    // "Таблица уже существует! Переписать?" (OK/Cancel): OK replaces it with an empty table,
    // Cancel opens the existing file with whatever records it holds. Closes the current table
    // first (see close()). Throws QnError when the file cannot be created or opened.
    void create(const QString &path);
    // Opens an existing table file (closing the current one first), positioned on the first row.
    // Throws QnError when it cannot be opened or is not a table of this layout.
    void open(const QString &path);
    // Closes the table; with unposted changes it first asks
    // "Record has been changed.\r\nDo you want to save it?" (Yes posts, No discards). Closing a
    // closed table does nothing.
    void close();

    // Visible rows (plus the record being appended), and the current row (-1 when there is none).
    int rowCount() const;
    int currentRow() const { return m_current; }
    // True once the walk has passed the last row; true at once on an empty table.
    bool eof() const;

    // Moving settles the record being edited: with changes it asks "Сохранить сделанные
    // изменения?" (Yes posts, No discards, Cancel stays and the move returns false); without
    // changes the edit ends silently and an appended record without text is dropped (see
    // isBlankAppend()).
    bool first();
    bool prior();
    bool next();   // past the last row sets eof() and stays on the last row
    bool last();
    bool moveTo(int row);

    // Appends a blank record after the last row and puts it into editing (the current record is
    // settled first; false when that is cancelled).
    bool append();
    // Puts the current record into editing; on a table without rows it appends instead.
    void edit();
    // Sets a field of the current record, putting it into editing first. Texts are kept as given
    // until post, which cuts them. Setting NN to a level that does not fit two positions throws
    // QnError and changes nothing. A value equal to the present one changes nothing.
    void setText(Field field, const QString &text);
    void setLevel(int level);
    // Stores the record being edited or appended and puts it in its level's place (the current
    // row follows it). Does nothing while browsing; an appended record without text is dropped
    // instead, as cancel() drops it.
    void post();
    // Discards the changes of the record being edited; an appended record disappears.
    void cancel();
    // Marks the current record deleted (no prompt here: the navigator asks "Удалить запись?").
    // While appending, this drops the new record. Does nothing on a table without rows.
    void deleteCurrent();
    // Re-reads the current record from the file, discarding unposted changes.
    void refresh();

    // True while the record being edited or appended has changes not yet posted.
    bool isModified() const { return m_modified; }
    // True while an appended record has no text in any field: nobody typed into it (a level
    // marked in the level selector is no question). Such a record is no change of the base:
    // setting its level does not emit edited(), and moving, closing, post and appendRows drop it
    // without a question.
    bool isBlankAppend() const;
    // A row as shown: the edit buffer for the current row while editing, else as stored.
    QuestionRow row(int row) const;
    // The current row as shown (an empty row when there is none).
    QuestionRow current() const;

    // How appended rows are taken back: as one step (an import), or not at all (the rows of a
    // base just opened, which are the base as it came).
    enum class Appended { AsStep, AsBase };
    // Stores many records at once after the current rows (used by open and import), written in
    // one write at the file's end; the current record is settled first (returns false when that
    // is cancelled). Throws QnError at the first row whose level does not fit; the rows before it
    // stay stored.
    bool appendRows(const QVector<QuestionRow> &rows, Appended appended = Appended::AsStep);
    // Gives stored rows new levels (row in level order -> level) as one step: the records are
    // written, put in their levels' places, and one stepDone of the kind Levels names them all;
    // rows already at their level are left out, and nothing at all changes no step. The current
    // record is settled first (false when that is cancelled, and nothing is changed). A level
    // that does not fit, or a row that is not a stored row, throws QnError before anything is
    // written.
    bool setLevels(const QVector<QPair<int, int>> &rowLevels);
    // Every stored row in level order (the edit buffer is not included).
    QVector<QuestionRow> rows() const;

    // Takes a step back (undo) or does it again (redo): writes each record of the step as it was
    // before (after) it, puts the rows in their level order and makes the step's current record
    // before (after) it the current one. The record being edited must have been settled first;
    // a change not yet posted is dropped here. Throws QnError("Таблица не активна") on a closed
    // table and QnError("Unable to write to %s") when the file refuses; emits no stepDone.
    void undoStep(const TableStep &step);
    void redoStep(const TableStep &step);

signals:
    // Rows came, went or moved: a view reads everything again.
    void tableReset();
    // The shown values of one row changed.
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged(WorkTable::State state);
    // The base was changed: a field set, a record added or deleted.
    void edited();
    // A change was stored: a record posted with changes (edited or added), deleted, or rows
    // appended by appendRows as a step (one step for all of them, also when a bad row stopped it).
    void stepDone(const TableStep &step);

private:
    struct Dbf;
    void requireActive() const;
    bool settle();
    void setCurrent(int row);
    void resetTo(int row); // tableReset, then the current row announced
    void setState(State state);
    void beginEditing();
    int storedRowCount() const { return int(m_order.size()); }
    void writeRecord(int record, const QuestionRow &row);
    void writeRecordsAtEnd(const QByteArray &records, int count);
    void keepWhole();
    void placeRecord(int record);
    void rebuildOrder();
    void loadRecords();
    void discardEdit();
    void applyStates(const TableStep &step, const QVector<RecordState> &states, int current);
    RecordState stateOf(int record) const;

    EditorDisplay &m_display;
    std::unique_ptr<Dbf> m_dbf;
    QString m_path;
    State m_state = State::Closed;
    QVector<QuestionRow> m_records; // by record number, as stored
    QVector<bool> m_deleted;        // by record number
    QVector<int> m_order;           // record numbers of the visible rows, in level order
    int m_current = -1;
    bool m_eof = true;
    QuestionRow m_buffer;           // the record being edited or appended
    bool m_modified = false;
    int m_appendedFrom = -1;        // the record that was current when the append began
};
