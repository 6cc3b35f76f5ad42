// editorui_sheet_shots: pictures of the lessons page and the grade sheet page with a group of 25,
// the chart, the questions' tab with their statistics and chart, and the printed sheet as PDF, for people to look at (scripts/editor-sheet-screenshots
// runs it); then both pages with a school server's stand-in: the lesson opened, and its games as
// the group plays them. Not a test and not part of the program.
//
//   editorui_sheet_shots <output folder>

#include "answerlog.h"
#include "difficultychart.h"
#include "fakelivestore.h"
#include "folderstore.h"
#include "questionfile.h"
#include "gradesheetpage.h"
#include "lessonopeningpanel.h"
#include "lessons.h"
#include "lessonspage.h"
#include "inifile.h"
#include "registry.h"
#include "results.h"
#include "sheetchart.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

QString GradeFor(int count)
{
    if (count == 15)
        return QStringLiteral("Отлично");
    if (count >= 10)
        return QStringLiteral("Хорошо");
    if (count >= 5)
        return QStringLiteral("Удовлетворительно");
    return QStringLiteral("Неудовлетворительно");
}

void Save(QWidget *widget, const QString &path)
{
    QTest::qWait(200);
    widget->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: editorui_sheet_shots <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QDir::setCurrent(dir.path());

    const QString faculty = QStringLiteral("ФИЗИКО-МАТЕМАТИЧЕСКИЙ");
    QStringList faculties;
    for (QString name : {QStringLiteral("ФИЗИКО-МАТЕМАТИЧЕСКИЙ"), QStringLiteral("ХИМИЧЕСКИЙ"),
                         QStringLiteral("ИСТОРИЧЕСКИЙ")})
        SaveReferenceEntry(name, faculties, FacultyListName());
    QStringList disciplines;
    for (QString name : {QStringLiteral("ФИЗИКА"), QStringLiteral("ИНФОРМАТИКА")})
        SaveReferenceEntry(name, disciplines, DisciplineListName());
    const Lesson lesson{faculty, QStringLiteral("2"), QStringLiteral("ФМ-21"), QStringLiteral("ФИЗИКА"),
                        QStringLiteral("Геометрическая оптика"),
                        QStringLiteral("оптика.faq")};
    FolderStore store(folder);
    SaveLessonPage(QStringLiteral("ОПТ-21"), lesson, store, folder);
    SaveLessonPage(QStringLiteral("МЕХ-11"),
                   {faculty, QStringLiteral("1"), QStringLiteral("ФМ-11"), QStringLiteral("ФИЗИКА"),
                    QStringLiteral("Механика"), QStringLiteral("/home/teacher/механика.faq")},
                   store, folder);

    const QStringList names = {
        "Абрамова Е.С.", "Белов Д.А.", "Васильева О.Н.", "Григорьев П.И.", "Данилова М.В.",
        "Егоров С.С.", "Жукова А.П.", "Зайцев И.Г.", "Ильина Т.К.", "Козлов В.М.",
        "Лебедева Н.Ю.", "Морозов А.А.", "Никитина Е.В.", "Орлов К.Д.", "Павлова И.С.",
        "Романов Г.Е.", "Семёнова Л.А.", "Тихонов М.П.", "Устинова Д.О.", "Фёдоров Р.Н.",
        "Харитонова В.И.", "Цветков А.Л.", "Чернова С.М.", "Шестаков Ю.В.", "Яковлева А.Р."};
    const int counts[] = {15, 7, 12, 3, 10, 5, 15, 9, 11, 0, 13, 6, 14, 4, 12,
                          8, 10, 2, 15, 5, 11, 7, 9, 1, 12};
    for (int i = 0; i < names.size(); ++i)
        WriteResult(QStringLiteral("ОПТ-21"), names.at(i), counts[i], GradeFor(counts[i]), folder);

    // The lesson's base, three questions a level, and the answers of the group: each student
    // right up to his count, then wrong (or, every fourth, stopped) at the next level.
    QVector<QuestionRow> base;
    for (int level = 1; level <= 15; ++level) {
        for (int k = 0; k < 3; ++k)
            base << QuestionRow{level, QStringLiteral("Вопрос %1 уровня %2 о преломлении света").arg(k + 1).arg(level),
                                QStringLiteral("Верно"), QStringLiteral("Неверно А"),
                                QStringLiteral("Неверно Б"), QStringLiteral("Неверно В"), QString()};
    }
    WriteQuestionFile(folder + QStringLiteral("оптика.faq"), base);
    for (int i = 0; i < names.size(); ++i) {
        for (int level = 1; level <= qMin(15, counts[i] + 1); ++level) {
            const QuestionRow &q = base.at((level - 1) * 3 + (i + level) % 3);
            const bool right = level <= counts[i];
            const AnswerChoice choice = right ? AnswerChoice::Right
                : i % 4 == 0                  ? AnswerChoice::Stopped
                                              : AnswerChoice((i + level) % 3 + 1);
            RecordAnswer(QStringLiteral("ОПТ-21"), names.at(i), QStringLiteral("оптика.faq"),
                         q.QQ, q.A1, level, choice, level == 6 ? FiftyFifty : NoLifeline,
                         5 + (i * level) % 40, folder);
        }
    }

    // The lessons page with a registered lesson loaded, at the size of the editor's page.
    LessonsPage lessons(store, folder);
    lessons.resize(641, 390);
    lessons.show();
    auto *code = lessons.findChild<QLineEdit *>(QStringLiteral("lessonCodeField"));
    code->setText(QStringLiteral("ОПТ-21"));
    lessons.loadLesson();
    Save(&lessons, out.filePath(QStringLiteral("lessons-page.png")));

    // The grade sheet page: the editor's size, and a large window with the chart in full.
    GradeSheetPage sheet(store, folder);
    sheet.promptHook = [](const QString &, const QString &) -> std::optional<QString> {
        return QStringLiteral("опт-21");
    };
    sheet.resize(641, 390);
    sheet.show();
    sheet.buildSheet();
    Save(&sheet, out.filePath(QStringLiteral("sheet-page.png")));
    sheet.resize(1000, 740);
    Save(&sheet, out.filePath(QStringLiteral("sheet-page-large.png")));
    sheet.chart()->toImage(QSize(1800, 1000)).save(out.filePath(QStringLiteral("sheet-chart.png")));
    std::printf("%s\n", qPrintable(out.filePath(QStringLiteral("sheet-chart.png"))));
    // The questions' tab, large and at the editor's size, and its chart.
    sheet.tabs()->setCurrentIndex(1);
    Save(&sheet, out.filePath(QStringLiteral("stats-page-large.png")));
    sheet.resize(641, 390);
    Save(&sheet, out.filePath(QStringLiteral("stats-page.png")));
    sheet.difficultyChart()->toImage(QSize(1800, 1000)).save(out.filePath(QStringLiteral("stats-chart.png")));
    std::printf("%s\n", qPrintable(out.filePath(QStringLiteral("stats-chart.png"))));
    sheet.tabs()->setCurrentIndex(0);

    // The print preview, taken once it has drawn its pages, then closed.
    QTimer::singleShot(1500, [&out] {
        if (QWidget *preview = QApplication::activeModalWidget()) {
            Save(preview, out.filePath(QStringLiteral("sheet-preview.png")));
            preview->close();
        }
    });
    sheet.previewSheet();

    const QString pdf = out.filePath(QStringLiteral("sheet.pdf"));
    sheet.printDialogHook = [&pdf](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    sheet.printSheet();
    std::printf("%s\n", qPrintable(pdf));

    // With a school's server: the lesson open for 45 minutes, and the group's games, among them
    // one from outside the room and two names on one seat.
    FakeLiveStore server(folder);
    server.openings[QStringLiteral("ОПТ-21")] =
        LessonOpening{true, QDateTime::currentDateTime().addSecs(45 * 60)};
    QVector<LiveGame> games;
    const QDateTime start = QDateTime::currentDateTime().addSecs(-25 * 60);
    for (int i = 0; i < 12; ++i) {
        LiveGame game;
        game.name = names.at(i);
        game.seatHost = QStringLiteral("ауд305-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        game.seatAddress = QStringLiteral("10.12.3.%1").arg(i + 21);
        game.finished = i % 3 == 0;
        game.level = game.finished ? counts[i] + 1 : 3 + i % 9;
        game.lifelines = i % 2 ? FiftyFifty : (i % 5 ? NoLifeline : FiftyFifty | AudiencePoll);
        game.startedAt = start.addSecs(i * 40);
        game.lastAnswerAt = start.addSecs(i * 40 + 300 + i * 25);
        game.grade = game.finished ? GradeFor(counts[i]) : QString();
        games << game;
    }
    games[7].seatHost = QStringLiteral("home-pc");
    games[7].seatAddress = QStringLiteral("85.140.2.7");
    games[10].seatHost = games[4].seatHost;
    games[10].seatAddress = games[4].seatAddress;
    server.games[QStringLiteral("ОПТ-21")] = games;

    LessonsPage serverLessons(server, folder);
    serverLessons.resize(641, 390);
    serverLessons.show();
    serverLessons.findChild<QLineEdit *>(QStringLiteral("lessonCodeField"))->setText(QStringLiteral("ОПТ-21"));
    serverLessons.loadLesson();
    Save(&serverLessons, out.filePath(QStringLiteral("lessons-page-server.png")));
    serverLessons.resize(1000, 740);
    Save(&serverLessons, out.filePath(QStringLiteral("lessons-page-server-large.png")));

    GradeSheetPage serverSheet(server, folder);
    serverSheet.promptHook = sheet.promptHook;
    serverSheet.resize(641, 390);
    serverSheet.show();
    serverSheet.buildSheet();
    Save(&serverSheet, out.filePath(QStringLiteral("sheet-page-server.png")));
    serverSheet.tabs()->setCurrentIndex(2);
    Save(&serverSheet, out.filePath(QStringLiteral("live-page.png")));
    serverSheet.resize(1000, 740);
    Save(&serverSheet, out.filePath(QStringLiteral("live-page-large.png")));

    OpenLessonDialog opening(QStringLiteral("ОПТ-21"), 45);
    opening.show();
    Save(&opening, out.filePath(QStringLiteral("open-lesson-dialog.png")));
    return 0;
}
