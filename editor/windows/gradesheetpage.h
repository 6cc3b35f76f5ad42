#pragma once
// The grade sheet page "Оценки": builds the sheet of a lesson from the results register and the
// lesson registry, shows it in a read-only rich-text view with a chart of the results under it,
// prints it (with a preview), exports it as CSV, and clears a lesson's results (and on a school's
// server, which keeps what it cleared, brings them back). Beside the sheet, on a tab of its own,
// the statistics of the lesson's questions: a sortable table, the line that counts what could not
// be used, and the chart of the questions' difficulty by level; they are printed after the sheet
// and exported as .xlsx or CSV.
// The page watches the store (ClassStore::watchResults) and builds the lesson's sheet again when
// its results change. With a school's server, the lesson is opened and closed for play from the
// page, and a third tab shows its games as they are played.

#include "editordisplay.h"
#include "gradesheet.h"
#include "itemstatstable.h"
#include "liveclass.h"
#include "programfolder.h"

#include <QDate>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class DifficultyChart;
class LessonOpeningPanel;
class QLabel;
class QPrinter;
class QSortFilterProxyModel;
class QSplitter;
class QTabWidget;
class QTableView;
class QTextDocument;
class QTextEdit;
class QToolButton;
class SheetChart;

// The sheet's base font: "Courier New" 15 pixels, or the metric-compatible "Liberation Mono"
// where Courier New is not installed, so that the columns line up either way.
QFont SheetFont();
// The sheet's lines as rich text in `document` (emptied first).
void FillSheetDocument(QTextDocument *document, const QVector<SheetLine> &lines);

class GradeSheetPage : public QWidget
{
    Q_OBJECT
public:
    // The help topic of the page "Оценки" in "vorbal.hlp".
    static constexpr int HelpContext = 70;

    // `store` keeps the results and the lessons' titles (it must outlive the page); `folder`
    // (with a trailing separator) is the data folder, where the sheet's files are refused when
    // it lies in an installed program.
    explicit GradeSheetPage(ClassStore &store, const QString &folder = DataFolder(),
                            QWidget *parent = nullptr);

    // Prompts for the code and builds the sheet.
    void buildSheet();
    // The print dialog, then one job "Ведомость".
    void printSheet();
    void previewSheet();
    // Saves the sheet as a CSV table.
    void exportCsv();
    // Clears a lesson's results.
    void clearResults();
    // Brings back a lesson's last cleared results (a server keeps them) and shows its sheet.
    void bringBackResults();
    // Saves the question statistics as .xlsx or CSV, by the extension chosen.
    void exportStatistics();

    // Prints the view's content, and the chart on a page of its own when a sheet is built.
    void printTo(QPrinter *printer) const;

    QTextEdit *view() const { return m_view; }
    SheetChart *chart() const { return m_chart; }
    QTabWidget *tabs() const { return m_tabs; }
    QTableView *statsView() const { return m_statsView; }
    ItemStatsModel *statsModel() const { return m_statsModel; }
    QLabel *statsSummary() const { return m_statsSummary; }
    DifficultyChart *difficultyChart() const { return m_difficulty; }
    // The statistics shown, if a sheet was built and its answers could be read.
    const std::optional<LessonStatistics> &statistics() const { return m_statistics; }
    // The sheet in the view, if one was built.
    const std::optional<GradeSheet> &sheet() const { return m_sheet; }
    // The page's help button; the main window connects it to the page help.
    QToolButton *helpButton() const { return m_help; }
    // The counts line above the lesson's games as they are played; null without a server.
    QLabel *liveCounts() const { return m_liveCounts; }
    LiveGamesModel *liveModel() const { return m_liveModel; }
    // The lesson the page follows: the one last built, brought back, opened or closed.
    const QString &watchedLesson() const { return m_watched; }
    // The store said the lesson's results or games changed (empty: any lesson may have): the sheet
    // and the games are read again once the store has been quiet for a moment.
    void resultsChanged(const QString &lesson);

    // Test hooks: when set, they replace the dialogs and today's date.
    std::function<std::optional<QString>(const QString &caption, const QString &label)> promptHook;
    std::function<void(const QString &text)> errorHook;
    std::function<bool(const QString &text)> askYesNoHook;
    std::function<void(const QString &text)> informHook; // the information box
    std::function<bool(QPrinter &printer)> printDialogHook; // true: print on the set-up printer
    std::function<std::optional<QString>(const FileDialogSetup &setup)> saveFileHook;
    std::function<QDate()> todayHook;

signals:
    void helpRequested();
    // "Предложить уровни" for the lesson of the sheet shown, or the one typed at the prompt.
    void proposeLevelsRequested(const QString &code);

private:
    // The code typed at the prompt "Тест-игра", without blanks at its ends, upper-cased; the
    // empty text on Cancel.
    QString promptCode();
    bool ask(const QString &text);
    void inform(const QString &text);
    void showSheet(const GradeSheet &sheet);
    void showStatistics(const GradeSheet &sheet);
    // Asks for the file to save to (the hook in tests); nothing when cancelled.
    std::optional<QString> askSaveFile(const FileDialogSetup &setup, const QString &dialogName);
    // Follows `code`: its games and state are shown.
    void watch(const QString &code);
    // Reads the followed lesson's games again.
    void refreshLive();
    // Builds the followed lesson's sheet again (or the one shown); a lesson that cannot be read
    // leaves the sheet shown as it is.
    void refreshSheet();
    QWidget *makeLivePage();

    ClassStore &m_store;
    QString m_folder;
    QWidget *m_bar; // the page tool bar
    QToolButton *m_build;
    QToolButton *m_print;
    QToolButton *m_preview;
    QToolButton *m_export;
    QToolButton *m_clear;
    QToolButton *m_bringBack;
    QToolButton *m_exportStats;
    QToolButton *m_help;
    QSplitter *m_split;
    QTextEdit *m_view;
    SheetChart *m_chart;
    QTabWidget *m_tabs;
    QLabel *m_statsSummary;
    QTableView *m_statsView;
    ItemStatsModel *m_statsModel;
    QSortFilterProxyModel *m_statsSort;
    DifficultyChart *m_difficulty;
    std::optional<GradeSheet> m_sheet;
    std::optional<LessonStatistics> m_statistics;
    LessonOpeningPanel *m_opening = nullptr;
    QLabel *m_liveCounts = nullptr;
    QTableView *m_liveView = nullptr;
    LiveGamesModel *m_liveModel = nullptr;
    QString m_watched;
    // Changes told within a moment are read once.
    QTimer m_settle;
};
