#include "questionbase.h"

#include "atomicfile.h"
#include "bankdetect.h"
#include "bankimport.h"
#include "cp1251.h"
#include "fieldsplit.h"
#include "filetools.h"
#include "lessons.h"
#include "qnerror.h"
#include "tablefolder.h"
#include "worktablemodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>
#include <QTime>

#include <optional>

namespace {

const QString NewBaseName = QStringLiteral("noname.faq");

// The wait window for the length of a scope, so that it closes on errors too.
class WaitWindowShown
{
public:
    WaitWindowShown(EditorDisplay &display, const QString &caption) : m_display(display)
    {
        m_display.showWait(caption);
    }
    ~WaitWindowShown() { close(); }
    void close()
    {
        if (m_open)
            m_display.closeWait();
        m_open = false;
    }

private:
    EditorDisplay &m_display;
    bool m_open = true;
};

// A lock beside a working table, held by the editor that works on the table. A lock left by an
// editor that is no longer running counts as free.
std::unique_ptr<QLockFile> TryLockTable(const QString &tablePath)
{
    auto lock = std::make_unique<QLockFile>(tablePath + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // a live editor holds its table for hours
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

QString CutReport(const QList<int> &lines)
{
    constexpr int Listed = 30;
    QStringList numbers;
    for (int i = 0; i < lines.size() && i < Listed; ++i)
        numbers << QString::number(lines.at(i));
    if (lines.size() > Listed)
        numbers << QStringLiteral("...");
    return QStringLiteral("При импорте обрезаны тексты, длиннее своих полей (вопрос - 120 знаков, "
                          "ответ - 30, файл пояснений - 200).\rСтрок с обрезанными текстами: %1.\r"
                          "Номера строк: %2.")
        .arg(lines.size())
        .arg(numbers.join(QStringLiteral(", ")));
}

QString CancelledImportText(const QString &fileName)
{
    return QStringLiteral("Импорт отменён: из файла %1 не добавлено ни одной строки.")
        .arg(DisplayPath(fileName));
}

} // namespace

QuestionRow ParseImportLine(const QString &line)
{
    const int bar = line.indexOf(QLatin1Char('|'));
    const QString levelText = bar >= 0 ? line.left(bar) : QString();
    int digits = 0;
    while (digits < levelText.size() && levelText.at(digits) == QLatin1Char(' '))
        ++digits;
    QuestionRow row;
    if (!ParseDecimal(levelText.mid(digits), row.level))
        throw QnError(QStringLiteral("'%1' is not a valid integer value").arg(levelText));
    WorkTable::RequireLevelFits(row.level);
    QString workLine = line.mid(bar + 1);
    row.QQ = SplitOffField(workLine);
    row.A1 = SplitOffField(workLine);
    row.A2 = SplitOffField(workLine);
    row.A3 = SplitOffField(workLine);
    row.A4 = SplitOffField(workLine);
    row.A5 = workLine;
    return row;
}

QStringList ImportFileLines(const QByteArray &bytes)
{
    static const QByteArray Bom("\xEF\xBB\xBF");
    const bool bom = bytes.startsWith(Bom);
    const QByteArray body = bom ? bytes.mid(Bom.size()) : bytes;
    const QByteArray text = body.left(body.indexOf('\0') >= 0 ? body.indexOf('\0') : body.size());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(text);
    // Plain ASCII reads the same either way; CP1251 letters are almost never valid UTF-8.
    if (bom || !utf8.hasError())
        return SplitFileLines(ToCp1251(decoded));
    return SplitFileLines(bytes);
}

QString RecoverText(int questions, const QDateTime &when)
{
    return QStringLiteral("Найдена база вопросов, которая не была сохранена: работа редактора "
                          "прервалась.\rВопросов в ней: %1, последнее изменение: %2.\r"
                          "Восстановить её?")
        .arg(questions)
        .arg(when.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
}

QuestionBase::QuestionBase(EditorDisplay &display, const QString &dataFolder,
                           const QString &tempFolder, const QString &installedFolder,
                           QObject *parent)
    : QObject(parent),
      m_display(display),
      m_dataFolder(dataFolder),
      m_installedFolder(installedFolder),
      m_tempFolder(tempFolder),
      m_table(display)
{
    connect(&m_table, &WorkTable::edited, this, [this] { m_baseChanged = true; });
}

QuestionBase::~QuestionBase() = default;

FileDialogSetup QuestionBase::openDialog() const
{
    return {QStringLiteral("Kvizor"), QStringLiteral("Вопросник (*.faq)"), QStringLiteral("faq"),
            m_dataFolder, QString()};
}

FileDialogSetup QuestionBase::saveDialog() const
{
    // A base opened from the installed program (its demo) is offered under its name in the data
    // folder, where it can be saved.
    const QString offered = InInstalledFolder(m_questionFileName, m_installedFolder)
        ? QFileInfo(m_questionFileName).fileName()
        : m_questionFileName;
    return {QStringLiteral("Kvizor"), QStringLiteral("Вопросы (*.faq)"), QStringLiteral("faq"),
            m_dataFolder, offered};
}

FileDialogSetup QuestionBase::importDialog() const
{
    return {QStringLiteral("Импорт вопросов!"),
            QStringLiteral("Вопросы (*.txt *.csv *.xlsx *.ods *.gift *.xml);;Вопросы в тексте (*.txt);;"
                           "Таблицы (*.xlsx *.ods *.csv);;Moodle GIFT (*.gift *.txt);;"
                           "Moodle XML (*.xml);;Все файлы (*.*)"),
            QStringLiteral("txt"), m_dataFolder, QString()};
}

FileDialogSetup QuestionBase::exportDialog() const
{
    return {QStringLiteral("Выгрузка базы вопросов"),
            QStringLiteral("Таблица Excel (*.xlsx);;Таблица CSV (*.csv);;Moodle GIFT (*.gift *.txt);;"
                           "Moodle XML (*.xml)"),
            QStringLiteral("xlsx"), m_dataFolder,
            BankBaseName(m_questionFileName) + QStringLiteral(".xlsx")};
}

FileDialogSetup QuestionBase::attachDialog() const
{
    return {QStringLiteral("Пояснение к вопросу"),
            QStringLiteral("HTML файлы (*.html);;HTM файлы (*.htm);;Текстовые файлы (*.txt);;"
                           "Рисунки gif (*.gif);;Рисунки jpg ( *.jpg)"),
            QString(), m_dataFolder, m_table.isActive() ? m_table.current().A5 : QString()};
}

// A fresh table named from the second of the day; a name whose lock a running editor holds (this
// one included) is passed over for the next second's. The table replaced here keeps its lock and
// its file until the window closes. A folder that is not private is refused before the current
// table is touched.
void QuestionBase::createTable()
{
    MakePrivateFolder(m_tempFolder);
    leaveTable();
    const QTime now = QTime::currentTime();
    constexpr int SecondsPerDay = 24 * 3600;
    for (int step = 0; step < SecondsPerDay; ++step) {
        const QString path = m_tempFolder + TempFileName(QStringLiteral("Qz"), QStringLiteral("dbf"),
                                                         now.addSecs(step));
        if (std::unique_ptr<QLockFile> lock = TryLockTable(path)) {
            m_locks.push_back(std::move(lock));
            m_workTablePath = path;
            m_table.create(path);
            emit historyStarts(true);
            return;
        }
    }
    throw QnError(QStringLiteral("Cannot create file %1")
                      .arg(DisplayPath(m_tempFolder + QStringLiteral("Qz*.dbf"))));
}

Outcome QuestionBase::open()
{
    // The save question first, as for every command that leaves the base; the base itself is
    // left only once a file was chosen, so that a cancelled dialog changes nothing.
    if (m_baseChanged && offerSave() == Outcome::Cancelled)
        return Outcome::Cancelled;
    const std::optional<QString> chosen = m_display.chooseOpenFile(openDialog());
    if (!chosen)
        return Outcome::Cancelled;
    load(*chosen);
    return Outcome::Done;
}

Outcome QuestionBase::openFile(const QString &path)
{
    if (m_baseChanged && offerSave() == Outcome::Cancelled)
        return Outcome::Cancelled;
    load(path);
    return Outcome::Done;
}

void QuestionBase::leaveTable()
{
    // The teacher has answered the save question for the base: the record being edited went
    // with the save, or goes with the base unsaved, without a question of its own.
    if (m_table.isActive())
        m_table.cancel();
    m_table.close();
}

void QuestionBase::load(const QString &path)
{
    WaitWindowShown wait(m_display, QStringLiteral("Ждите, идет загрузка базы вопросов"));
    createTable();
    m_questionFileName = path;
    // Until the file is read whole the table is not that file: a save must ask for a name.
    m_savedFile.clear();
    QVector<QuestionRow> rows;
    try {
        ReadQuestionFile(path, rows);
    } catch (const QnError &) {
        // The rows before a bad section line stay in the table; the base's mark stays as it was.
        const bool changed = m_baseChanged;
        m_table.appendRows(rows, WorkTable::Appended::AsBase);
        m_baseChanged = changed;
        emit historyStarts(!changed);
        throw;
    }
    m_table.appendRows(rows, WorkTable::Appended::AsBase);
    wait.close();
    m_savedFile = path;
    m_baseChanged = false;
    // The rows read are the base as it came, not a step to take back.
    emit historyStarts(true);
    m_display.setBaseCommandsEnabled(true);
}

Outcome QuestionBase::newBase()
{
    if (m_baseChanged && offerSave() == Outcome::Cancelled)
        return Outcome::Cancelled;
    createTable();
    m_display.setBaseCommandsEnabled(true);
    m_questionFileName = NewBaseName;
    m_savedFile.clear();
    m_baseChanged = false;
    return Outcome::Done;
}

void QuestionBase::ensureTable()
{
    if (m_table.isActive())
        return;
    createTable();
    m_display.setBaseCommandsEnabled(true);
    m_questionFileName = NewBaseName;
    m_savedFile.clear();
}

Outcome QuestionBase::save(RecordEdit edit)
{
    if (m_savedFile.isEmpty() || InInstalledFolder(m_savedFile, m_installedFolder))
        return saveAs(edit);
    return writeTo(m_savedFile, edit);
}

Outcome QuestionBase::saveAs(RecordEdit edit)
{
    const std::optional<QString> chosen = m_display.chooseSaveFile(saveDialog());
    if (!chosen)
        return Outcome::Cancelled;
    RefuseInstalledFolderTarget(*chosen, m_installedFolder, m_dataFolder);
    return writeTo(*chosen, edit);
}

Outcome QuestionBase::writeTo(const QString &path, RecordEdit edit)
{
    if (edit == RecordEdit::Save && m_table.isActive())
        m_table.post();
    // Settles the record being edited where it is (appending no rows does just that); Cancel
    // there stops before anything is written, so no file ever lacks a record of the base.
    if (!m_table.appendRows({}))
        return Outcome::Cancelled;
    WaitWindowShown wait(m_display, QStringLiteral("Ждите, идет выгрузка базы вопросов"));
    WriteQuestionFile(path, m_table.rows());
    m_baseChanged = false;
    m_savedFile = path;
    m_questionFileName = path;
    emit saved();
    // The server's copy follows the local file, never the other way round.
    const QString notSent = m_store ? SendSavedBase(*m_store, path, m_dataFolder) : QString();
    wait.close();
    if (!notSent.isEmpty())
        m_display.errorBox(notSent);
    return Outcome::Done;
}

Outcome QuestionBase::offerSave()
{
    if (!m_display.askYesNo(QStringLiteral("Файл был изменен!\rСохранить файл вопросов?")))
        return Outcome::Done;
    // Yes is the answer for the record being edited too.
    return save(RecordEdit::Save);
}

bool QuestionBase::close()
{
    if (m_baseChanged && offerSave() == Outcome::Cancelled)
        return false;
    leaveTable();
    emit historyStarts(true);
    m_locks.clear();
    cleanUpTables();
    return true;
}

// Moves to the trash every working table in the folder of working tables that no running editor
// holds (this editor's own tables are free by now); stops at the first one that cannot be moved.
// A folder that is not private holds no table of this editor and is left alone.
void QuestionBase::cleanUpTables()
{
    if (!PrivateFolderProblem(m_tempFolder).isEmpty())
        return;
    const QDir folder(m_tempFolder);
    const QStringList names =
        folder.entryList({QStringLiteral("Qz*.dbf")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        const std::unique_ptr<QLockFile> lock = TryLockTable(path);
        if (!lock)
            continue;
        if (!RecycleFile(path))
            break;
    }
}

bool QuestionBase::recoverLeftOver()
{
    // A folder others may write into may hold a table that no editor of this user left there.
    if (m_table.isActive() || !PrivateFolderProblem(m_tempFolder).isEmpty())
        return false;
    const QFileInfoList found = QDir(m_tempFolder).entryInfoList(
        {QStringLiteral("Qz*.dbf")}, QDir::Files, QDir::Time);
    for (const QFileInfo &info : found) {
        const QString path = info.filePath();
        std::unique_ptr<QLockFile> lock = TryLockTable(path);
        if (!lock)
            continue; // a running editor's table
        int questions = 0;
        try {
            WorkTable peek(m_display);
            peek.open(path);
            questions = peek.rowCount();
        } catch (const QnError &) {
            continue;
        }
        if (questions == 0 || !m_display.askRecover(RecoverText(questions, info.lastModified())))
            continue;
        m_table.open(path);
        m_locks.push_back(std::move(lock));
        m_workTablePath = path;
        m_questionFileName = NewBaseName;
        m_savedFile.clear();
        m_baseChanged = true;
        emit historyStarts(false);
        m_display.setBaseCommandsEnabled(true);
        return true;
    }
    return false;
}

Outcome QuestionBase::importFile(int chosenLevel)
{
    const std::optional<QString> chosen = m_display.chooseOpenFile(importDialog());
    if (!chosen)
        return Outcome::Cancelled;
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly))
        throw QnError(QStringLiteral("Cannot open file %1").arg(DisplayPath(*chosen)));
    // No file of questions comes near the limit: a larger one is refused before it is read, and
    // a device that never ends is read no further than the limit.
    const auto tooLarge = [&] {
        return QnError(QStringLiteral("Файл %1 больше %2 МБ: такой файл не импортируется. "
                                      "Ничего не добавлено.")
                           .arg(DisplayPath(*chosen),
                                QString::number(BankMaxUnpackedBytes / (1024 * 1024))));
    };
    if (file.size() > BankMaxUnpackedBytes)
        throw tooLarge();
    const QByteArray bytes = file.read(BankMaxUnpackedBytes + 1);
    file.close();
    if (bytes.size() > BankMaxUnpackedBytes)
        throw tooLarge();
    const BankFormat format = DetectBankFormat(*chosen, bytes);
    if (format == BankFormat::BarText)
        return importBarText(*chosen, bytes);
    if (format == BankFormat::Unknown)
        throw QnError(UnknownBankText(*chosen, bytes));
    return importBank(*chosen, bytes, format, chosenLevel);
}

// The editor's own "level|question|..." lines.
Outcome QuestionBase::importBarText(const QString &fileName, const QByteArray &bytes)
{
    const QStringList lines = ImportFileLines(bytes);

    const bool changedBefore = m_baseChanged;
    QVector<QuestionRow> rows;
    QList<int> cutLines;
    std::optional<QnError> stop;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        m_baseChanged = true;
        m_workLine = line.mid(line.indexOf(QLatin1Char('|')) + 1);
        try {
            rows << ParseImportLine(line);
        } catch (const QnError &error) {
            stop = QnError(QStringLiteral("Строка %1: %2").arg(i + 1).arg(error.message()));
            break;
        }
        if (WorkTable::WouldCut(rows.last()))
            cutLines << i + 1;
    }
    // Cancel on "Сохранить сделанные изменения?" keeps the record being edited as it is; then no
    // line goes in, and the teacher is told so rather than left to think the file was added.
    if (!rows.isEmpty())
        ensureTable();
    if (!rows.isEmpty() && !m_table.appendRows(rows)) {
        m_baseChanged = changedBefore;
        m_display.infoBox(CancelledImportText(fileName));
        return Outcome::Cancelled;
    }
    if (!cutLines.isEmpty())
        m_display.infoBox(CutReport(cutLines));
    if (stop)
        throw *stop;
    return Outcome::Done;
}

// A bank of another program: read whole, then appended in one go; the summary lists every item
// that was skipped, changed or cut.
Outcome QuestionBase::importBank(const QString &fileName, const QByteArray &bytes,
                                 BankFormat format, int chosenLevel)
{
    WaitWindowShown wait(m_display, QStringLiteral("Ждите, идет импорт вопросов"));
    BankRead read;
    try {
        read = ReadBank(format, bytes);
    } catch (const QnError &error) {
        throw QnError(QStringLiteral("Файл %1: %2").arg(DisplayPath(fileName), error.message()));
    }
    BankImportPlan plan = PlanBankImport(read, format, chosenLevel);
    // A question that shows pictures brings its explanation page, written beside the bases.
    BankPageWriter pages(m_dataFolder, fileName);
    for (int i = 0; i < plan.rows.size(); ++i) {
        if (plan.pages.at(i).isEmpty())
            continue;
        try {
            plan.rows[i].A5 = pages.write(plan.pages.at(i));
        } catch (const QnError &error) {
            pages.removeAll();
            throw QnError(QStringLiteral("Файл %1: %2\rНичего не добавлено.")
                              .arg(DisplayPath(fileName), error.message()));
        }
    }
    if (!plan.rows.isEmpty()) {
        ensureTable();
        const bool changedBefore = m_baseChanged;
        if (!m_table.appendRows(plan.rows)) {
            pages.removeAll();
            m_baseChanged = changedBefore;
            wait.close();
            m_display.infoBox(CancelledImportText(fileName));
            return Outcome::Cancelled;
        }
        m_baseChanged = true;
    }
    wait.close();
    // Questions added need nothing more of the teacher: the summary stays in sight without a
    // box to close. An import that added nothing is said in a box.
    const QString summary = BankImportSummary(plan, fileName);
    const QString details = plan.details.join(QLatin1Char('\n'));
    if (plan.rows.isEmpty())
        m_display.showReport(QStringLiteral("Импорт вопросов"), summary, details);
    else
        m_display.showNotice(QStringLiteral("Импорт вопросов"), summary, details);
    return Outcome::Done;
}

Outcome QuestionBase::exportBase()
{
    if (!m_table.isActive())
        throw QnError(QStringLiteral("Таблица не активна"));
    // The record being edited is settled as a save settles it (appending no rows does just
    // that); Cancel stops before the dialog.
    if (!m_table.appendRows({}))
        return Outcome::Cancelled;
    const std::optional<QString> chosen = m_display.chooseSaveFile(exportDialog());
    if (!chosen)
        return Outcome::Cancelled;
    RefuseInstalledFolderTarget(*chosen, m_installedFolder, m_dataFolder);
    const BankFormat format = BankExportFormat(*chosen);
    WaitWindowShown wait(m_display, QStringLiteral("Ждите, идет выгрузка базы вопросов"));
    QByteArray bytes;
    try {
        bytes = BankExportBytes(format, m_table.rows(), BankBaseName(m_questionFileName),
                                m_dataFolder);
    } catch (const QnError &error) {
        throw QnError(QStringLiteral("Файл %1: %2").arg(DisplayPath(*chosen), error.message()));
    }
    ReplaceFile(*chosen, bytes);
    return Outcome::Done;
}

std::optional<QVector<QuestionRow>> QuestionBase::settledRows()
{
    if (!m_table.isActive())
        throw QnError(QStringLiteral("Таблица не активна"));
    if (!m_table.appendRows({}))
        return std::nullopt;
    return m_table.rows();
}

Outcome QuestionBase::attachExplanation()
{
    const std::optional<QString> chosen = m_display.chooseOpenFile(attachDialog());
    if (!chosen)
        return Outcome::Cancelled;
    const QString problem = FieldTextProblem(WorkTable::A5, *chosen);
    if (!problem.isEmpty())
        throw QnError(problem);
    m_table.edit();
    m_table.setText(WorkTable::A5, *chosen);
    return Outcome::Done;
}
