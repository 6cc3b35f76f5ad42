/*
 * Shows a lesson's grade sheet, read from the class store, as a read-only fixed-pitch text
 * document with a chart of counts under it. A second tab shows the question statistics with a
 * difficulty chart, and a server store adds a third tab of the lesson's games. Every sheet passes
 * through showSheet, which stores it in m_sheet, fills both tabs and sets m_statistics. Printing,
 * preview and export then work from m_sheet and m_statistics. After the first lesson code, the
 * store's change callback feeds resultsChanged, which restarts nothing while the 100 ms m_settle
 * timer is active. That timer re-reads the sheet, the games and the opening panel once per burst.
 * Each prompt, question, message, print dialog, save dialog and date goes through its hook when
 * one is set, and through the real dialog or clock otherwise.
 */
#include "gradesheetpage.h"

#include "atomicfile.h"
#include "cp1251.h"
#include "datafolder.h"
#include "difficultychart.h"
#include "lessonopeningpanel.h"
#include "pageparts.h"
#include "toolbars.h"
#include "messageboxes.h"
#include "qnerror.h"
#include "sheetchart.h"
#include "spokenlabel.h"

#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QScrollBar>
#include <QLabel>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextTable>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// A table to read, not to edit: whole rows selected, one line of text a row, so that a small
// window still shows several of them.
void SetUpReadOnlyTable(QTableView *view)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    // Six pixels above the font height give each row a little room without wrapping.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

std::optional<QColor> SheetColourValue(SheetColour colour)
{
    // SheetColour::Base yields no colour. FillSheetDocument then sets no foreground, and the line
    // keeps the document's default colour.
    switch (colour) {
    case SheetColour::Base: return std::nullopt;
    case SheetColour::Black: return QColor(0, 0, 0);
    case SheetColour::Red: return QColor(255, 0, 0);
    case SheetColour::Blue: return QColor(0, 0, 255);
    case SheetColour::Green: return QColor(0, 128, 0);
    }
    return std::nullopt;
}

QString DocName()
{
    // The same name goes to the printer for printing and preview, and into the preview's title.
    return QStringLiteral("Ведомость");
}

// A file name made of the lesson code: characters that file systems refuse become "_".
QString ExportFileName(const QString &pattern, const QString &code)
{
    // The lesson code is trimmed before it replaces %1. With the pattern "Ведомость %1.csv" and
    // the code "A/B ", the name becomes "Ведомость A_B.csv".
    QString name = pattern.arg(code.trimmed());
    for (QChar &c : name) {
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    return name;
}

// A heading on a new page at the document's end; the cursor stays after it.
void InsertPageHeading(QTextCursor &cursor, const QString &text)
{
    // Moving to End first places the heading after everything already in the document. The page
    // break policy then starts it on a fresh page.
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat block;
    block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    block.setAlignment(Qt::AlignHCenter);
    block.setBottomMargin(12);
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setFontPointSize(13);
    heading.setForeground(QColor(0, 0, 0));
    cursor.insertBlock(block, heading);
    cursor.insertText(text, heading);
}

// The picture added to the document under `name`, in a centred block of its own, 620 points wide.
void InsertPicture(QTextCursor &cursor, const QUrl &name, const QSize &picture)
{
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignHCenter);
    block.setBottomMargin(12);
    cursor.insertBlock(block);
    QTextImageFormat image;
    image.setName(name.toString());
    image.setWidth(620);
    // The height keeps the picture's proportions at 620 points wide. The 1860 by 1080 chart of
    // printTo comes out 620 by about 360.
    image.setHeight(620.0 * picture.height() / picture.width());
    cursor.insertImage(image);
}

// The question statistics after the sheet: on a new page, a heading, the counts line, the table
// and the difficulty chart.
void AppendStatistics(QTextDocument *document, const LessonStatistics &statistics,
                      const QImage &chart)
{
    QTextCursor cursor(document);
    InsertPageHeading(cursor, QStringLiteral("Вопросы занятия %1").arg(statistics.code));
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    left.setBottomMargin(8);
    QTextCharFormat small;
    small.setFontPointSize(8);
    small.setForeground(QColor(0, 0, 0));
    cursor.insertBlock(left, small);
    // Line separators keep the summary's lines in this single left-aligned block instead of
    // splitting it into new paragraphs with default formatting.
    cursor.insertText(StatisticsSummary(statistics).replace(QLatin1Char('\n'), QChar::LineSeparator),
                      small);

    const QStringList captions = StatisticsCaptions();
    QTextTableFormat table;
    table.setBorder(0.5);
    table.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    table.setCellPadding(2);
    table.setCellSpacing(0);
    table.setHeaderRowCount(1);
    table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // The question and the flags take the room; the figures share the rest.
    QVector<QTextLength> widths;
    for (int c = 0; c < captions.size(); ++c) {
        const auto column = StatColumn(c);
        // The widths are percentages of the full table width. The question takes 32, the flags 16,
        // and each figure column 5.2, so ten figure columns bring the total to 100.
        const double percent = column == StatColumn::Question ? 32
            : column == StatColumn::Flags                      ? 16
                                                               : 5.2;
        widths << QTextLength(QTextLength::PercentageLength, percent);
    }
    table.setColumnWidthConstraints(widths);
    // One row is added for the captions, which setHeaderRowCount(1) repeats at the top of each
    // printed page.
    const int rows = int(statistics.stats.items.size()) + 1;
    QTextTable *grid = cursor.insertTable(rows, int(captions.size()), table);
    QTextCharFormat bold = small;
    bold.setFontWeight(QFont::Bold);
    for (int c = 0; c < captions.size(); ++c)
        grid->cellAt(0, c).firstCursorPosition().insertText(captions.at(c), bold);
    for (int r = 1; r < rows; ++r) {
        const QVariantList cells = StatisticsCells(statistics.stats.items.at(r - 1));
        for (int c = 0; c < cells.size(); ++c)
            grid->cellAt(r, c).firstCursorPosition().insertText(StatisticsCellText(cells.at(c)), small);
    }
    cursor.movePosition(QTextCursor::End);
    const QUrl name(QStringLiteral("kvizor://difficulty"));
    document->addResource(QTextDocument::ImageResource, name, chart);
    InsertPicture(cursor, name, chart.size());
}

// The games' rows as the live table paints them: a game to look at on a light orange ground.
class MarkedRows : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
            // Any mark other than NoLiveMark colours the whole row. The text is set to black as
            // well, so it stays readable on the light ground.
            if (QIdentityProxyModel::data(index, LiveGamesModel::MarksRole).toUInt() != NoLiveMark)
                return role == Qt::BackgroundRole ? QColor(255, 214, 153) : QColor(0, 0, 0);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

QString ExportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Export dialogs open in the user's Documents folder. The home folder is used when no
    // Documents folder exists.
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

QFont SheetFont()
{
    const QString courier = QStringLiteral("Courier New");
    // A fixed-pitch font is used so the text columns of the sheet's lines stay aligned. Liberation
    // Mono is the fallback when Courier New is absent.
    QFont font(QFontDatabase::hasFamily(courier) ? courier : QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // The size is in pixels. printTo converts it to points for paper.
    font.setPixelSize(15);
    return font;
}

void FillSheetDocument(QTextDocument *document, const QVector<SheetLine> &lines)
{
    // Clearing leaves one empty block, which the first line reuses through setBlockFormat so the
    // document does not start with a blank line. An empty list of lines leaves just that block.
    document->clear();
    document->setDefaultFont(SheetFont());
    QTextCursor cursor(document);
    bool first = true;
    for (const SheetLine &line : lines) {
        QTextBlockFormat block;
        block.setAlignment(line.format.align == SheetAlign::Centre ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft);
        QTextCharFormat chars;
        chars.setFontFamilies({document->defaultFont().family()});
        chars.setFontFixedPitch(true);
        chars.setFontWeight(line.format.bold ? QFont::Bold : QFont::Normal);
        // A size of zero or less keeps the document's default size.
        if (line.format.pointSize > 0)
            chars.setFontPointSize(line.format.pointSize);
        if (const auto colour = SheetColourValue(line.format.colour))
            chars.setForeground(*colour);
        if (first) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(chars);
            first = false;
        } else {
            cursor.insertBlock(block, chars);
        }
        cursor.insertText(line.text, chars);
    }
}

GradeSheetPage::GradeSheetPage(ClassStore &store, const QString &folder, QWidget *parent)
    : QWidget(parent), m_store(store), m_folder(folder)
{
    setObjectName(QStringLiteral("gradeSheetPage"));
    m_bar = MakeToolBar(this, QStringLiteral("sheetToolBar"));
    m_build = AddToolButton(m_bar, QStringLiteral("buildSheetButton"),
                            QStringLiteral("Сформировать ведомость оценок"),
                            QStringLiteral(":/pictures/editor/sheet.png"));
    m_print = AddToolButton(m_bar, QStringLiteral("printSheetButton"),
                            QStringLiteral("Напечатать ведомость"),
                            QStringLiteral(":/pictures/editor/print.png"));
    m_preview = AddToolButton(m_bar, QStringLiteral("previewButton"),
                              QStringLiteral("Предварительный просмотр ведомости"),
                              QStringLiteral(":/pictures/editor/preview.png"));
    m_export = AddToolButton(m_bar, QStringLiteral("csvButton"),
                             QStringLiteral("Сохранить ведомость как таблицу (CSV)"),
                             QStringLiteral(":/pictures/editor/csv.png"));
    m_clear = AddToolButton(m_bar, QStringLiteral("clearResultsButton"),
                            QStringLiteral("Очистить файл результатов"),
                            QStringLiteral(":/pictures/editor/clear.png"));
    // Levels fitted to the lesson's answers, for the base opened in the editor: the window
    // runs it, since the base is the window's.
    QToolButton *levels = AddToolButton(m_bar, QStringLiteral("proposeLevelsButton"),
                                        QStringLiteral("Предложить уровни"),
                                        QStringLiteral(":/pictures/editor/levels.png"));
    connect(levels, &QToolButton::clicked, this, [this] {
        // A built sheet supplies the code. Otherwise the teacher is asked, and cancelling the
        // prompt gives an empty code, so no request is sent.
        const QString code = m_sheet ? m_sheet->code : promptCode();
        if (!code.isEmpty())
            emit proposeLevelsRequested(code);
    });
    // Results cleared on a school's server are kept there and can be brought back; the folder's
    // copy goes to the trash, and the clear says where, so the folder has no such button.
    m_bringBack = AddToolButton(m_bar, QStringLiteral("bringBackResultsButton"),
                                QStringLiteral("Вернуть очищенные результаты занятия"),
                                QStringLiteral(":/pictures/editor/undo.png"));
    // The button is made for every store but is visible only for a server, matching the comment
    // above.
    m_bringBack->setVisible(m_store.isServer());
    connect(m_bringBack, &QToolButton::clicked, this, &GradeSheetPage::bringBackResults);
    m_exportStats = AddToolButton(m_bar, QStringLiteral("statsExportButton"),
                                  QStringLiteral("Сохранить статистику вопросов (Excel или CSV)"),
                                  QStringLiteral(":/pictures/editor/export.png"));
    m_help = AddToolButton(m_bar, QStringLiteral("sheetHelpButton"),
                           QStringLiteral("Подсказка"),
                           QStringLiteral(":/pictures/editor/hint.png"));
    // Both exports stay disabled until a sheet and its statistics are shown. showSheet and
    // showStatistics enable them.
    m_export->setEnabled(false);
    m_exportStats->setEnabled(false);
    connect(m_build, &QToolButton::clicked, this, &GradeSheetPage::buildSheet);
    connect(m_print, &QToolButton::clicked, this, &GradeSheetPage::printSheet);
    connect(m_preview, &QToolButton::clicked, this, &GradeSheetPage::previewSheet);
    connect(m_export, &QToolButton::clicked, this, &GradeSheetPage::exportCsv);
    connect(m_clear, &QToolButton::clicked, this, &GradeSheetPage::clearResults);
    connect(m_exportStats, &QToolButton::clicked, this, &GradeSheetPage::exportStatistics);
    connect(m_help, &QToolButton::clicked, this, &GradeSheetPage::helpRequested);

    m_view = new QTextEdit(this);
    m_view->setObjectName(QStringLiteral("sheetView"));
    m_view->setReadOnly(true);
    m_view->setAcceptRichText(true);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setFont(SheetFont());
    // The document keeps its own default font, and printTo reads that font from a clone of it.
    m_view->document()->setDefaultFont(SheetFont());

    m_chart = new SheetChart(this);
    // The chart stays hidden until showSheet gives it counts.
    m_chart->hide();

    m_split = new QSplitter(Qt::Vertical, this);
    m_split->setObjectName(QStringLiteral("sheetSplitter"));
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(m_view);
    m_split->addWidget(m_chart);
    // The sheet gets two thirds of the height and the chart one third.
    m_split->setStretchFactor(0, 2);
    m_split->setStretchFactor(1, 1);

    // The questions' statistics: the counts line, the table, and the chart under it.
    auto *stats = new QWidget(this);
    stats->setObjectName(QStringLiteral("statsPage"));
    m_statsSummary = new QLabel(QStringLiteral("Сформируйте ведомость: здесь появятся вопросы "
                                               "занятия с долями верных ответов."), stats);
    m_statsSummary->setObjectName(QStringLiteral("statsSummary"));
    MakeSpokenLabel(m_statsSummary, QStringLiteral("Итоги журнала ответов"));
    m_statsSummary->setWordWrap(true);
    m_statsSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statsSummary->setContentsMargins(4, 2, 4, 2);
    m_statsModel = new ItemStatsModel(this);
    m_statsSort = new QSortFilterProxyModel(this);
    m_statsSort->setSourceModel(m_statsModel);
    m_statsSort->setSortRole(ItemStatsModel::SortRole);
    m_statsView = new QTableView(stats);
    m_statsView->setObjectName(QStringLiteral("statsTable"));
    m_statsView->setAccessibleName(QStringLiteral("Статистика вопросов занятия"));
    m_statsView->setModel(m_statsSort);
    m_statsView->setSortingEnabled(true);
    m_statsView->sortByColumn(-1, Qt::AscendingOrder); // the model's order: by level, as in the base
    SetUpReadOnlyTable(m_statsView);
    // The question column takes whatever width the other columns leave.
    m_statsView->horizontalHeader()->setSectionResizeMode(int(StatColumn::Question),
                                                          QHeaderView::Stretch);
    m_difficulty = new DifficultyChart(stats);
    auto *statsSplit = new QSplitter(Qt::Vertical, stats);
    statsSplit->setObjectName(QStringLiteral("statsSplitter"));
    statsSplit->setChildrenCollapsible(false);
    statsSplit->addWidget(m_statsView);
    statsSplit->addWidget(m_difficulty);
    statsSplit->setStretchFactor(0, 3);
    statsSplit->setStretchFactor(1, 1);
    auto *statsLayout = new QVBoxLayout(stats);
    statsLayout->setContentsMargins(0, 0, 0, 0);
    statsLayout->setSpacing(0);
    statsLayout->addWidget(m_statsSummary);
    statsLayout->addWidget(statsSplit, 1);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("sheetTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Ведомость и вопросы занятия"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(m_split, QStringLiteral("Ведомость"));
    m_tabs->addTab(stats, QStringLiteral("Вопросы занятия"));
    // Without a server m_liveModel stays null, and refreshLive returns at once.
    if (m_store.isServer())
        m_tabs->addTab(makeLivePage(), QStringLiteral("Игры занятия"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    // Without this panel m_opening stays null, so every use of it is guarded.
    if (m_store.keepsLessonOpenings()) {
        // The lesson followed, else the one typed at the prompt.
        m_opening = new LessonOpeningPanel(
            m_store,
            [this]() -> std::optional<QString> {
                if (!m_watched.isEmpty())
                    return m_watched;
                const QString code = promptCode();
                return code.isEmpty() ? std::nullopt : std::optional<QString>(code);
            },
            LessonOpeningPanel::StatePlace::Beside, this);
        // The panel's errors and questions go through the page's own hooks, so a test can answer
        // both in one place.
        m_opening->errorHook = [this](const QString &text) { ShowPageError(errorHook, text, this); };
        m_opening->askYesNoHook = [this](const QString &text) { return ask(text); };
        connect(m_opening, &LessonOpeningPanel::lessonChanged, this, [this](const QString &code) {
            // The lesson opened in the panel becomes the one followed. The settle timer is also
            // started for it.
            watch(code);
            resultsChanged(code);
        });
        layout->addWidget(m_opening);
    }
    layout->addWidget(m_tabs, 1);

    m_settle.setSingleShot(true);
    m_settle.setInterval(100);
    // A single refresh serves the sheet, the live games and the panel after a burst of changes.
    connect(&m_settle, &QTimer::timeout, this, [this] {
        refreshSheet();
        refreshLive();
        if (m_opening)
            m_opening->refresh();
    });
}

QWidget *GradeSheetPage::makeLivePage()
{
    auto *live = new QWidget(this);
    live->setObjectName(QStringLiteral("livePage"));
    // The counts are read from the label's own text, so a screen reader hears each change.
    m_liveCounts = new QLabel(QStringLiteral("Сформируйте ведомость или откройте занятие: здесь "
                                             "появятся его игры."), live);
    m_liveCounts->setObjectName(QStringLiteral("liveCounts"));
    m_liveCounts->setWordWrap(true);
    m_liveCounts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_liveCounts->setContentsMargins(4, 2, 4, 2);
    m_liveModel = new LiveGamesModel(this);
    auto *marked = new MarkedRows(this);
    marked->setSourceModel(m_liveModel);
    m_liveView = new QTableView(live);
    m_liveView->setObjectName(QStringLiteral("liveTable"));
    m_liveView->setAccessibleName(QStringLiteral("Игры занятия"));
    m_liveView->setModel(marked);
    SetUpReadOnlyTable(m_liveView);
    m_liveView->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(live);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_liveCounts);
    layout->addWidget(m_liveView, 1);
    return live;
}

void GradeSheetPage::watch(const QString &code)
{
    // An empty code, such as a cancelled prompt, or the lesson already followed changes nothing.
    if (code.isEmpty() || code == m_watched)
        return;
    // Watched from the first lesson on, so that a server is not asked before the teacher needs
    // it. The store may outlive the page: a call after the page is gone does nothing.
    // A store that cannot watch leaves the teacher to build the sheet again by hand.
    if (m_watched.isEmpty()) {
        try {
            // The callback is registered only once. Later calls to watch just change m_watched,
            // and resultsChanged filters lessons against it. The QPointer turns a callback that
            // arrives after the page is destroyed into nothing.
            m_store.watchResults([page = QPointer<GradeSheetPage>(this)](const QString &lesson) {
                if (page)
                    page->resultsChanged(lesson);
            });
        } catch (const QnError &) {
        }
    }
    m_watched = code;
    if (m_opening)
        m_opening->showLesson(code);
    refreshLive();
}

void GradeSheetPage::resultsChanged(const QString &lesson)
{
    // A change passes if it names no lesson, or names the lesson followed, or the lesson on the
    // sheet. Any other lesson is ignored.
    if (!lesson.isEmpty() && lesson != m_watched && !(m_sheet && m_sheet->code == lesson))
        return;
    // A burst of changes (a class answering at once) is read once, at most every moment.
    if (!m_settle.isActive())
        m_settle.start();
}

void GradeSheetPage::refreshLive()
{
    if (!m_liveModel || m_watched.isEmpty())
        return;
    QString counts;
    try {
        // If the read fails, the table keeps the games it had, and the counts line states the
        // error instead.
        m_liveModel->setGames(m_store.lessonGames(m_watched));
        counts = LiveCountsText(CountLiveGames(m_liveModel->games()));
    } catch (const QnError &e) {
        counts = QStringLiteral("Игры не прочитаны: %1").arg(e.message());
    }
    const QString text = QStringLiteral("Занятие %1. %2").arg(m_watched, counts);
    SetSpokenText(m_liveCounts, text);
    m_liveView->resizeColumnsToContents();
}

void GradeSheetPage::refreshSheet()
{
    // The lesson followed first: its first result brings its sheet. A sheet that cannot be read
    // now (cleared, a server away) stays as it was shown; the teacher builds it by hand then.
    QStringList codes;
    // The followed lesson is tried first, then the sheet's lesson if it is different. With "A"
    // followed and "B" shown, "A" replaces the sheet once it has records. Until then "B" is
    // re-read.
    if (!m_watched.isEmpty())
        codes << m_watched;
    if (m_sheet && m_sheet->code != m_watched)
        codes << m_sheet->code;
    const QDate today = todayHook ? todayHook() : QDate::currentDate();
    for (const QString &code : codes) {
        try {
            const GradeSheet sheet = ReadGradeSheet(code, today, m_store);
            // A lesson with no records yet is skipped, so a new lesson being followed does not
            // blank the sheet on screen.
            if (sheet.records.isEmpty())
                continue;
            // FillSheetDocument clears the document, which would jump the view to the top. The
            // scroll position is saved first and restored after.
            const int scrolled = m_view->verticalScrollBar()->value();
            showSheet(sheet);
            m_view->verticalScrollBar()->setValue(scrolled);
            return;
        } catch (const QnError &) {
        }
    }
}

QString GradeSheetPage::promptCode()
{
    const QString caption = QStringLiteral("Тест-игра");
    const QString label = QStringLiteral("Введите код занятия:");
    std::optional<QString> answer;
    // Only an accepted dialog, or a hook that returns a value, gives a code. Cancelling gives an
    // empty string, which callers take as no lesson.
    if (promptHook) {
        answer = promptHook(caption, label);
    } else {
        QInputDialog dialog(this);
        dialog.setObjectName(QStringLiteral("prompt"));
        dialog.setWindowTitle(caption);
        dialog.setLabelText(label);
        dialog.setTextValue(QString());
        dialog.setOkButtonText(QStringLiteral("OK"));
        dialog.setCancelButtonText(QStringLiteral("Отмена"));
        if (dialog.exec() == QDialog::Accepted)
            answer = dialog.textValue();
    }
    // Blanks typed around the code (or pasted with it) are no part of it.
    return answer ? UpperCp1251(answer->trimmed()) : QString();
}

bool GradeSheetPage::ask(const QString &text)
{
    // The yes/no hook takes over when set. Otherwise a message box asks.
    return askYesNoHook ? askYesNoHook(text) : AskYesNo(text, this);
}

void GradeSheetPage::inform(const QString &text)
{
    // The info hook takes over when set. Otherwise a message box shows the text.
    if (informHook)
        informHook(text);
    else
        InfoBox(text, this);
}

void GradeSheetPage::buildSheet()
{
    const QString code = promptCode();
    // The lesson is followed before it is read, so its next results can bring the sheet even if
    // this read fails.
    watch(code);
    try {
        showSheet(ReadGradeSheet(code, todayHook ? todayHook() : QDate::currentDate(), m_store));
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
    }
}

void GradeSheetPage::showSheet(const GradeSheet &sheet)
{
    FillSheetDocument(m_view->document(), SheetLines(sheet));
    // m_sheet is set before the statistics are read, so a statistics failure still leaves a sheet
    // for printing and CSV export.
    m_sheet = sheet;
    m_chart->setCounts(CountSheet(sheet));
    m_chart->show();
    m_export->setEnabled(true);
    showStatistics(sheet);
}

void GradeSheetPage::showStatistics(const GradeSheet &sheet)
{
    // The sheet stands without the statistics: a log that cannot be read is said on their tab.
    try {
        m_statistics = ReadLessonStatistics(sheet.code, sheet.records, m_store);
    } catch (const QnError &e) {
        // Resetting m_statistics keeps a previous lesson's questions out of printTo and
        // exportStatistics.
        m_statistics.reset();
        m_statsModel->setStatistics(LessonStatistics());
        m_difficulty->setItems({});
        SetSpokenText(m_statsSummary, e.message());
        m_exportStats->setEnabled(false);
        return;
    }
    m_statsModel->setStatistics(*m_statistics);
    // Columns are fitted to the new figures, and the question column is then set to stretch again.
    m_statsView->resizeColumnsToContents();
    m_statsView->horizontalHeader()->setSectionResizeMode(int(StatColumn::Question),
                                                          QHeaderView::Stretch);
    SetSpokenText(m_statsSummary, StatisticsSummary(*m_statistics));
    m_difficulty->setItems(m_statistics->stats.items);
    m_exportStats->setEnabled(true);
}

void GradeSheetPage::exportStatistics()
{
    if (!m_statistics)
        return;
    FileDialogSetup setup;
    setup.title = QStringLiteral("Сохранить статистику вопросов");
    setup.filter = QStringLiteral("Книга Excel (*.xlsx);;Таблица CSV (*.csv)");
    setup.defaultSuffix = QStringLiteral("xlsx");
    setup.folder = ExportFolder();
    setup.fileName = ExportFileName(QStringLiteral("Вопросы %1.xlsx"), m_statistics->code);
    const std::optional<QString> path = askSaveFile(setup, QStringLiteral("statsDialog"));
    if (!path)
        return;
    try {
        // The folder check runs before anything is written. Its error, like that of ReplaceFile,
        // goes to the page's error.
        RefuseInstalledFolderTarget(*path, InstalledProgramFolder(), m_folder);
        // Only a name ending in ".csv" in any case gets CSV. Every other name is written as an
        // Excel book.
        const bool csv = path->endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
        ReplaceFile(*path, csv ? StatisticsCsv(*m_statistics) : StatisticsXlsx(*m_statistics));
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
    }
}

void GradeSheetPage::printTo(QPrinter *printer) const
{
    // The printout works on a clone, so the added chart pages and the changed font never show in
    // the view.
    const std::unique_ptr<QTextDocument> document(m_view->document()->clone());
    // The base size is given in screen pixels, which a printer takes as its own much smaller
    // dots; on paper it is the size those pixels have on a 96 dpi screen.
    QFont base = document->defaultFont();
    if (base.pixelSize() > 0) {
        // The sheet's 15 pixel font becomes 15 × 72 / 96 = 11.25 points.
        base.setPointSizeF(base.pixelSize() * 72.0 / 96.0);
        document->setDefaultFont(base);
    }
    if (m_sheet) {
        // The chart on a page of its own after the sheet, under a heading naming the lesson.
        const QSize picture(1860, 1080);
        const QUrl name(QStringLiteral("kvizor://chart"));
        document->addResource(QTextDocument::ImageResource, name, m_chart->toImage(picture));
        QTextCursor cursor(document.get());
        InsertPageHeading(cursor, QStringLiteral("Результаты занятия %1").arg(m_sheet->code));
        InsertPicture(cursor, name, picture);
        // A lesson whose seats recorded no answers has no questions to print.
        if (m_statistics && !m_statistics->stats.items.isEmpty())
            AppendStatistics(document.get(), *m_statistics, m_difficulty->toImage(picture));
    }
    document->print(printer);
}

void GradeSheetPage::printSheet()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(DocName());
    bool accepted = false;
    // A dialog hook, when set, decides whether to print without showing the real dialog.
    if (printDialogHook) {
        accepted = printDialogHook(printer);
    } else {
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("printDialog"));
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;
    try {
        // Printing to a file writes it as a save does.
        RefuseInstalledFolderTarget(printer.outputFileName(), InstalledProgramFolder(), m_folder);
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
        return;
    }
    printTo(&printer);
}

void GradeSheetPage::previewSheet()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(DocName());
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QStringLiteral("Предварительный просмотр: ") + DocName());
    // The preview asks for pages whenever it needs them, so each repaint prints the clone again
    // through printTo.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *target) { printTo(target); });
    preview.resize(800, 700);
    preview.exec();
}

std::optional<QString> GradeSheetPage::askSaveFile(const FileDialogSetup &setup,
                                                   const QString &dialogName)
{
    std::optional<QString> path;
    if (saveFileHook) {
        path = saveFileHook(setup);
    } else {
        // The dialog starts in setup.folder, proposing setup.fileName with setup.defaultSuffix.
        QFileDialog dialog(this, setup.title, setup.folder, setup.filter);
        dialog.setObjectName(dialogName);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(setup.defaultSuffix);
        dialog.selectFile(setup.fileName);
        // A name typed without an extension takes the one of the kind chosen in the dialog.
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
            // The suffix is taken from the filter's first "*.ext". For example, "Таблица CSV
            // (*.csv)" gives "csv".
            const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
            const QRegularExpressionMatch m = pattern.match(filter);
            if (m.hasMatch())
                dialog.setDefaultSuffix(m.captured(1));
        });
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    }
    // An empty path from the hook counts as a cancel, just like a dialog that was closed.
    if (!path || path->isEmpty())
        return std::nullopt;
    return path;
}

void GradeSheetPage::exportCsv()
{
    // The button is disabled until a sheet exists, and this check guards direct calls as well.
    if (!m_sheet)
        return;
    FileDialogSetup setup;
    setup.title = QStringLiteral("Сохранить ведомость как таблицу");
    setup.filter = QStringLiteral("Таблица CSV (*.csv)");
    setup.defaultSuffix = QStringLiteral("csv");
    setup.folder = ExportFolder();
    setup.fileName = ExportFileName(QStringLiteral("Ведомость %1.csv"), m_sheet->code);
    const std::optional<QString> path = askSaveFile(setup, QStringLiteral("csvDialog"));
    if (!path)
        return;
    try {
        RefuseInstalledFolderTarget(*path, InstalledProgramFolder(), m_folder);
        ReplaceFile(*path, SheetCsv(*m_sheet));
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
    }
}

void GradeSheetPage::clearResults()
{
    const QString code = promptCode();
    try {
        // The lesson is checked for results before the question is asked. A lesson without results
        // never reaches the confirmation.
        CheckLessonHasResults(code, m_store);
        if (!ask(QStringLiteral("Очистить файл результатов?")))
            return;
        const RegisterCopy copy = ClearLessonResults(code, m_store);
        // The trash is where a copy is looked for; one kept anywhere else is named. A server
        // keeps what it cleared itself, to be brought back by the button.
        if (m_store.isServer())
            inform(QStringLiteral("Результаты занятия %1 очищены. Они сохранены %2; вернуть их "
                                  "можно кнопкой «Вернуть очищенные результаты занятия».")
                       .arg(code, copy.path));
        else if (!copy.inTrash && !copy.path.isEmpty())
            inform(QStringLiteral("Корзина недоступна. Копия файла результатов до очистки "
                                  "сохранена в файле\r%1").arg(QDir::toNativeSeparators(copy.path)));
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
    }
}

void GradeSheetPage::bringBackResults()
{
    const QString code = promptCode();
    if (code.isEmpty())
        return;
    try {
        // The lesson is followed before the restore, so the restored results also bring the sheet
        // up to date.
        watch(code);
        const int count = m_store.bringBack(code);
        // Nothing to bring back leaves the shown sheet untouched and only tells the teacher.
        if (count == 0) {
            inform(QStringLiteral("У занятия %1 нет очищенных результатов, которые можно вернуть.")
                       .arg(code));
            return;
        }
        showSheet(ReadGradeSheet(code, todayHook ? todayHook() : QDate::currentDate(), m_store));
        inform(QStringLiteral("Возвращено результатов занятия %1: %2.").arg(code).arg(count));
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
    }
}
