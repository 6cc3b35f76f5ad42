#include "worktable.h"

#include "atomicfile.h"
#include "cp1251.h"
#include "editordisplay.h"
#include "qnerror.h"

#include <QFile>
#include <QFileInfo>

#include <shapefil.h>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

struct FieldDef
{
    const char *name;
    DBFFieldType type;
    int width;
};

const FieldDef Fields[WorkTable::FieldCount] = {
    {"NN", FTInteger, 2},  {"QQ", FTString, 120}, {"A1", FTString, 30}, {"A2", FTString, 30},
    {"A3", FTString, 30},  {"A4", FTString, 30},  {"A5", FTString, 200},
};

// A record in the file: the deletion flag, then the fields side by side.
constexpr int RecordLength = 1 + 2 + 120 + 4 * 30 + 200;

// The table's texts are CP1251 bytes, the program's own text bytes, so every character a question
// file can hold is stored as it is. The header's language driver says so: 201 (0xC9) is dBase's
// mark for Windows Cyrillic.
const char *const TableCodePage = "LDID/201";
// Tables written by earlier versions of the editor hold CP866 (language driver 38, DOS Russian);
// they are read and written in that code page, as their header says.
const char *const OldTableCodePage = "LDID/38";

// The code page of a table's texts, as its header names it.
struct TextCodec
{
    QByteArray (*encode)(const QString &);
    QString (*decode)(const QByteArray &);
};

TextCodec CodecOf(DBFHandle handle)
{
    const char *page = DBFGetCodePage(handle);
    if (page && qstrcmp(page, OldTableCodePage) == 0)
        return {ToCp866, FromCp866};
    return {ToCp1251, FromCp1251};
}

QString &TextRef(QuestionRow &row, int field)
{
    switch (field) {
    case WorkTable::QQ: return row.QQ;
    case WorkTable::A1: return row.A1;
    case WorkTable::A2: return row.A2;
    case WorkTable::A3: return row.A3;
    case WorkTable::A4: return row.A4;
    default: return row.A5;
    }
}

QString WithoutTrailingBlanks(const QString &text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QString InactiveText()
{
    return QStringLiteral("Таблица не активна");
}

// The record bytes of a row: the level right-aligned in two positions, the texts in the table's
// code page cut and filled with blanks to their widths.
QByteArray RecordBytes(const QuestionRow &row, const TextCodec &codec)
{
    QByteArray bytes;
    bytes.reserve(RecordLength);
    bytes += ' ';
    bytes += QByteArray::number(row.level).rightJustified(2, ' ');
    for (int field = WorkTable::QQ; field < WorkTable::FieldCount; ++field) {
        const int width = Fields[field].width;
        bytes += codec.encode(WorkTable::FieldText(row, field).left(width)).leftJustified(width, ' ', true);
    }
    return bytes;
}

QuestionRow RowOf(const char *record, const TextCodec &codec)
{
    QuestionRow row;
    int offset = 1;
    const QByteArray level = QByteArray(record + offset, 2).trimmed();
    row.level = level.isEmpty() ? 0 : int(level.toDouble());
    offset += 2;
    for (int field = WorkTable::QQ; field < WorkTable::FieldCount; ++field) {
        const int width = Fields[field].width;
        TextRef(row, field) = WithoutTrailingBlanks(codec.decode(QByteArray(record + offset, width)));
        offset += width;
    }
    return row;
}

QByteArray NativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Set by the file hooks below when shapelib reports an error or a flush fails; the table is used
// from the window thread only.
bool g_fileTrouble = false;

// shapelib's file hooks with a flush that reaches the disk: after a post the record and the
// header survive a crash of the editor and a power cut. The default hooks' files are stdio files.
int FlushToDisk(SAFile file)
{
    FILE *stream = reinterpret_cast<FILE *>(file);
    if (std::fflush(stream) != 0) {
        g_fileTrouble = true;
        return -1;
    }
#ifdef Q_OS_WIN
    const int synced = _commit(_fileno(stream));
#else
    const int synced = fsync(fileno(stream));
#endif
    if (synced != 0)
        g_fileTrouble = true;
    return synced;
}

void NoteError(const char *)
{
    g_fileTrouble = true;
}

SAHooks *DurableHooks()
{
    static SAHooks hooks = [] {
        SAHooks h;
        SASetupDefaultHooks(&h);
        h.FFlush = FlushToDisk;
        h.Error = NoteError;
        return h;
    }();
    return &hooks;
}

} // namespace

struct WorkTable::Dbf
{
    DBFHandle handle = nullptr;
    TextCodec codec{ToCp1251, FromCp1251};
    ~Dbf()
    {
        if (handle)
            DBFClose(handle);
    }
};

namespace {

// "вопрос", "вопроса" or "вопросов", as Russian counts them.
QString QuestionsCounted(int n)
{
    const int tens = n % 100;
    const int ones = n % 10;
    const char *word = (tens >= 11 && tens <= 14) ? "вопросов"
        : ones == 1                               ? "вопрос"
        : (ones >= 2 && ones <= 4)                ? "вопроса"
                                                  : "вопросов";
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

bool OnlyExplanationDiffers(const QuestionRow &a, const QuestionRow &b)
{
    QuestionRow same = b;
    same.A5 = a.A5;
    return a.A5 != b.A5 && same == a;
}

} // namespace

QString StepCaption(const TableStep &step)
{
    const int shown = step.row + 1;
    switch (step.kind) {
    case TableStep::Kind::Edit:
        if (step.before.size() == 1 && step.after.size() == 1
            && OnlyExplanationDiffers(step.before.first().row, step.after.first().row))
            return QStringLiteral("Файл пояснений к записи %1").arg(shown);
        return QStringLiteral("Изменена запись %1").arg(shown);
    case TableStep::Kind::Add:
        return QStringLiteral("Добавлена запись %1").arg(shown);
    case TableStep::Kind::Delete:
        return QStringLiteral("Удалена запись %1").arg(shown);
    case TableStep::Kind::Import:
        return QStringLiteral("Импорт: ") + QuestionsCounted(int(step.records.size()));
    case TableStep::Kind::Levels:
        return QStringLiteral("Уровни по ответам класса: ")
            + QuestionsCounted(int(step.records.size()));
    }
    return QString();
}

int WorkTable::FieldWidth(int field)
{
    return field >= 0 && field < FieldCount ? Fields[field].width : 0;
}

const char *WorkTable::FieldName(int field)
{
    return field >= 0 && field < FieldCount ? Fields[field].name : "";
}

QString WorkTable::FieldText(const QuestionRow &row, int field)
{
    switch (field) {
    case WorkTable::QQ: return row.QQ;
    case WorkTable::A1: return row.A1;
    case WorkTable::A2: return row.A2;
    case WorkTable::A3: return row.A3;
    case WorkTable::A4: return row.A4;
    case WorkTable::A5: return row.A5;
    default: return QString();
    }
}

bool WorkTable::LevelFits(int level)
{
    return level >= -9 && level <= 99;
}

void WorkTable::RequireLevelFits(int level)
{
    if (!LevelFits(level))
        throw QnError(QStringLiteral("Уровень %1 не помещается в поле NN: допустимы числа от -9 до 99")
                          .arg(level));
}

bool WorkTable::WouldCut(const QuestionRow &row)
{
    for (int field = QQ; field < FieldCount; ++field) {
        if (WithoutTrailingBlanks(FieldText(row, field)).size() > Fields[field].width)
            return true;
    }
    return false;
}

WorkTable::WorkTable(EditorDisplay &display, QObject *parent)
    : QObject(parent), m_display(display)
{
}

WorkTable::~WorkTable() = default;

void WorkTable::create(const QString &path)
{
    close();
    if (QFileInfo::exists(path)
        && !m_display.askOkCancel(QStringLiteral("Таблица уже существует! Переписать?"))) {
        open(path);
        return;
    }
    DBFHandle handle = DBFCreateLL(NativePath(path).constData(), TableCodePage, DurableHooks());
    if (!handle)
        throw QnError(QStringLiteral("Cannot create file %1").arg(DisplayPath(path)));
    bool fieldsAdded = true;
    for (const FieldDef &def : Fields)
        fieldsAdded = fieldsAdded && DBFAddField(handle, def.name, def.type, def.width, 0) >= 0;
    DBFClose(handle);
    if (!fieldsAdded)
        throw QnError(QStringLiteral("Cannot create file %1").arg(DisplayPath(path)));
    open(path);
}

void WorkTable::open(const QString &path)
{
    close();
    auto dbf = std::make_unique<Dbf>();
    dbf->handle = DBFOpenLL(NativePath(path).constData(), "rb+", DurableHooks());
    if (!dbf->handle)
        throw QnError(QStringLiteral("Cannot open file %1").arg(DisplayPath(path)));
    dbf->codec = CodecOf(dbf->handle);
    bool layout = DBFGetFieldCount(dbf->handle) == FieldCount;
    for (int field = 0; layout && field < FieldCount; ++field) {
        char name[16] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(dbf->handle, field, name, &width, &decimals);
        layout = qstrcmp(name, Fields[field].name) == 0 && width == Fields[field].width;
    }
    if (!layout)
        throw QnError(QStringLiteral("Файл %1 не является таблицей вопросов")
                          .arg(DisplayPath(path)));
    m_dbf = std::move(dbf);
    m_path = path;
    try {
        loadRecords();
    } catch (...) {
        m_dbf.reset();
        m_path.clear();
        m_records.clear();
        m_deleted.clear();
        m_order.clear();
        throw;
    }
    setState(State::Browsing);
    resetTo(m_order.isEmpty() ? -1 : 0);
    m_eof = m_order.isEmpty();
}

void WorkTable::loadRecords()
{
    const int count = DBFGetRecordCount(m_dbf->handle);
    m_records.clear();
    m_deleted.clear();
    m_records.reserve(count);
    m_deleted.reserve(count);
    for (int record = 0; record < count; ++record) {
        const char *bytes = DBFReadTuple(m_dbf->handle, record);
        if (!bytes)
            throw QnError(QStringLiteral("Cannot open file %1").arg(DisplayPath(m_path)));
        m_records << RowOf(bytes, m_dbf->codec);
        m_deleted << (bytes[0] == '*');
    }
    rebuildOrder();
}

void WorkTable::close()
{
    if (m_state == State::Closed)
        return;
    if (m_modified && !isBlankAppend()
        && m_display.askYesNo(QStringLiteral("Record has been changed.\r\nDo you want to save it?")))
        post();
    m_dbf.reset();
    m_path.clear();
    m_records.clear();
    m_deleted.clear();
    m_order.clear();
    m_modified = false;
    m_buffer = QuestionRow();
    m_eof = true;
    setState(State::Closed);
    resetTo(-1);
}

int WorkTable::rowCount() const
{
    return storedRowCount() + (m_state == State::Appending ? 1 : 0);
}

bool WorkTable::eof() const
{
    requireActive();
    return m_eof || rowCount() == 0;
}

void WorkTable::requireActive() const
{
    if (m_state == State::Closed)
        throw QnError(InactiveText());
}

bool WorkTable::settle()
{
    if (m_state == State::Browsing)
        return true;
    if (m_modified && !isBlankAppend()) {
        switch (m_display.askYesNoCancel(QStringLiteral("Сохранить сделанные изменения?"))) {
        case YesNoCancel::Yes:
            post();
            return true;
        case YesNoCancel::No:
            break;
        case YesNoCancel::Cancel:
            return false;
        }
    }
    cancel();
    return true;
}

bool WorkTable::first()
{
    requireActive();
    if (!settle())
        return false;
    setCurrent(m_order.isEmpty() ? -1 : 0);
    m_eof = m_order.isEmpty();
    return true;
}

bool WorkTable::last()
{
    requireActive();
    if (!settle())
        return false;
    setCurrent(int(m_order.size()) - 1);
    m_eof = m_order.isEmpty();
    return true;
}

bool WorkTable::prior()
{
    requireActive();
    if (!settle())
        return false;
    if (!m_order.isEmpty())
        setCurrent(std::max(0, m_current - 1));
    m_eof = m_order.isEmpty();
    return true;
}

bool WorkTable::next()
{
    requireActive();
    if (!settle())
        return false;
    if (m_current + 1 < storedRowCount()) {
        setCurrent(m_current + 1);
        m_eof = false;
    } else {
        m_eof = true;
    }
    return true;
}

bool WorkTable::moveTo(int row)
{
    requireActive();
    if (row == m_current)
        return true;
    // Settling may move rows (a posted record takes its level's place), so the target is
    // remembered by its record.
    const int target = row >= 0 && row < storedRowCount() ? m_order.at(row) : -1;
    if (!settle())
        return false;
    if (target >= 0)
        setCurrent(int(m_order.indexOf(target)));
    m_eof = m_order.isEmpty();
    return true;
}

bool WorkTable::append()
{
    requireActive();
    if (!settle())
        return false;
    m_appendedFrom = m_current >= 0 ? m_order.at(m_current) : -1;
    m_buffer = QuestionRow();
    m_modified = false;
    setState(State::Appending);
    resetTo(storedRowCount());
    m_eof = false;
    return true;
}

void WorkTable::edit()
{
    requireActive();
    if (m_state != State::Browsing)
        return;
    if (m_order.isEmpty()) {
        append();
        return;
    }
    m_buffer = m_records.at(m_order.at(m_current));
    m_modified = false;
    setState(State::Editing);
}

void WorkTable::beginEditing()
{
    requireActive();
    if (m_state == State::Browsing)
        edit();
}

void WorkTable::setText(Field field, const QString &text)
{
    if (field == NN) {
        bool ok = false;
        const int level = text.trimmed().toInt(&ok);
        if (!ok && !text.trimmed().isEmpty())
            throw QnError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        setLevel(ok ? level : 0);
        return;
    }
    beginEditing();
    QString &slot = TextRef(m_buffer, field);
    if (slot == text)
        return;
    slot = text;
    m_modified = true;
    emit rowChanged(m_current);
    emit edited();
}

void WorkTable::setLevel(int level)
{
    requireActive();
    RequireLevelFits(level);
    beginEditing();
    if (m_buffer.level == level)
        return;
    m_buffer.level = level;
    m_modified = true;
    emit rowChanged(m_current);
    if (!isBlankAppend())
        emit edited();
}

bool WorkTable::isBlankAppend() const
{
    if (m_state != State::Appending)
        return false;
    for (int field = QQ; field < FieldCount; ++field)
        if (!FieldText(m_buffer, field).isEmpty())
            return false;
    return true;
}

// Writes the record and keeps in memory what the file now holds.
void WorkTable::writeRecord(int record, const QuestionRow &row)
{
    QByteArray bytes = RecordBytes(row, m_dbf->codec);
    if (!DBFWriteTuple(m_dbf->handle, record, bytes.data()))
        throw QnError(QStringLiteral("Unable to write to %1").arg(DisplayPath(m_path)));
    if (record == m_records.size()) {
        m_records << RowOf(bytes.constData(), m_dbf->codec);
        m_deleted << false;
    } else {
        m_records[record] = RowOf(bytes.constData(), m_dbf->codec);
    }
}

// Writes `count` records' bytes after the last record in one write through the table's own
// file (shapelib writes a record at a time, each with a seek that empties the stream's buffer:
// two system calls a record). The header's count grows in memory only: keepWhole() writes it
// after the records, so that a table cut short by a crash still counts only records it holds.
void WorkTable::writeRecordsAtEnd(const QByteArray &records, int count)
{
    if (count == 0)
        return;
    DBFHandle dbf = m_dbf->handle;
    // A record shapelib holds changed would be written over the new ones' place later; there is
    // none after a post or a delete (keepWhole writes it), but a change stays safe.
    if (dbf->bCurrentRecordModified)
        keepWhole();
    const SAOffset end =
        SAOffset(dbf->nHeaderLength) + SAOffset(dbf->nRecordLength) * SAOffset(dbf->nRecords);
    char endOfFile = 0x1A; // dBase's end of data, as shapelib ends the file
    bool written = dbf->nRecordLength == RecordLength
        && dbf->sHooks.FSeek(dbf->fp, end, SEEK_SET) == 0
        && dbf->sHooks.FWrite(const_cast<char *>(records.constData()), SAOffset(records.size()), 1,
                              dbf->fp) == 1;
    if (written && dbf->bWriteEndOfFileChar)
        written = dbf->sHooks.FWrite(&endOfFile, 1, 1, dbf->fp) == 1;
    if (!written)
        throw QnError(QStringLiteral("Unable to write to %1").arg(DisplayPath(m_path)));
    dbf->nRecords += count;
    dbf->bUpdated = 1;
    // The record shapelib keeps read is still the file's; its place is unchanged.
}

// Writes the pending record and the header's record count and flushes them to the disk, so that
// the file on disk is a whole table of everything posted.
void WorkTable::keepWhole()
{
    g_fileTrouble = false;
    DBFUpdateHeader(m_dbf->handle);
    if (g_fileTrouble)
        throw QnError(QStringLiteral("Unable to write to %1").arg(DisplayPath(m_path)));
}

void WorkTable::post()
{
    requireActive();
    if (m_state == State::Browsing)
        return;
    if (isBlankAppend()) {
        cancel();
        return;
    }
    TableStep step;
    int record;
    if (m_state == State::Appending) {
        record = int(m_records.size());
        writeRecord(record, m_buffer);
        step.kind = TableStep::Kind::Add;
        step.before << RecordState{m_records.at(record), true};
        step.currentBefore = m_appendedFrom;
    } else {
        record = m_order.at(m_current);
        step.before << stateOf(record);
        if (m_modified)
            writeRecord(record, m_buffer);
        m_order.removeAt(m_current);
        step.currentBefore = record;
    }
    placeRecord(record);
    m_modified = false;
    m_buffer = QuestionRow();
    setState(State::Browsing);
    resetTo(int(m_order.indexOf(record)));
    keepWhole();
    step.records << record;
    step.after << stateOf(record);
    step.currentAfter = record;
    step.row = m_current;
    // An edit that stored the same texts again changed nothing.
    if (step.kind == TableStep::Kind::Add || !(step.before.first().row == step.after.first().row))
        emit stepDone(step);
}

void WorkTable::discardEdit()
{
    m_buffer = QuestionRow();
    m_modified = false;
}

void WorkTable::cancel()
{
    requireActive();
    const State was = m_state;
    if (was == State::Browsing)
        return;
    discardEdit();
    setState(State::Browsing);
    if (was == State::Appending) {
        resetTo(int(m_order.size()) - 1);
    } else {
        emit rowChanged(m_current);
    }
}

void WorkTable::deleteCurrent()
{
    requireActive();
    if (m_state == State::Appending) {
        cancel();
        return;
    }
    if (m_order.isEmpty())
        return;
    discardEdit();
    const int record = m_order.at(m_current);
    if (!DBFMarkRecordDeleted(m_dbf->handle, record, 1))
        throw QnError(QStringLiteral("Unable to write to %1").arg(DisplayPath(m_path)));
    TableStep step;
    step.kind = TableStep::Kind::Delete;
    step.row = m_current;
    step.records << record;
    step.before << stateOf(record);
    step.currentBefore = record;
    m_deleted[record] = true;
    m_order.removeAt(m_current);
    setState(State::Browsing);
    const int row = std::min(m_current, int(m_order.size()) - 1);
    resetTo(row);
    step.after << stateOf(record);
    step.currentAfter = row >= 0 ? m_order.at(row) : -1;
    emit edited();
    keepWhole();
    emit stepDone(step);
}

void WorkTable::refresh()
{
    requireActive();
    if (m_state == State::Appending) {
        cancel();
        return;
    }
    discardEdit();
    setState(State::Browsing);
    if (m_current < 0)
        return;
    const int record = m_order.at(m_current);
    const char *bytes = DBFReadTuple(m_dbf->handle, record);
    if (!bytes)
        throw QnError(QStringLiteral("Cannot open file %1").arg(DisplayPath(m_path)));
    m_records[record] = RowOf(bytes, m_dbf->codec);
    emit rowChanged(m_current);
}

QuestionRow WorkTable::row(int row) const
{
    if (row == m_current && m_state != State::Browsing)
        return m_buffer;
    if (row < 0 || row >= storedRowCount())
        return QuestionRow();
    return m_records.at(m_order.at(row));
}

QuestionRow WorkTable::current() const
{
    return row(m_current);
}

bool WorkTable::appendRows(const QVector<QuestionRow> &rows, Appended appended)
{
    requireActive();
    if (!settle())
        return false;
    if (rows.isEmpty())
        return true;
    const int currentRecord = m_current >= 0 ? m_order.at(m_current) : -1;
    const int firstRecord = int(m_records.size());
    auto announce = [&] {
        rebuildOrder();
        if (currentRecord >= 0)
            resetTo(int(m_order.indexOf(currentRecord)));
        else
            resetTo(m_order.isEmpty() ? -1 : 0);
        m_eof = m_order.isEmpty();
        emit edited();
    };
    // One step for every row that went in, also when a bad row stopped the rest.
    auto recordStep = [&] {
        TableStep step;
        step.kind = TableStep::Kind::Import;
        for (int r = firstRecord; r < m_records.size(); ++r) {
            step.records << r;
            step.before << RecordState{m_records.at(r), true};
            step.after << stateOf(r);
        }
        step.currentBefore = currentRecord;
        step.currentAfter = m_current >= 0 ? m_order.at(m_current) : -1;
        step.row = step.records.isEmpty() ? -1 : int(m_order.indexOf(step.records.first()));
        if (!step.records.isEmpty())
            emit stepDone(step);
    };
    // The records' bytes are gathered and written in one write; what the file will hold is kept
    // in memory as they are made. A row that does not fit stops the rest: the rows before it
    // are written all the same.
    QByteArray records;
    records.reserve(qsizetype(rows.size()) * RecordLength);
    // Written, announced and kept whole also when a row stops the rest.
    auto finish = [&] {
        const int count = int(records.size() / RecordLength);
        writeRecordsAtEnd(records, count);
        m_records.reserve(m_records.size() + count);
        m_deleted.reserve(m_deleted.size() + count);
        for (int i = 0; i < count; ++i) {
            m_records << RowOf(records.constData() + qsizetype(i) * RecordLength, m_dbf->codec);
            m_deleted << false;
        }
        announce();
        keepWhole();
        if (appended == Appended::AsStep)
            recordStep();
    };
    try {
        for (const QuestionRow &row : rows) {
            RequireLevelFits(row.level);
            records += RecordBytes(row, m_dbf->codec);
        }
    } catch (const QnError &) {
        finish();
        throw;
    }
    finish();
    return true;
}

bool WorkTable::setLevels(const QVector<QPair<int, int>> &rowLevels)
{
    requireActive();
    if (!settle())
        return false;
    for (const auto &[row, level] : rowLevels) {
        if (row < 0 || row >= storedRowCount())
            throw QnError(QStringLiteral("Нет записи %1 в таблице").arg(row + 1));
        RequireLevelFits(level);
    }
    TableStep step;
    step.kind = TableStep::Kind::Levels;
    step.currentBefore = m_current >= 0 ? m_order.at(m_current) : -1;
    for (const auto &[row, level] : rowLevels) {
        const int record = m_order.at(row);
        if (m_records.at(record).level == level || step.records.contains(record))
            continue;
        step.records << record;
        step.before << stateOf(record);
    }
    if (step.records.isEmpty())
        return true;
    // Written only once every level is known to fit, so that a refusal leaves the table whole.
    for (int i = 0; i < step.records.size(); ++i) {
        const int record = step.records.at(i);
        QuestionRow row = m_records.at(record);
        for (const auto &[r, level] : rowLevels) {
            if (m_order.at(r) == record) {
                row.level = level;
                break;
            }
        }
        writeRecord(record, row);
        step.after << stateOf(record);
    }
    rebuildOrder();
    const int row = step.currentBefore >= 0 ? int(m_order.indexOf(step.currentBefore))
                                            : (m_order.isEmpty() ? -1 : 0);
    resetTo(row);
    m_eof = m_order.isEmpty();
    keepWhole();
    emit edited();
    step.currentAfter = m_current >= 0 ? m_order.at(m_current) : -1;
    step.row = int(m_order.indexOf(step.records.first()));
    emit stepDone(step);
    return true;
}

RecordState WorkTable::stateOf(int record) const
{
    return {m_records.at(record), m_deleted.at(record)};
}

void WorkTable::undoStep(const TableStep &step)
{
    applyStates(step, step.before, step.currentBefore);
}

void WorkTable::redoStep(const TableStep &step)
{
    applyStates(step, step.after, step.currentAfter);
}

void WorkTable::applyStates(const TableStep &step, const QVector<RecordState> &states,
                            int current)
{
    requireActive();
    if (m_state != State::Browsing) {
        discardEdit();
        setState(State::Browsing);
    }
    for (int i = 0; i < step.records.size(); ++i) {
        const int record = step.records.at(i);
        if (record < 0 || record >= m_records.size())
            continue; // not a record of this table: nothing of it to restore
        const RecordState &state = states.at(i);
        // Writing the record's bytes also clears its deletion mark in the file.
        writeRecord(record, state.row);
        if (state.deleted && !DBFMarkRecordDeleted(m_dbf->handle, record, 1))
            throw QnError(QStringLiteral("Unable to write to %1").arg(DisplayPath(m_path)));
        m_deleted[record] = state.deleted;
    }
    rebuildOrder();
    const int row = current >= 0 ? int(m_order.indexOf(current)) : -1;
    resetTo(row >= 0 ? row : (m_order.isEmpty() ? -1 : 0));
    m_eof = m_order.isEmpty();
    keepWhole();
}

QVector<QuestionRow> WorkTable::rows() const
{
    QVector<QuestionRow> out;
    out.reserve(m_order.size());
    for (int record : m_order)
        out << m_records.at(record);
    return out;
}

void WorkTable::rebuildOrder()
{
    m_order.clear();
    m_order.reserve(m_records.size());
    for (int record = 0; record < m_records.size(); ++record) {
        if (!m_deleted.at(record))
            m_order << record;
    }
    std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) {
        return m_records.at(a).level < m_records.at(b).level;
    });
}

// Puts a record into the level order: after the records of lower levels, and among its own level
// by record number, so that the order within a level is the order of adding.
void WorkTable::placeRecord(int record)
{
    const auto key = [this](int r) { return std::make_pair(m_records.at(r).level, r); };
    const auto at = std::lower_bound(m_order.begin(), m_order.end(), record,
                                     [&](int a, int b) { return key(a) < key(b); });
    m_order.insert(at, record);
}

void WorkTable::resetTo(int row)
{
    emit tableReset();
    m_current = row;
    emit currentRowChanged(row);
}

void WorkTable::setCurrent(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

void WorkTable::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}
