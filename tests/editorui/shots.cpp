// editorui_shots: takes screenshots of the editor's window for people to look at
// (scripts/editor-screenshots runs it under Xvfb). Not a test and not part of the program.
//
//   editorui_shots <program folder> <output folder>
//
// The program folder must hold the demo question file "demo.faq".

#include "bankimport.h"
#include "editorwindow.h"
#include "answerlog.h"
#include "folderstore.h"
#include "levelproposaldialog.h"
#include "filetools.h"
#include "questionbase.h"
#include "results.h"
#include "screenshots.h"
#include "waitwindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

QString g_out;

void Shot(const QString &name)
{
    Shot(g_out, name);
}

// The editor answering its file dialogs with prepared names.
class ShotEditorWindow : public EditorWindow
{
public:
    using EditorWindow::EditorWindow;
    QStringList files;
    std::optional<QString> chooseOpenFile(const FileDialogSetup &) override
    {
        return files.isEmpty() ? std::nullopt : std::optional<QString>(files.takeFirst());
    }
};

// Shoots the modal window that `open` shows, then closes it.
void ShotModal(const QString &name, const std::function<void()> &open)
{
    QTimer::singleShot(500, [name] {
        Shot(name);
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    open();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: editorui_shots <program folder> <output folder>\n");
        return 2;
    }
    SetUpEditorApplication();
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    g_out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_out);
    QDir::setCurrent(folder);

    const QTemporaryDir tables; // private (0700), as the editor's folder of working tables is
    FolderStore store(folder);
    ShotEditorWindow window(store, folder, tables.path() + QLatin1Char('/'));
    window.show();
    Shot(QStringLiteral("editor-start"));

    window.files << folder + QStringLiteral("demo.faq");
    window.openBase();
    auto *grid = window.findChild<QTableView *>(QStringLiteral("questionGrid"));
    grid->setFocus();
    // A record with an explanation page, as a teacher would look at it.
    for (int n = 0; n < 20; ++n)
        QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("navNext")), Qt::LeftButton);
    QTest::mouseMove(window.findChild<QToolButton *>(QStringLiteral("navNext")));
    Shot(QStringLiteral("editor-questions"));

    const QModelIndex cell = grid->model()->index(grid->currentIndex().row(), 2);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    if (auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("fieldEditor")))
        editor->setText(editor->text() + QStringLiteral(" ещё"));
    QTest::mouseMove(grid->viewport(), QPoint(200, 60));
    Shot(QStringLiteral("editor-editing"));
    QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("navCancel")), Qt::LeftButton);

    ShowWaitWindow(QStringLiteral("Ждите, идет загрузка базы вопросов"), &window);
    Shot(QStringLiteral("editor-wait"));
    CloseWaitWindow();

    ShotModal(QStringLiteral("editor-about"), [&] { window.showAbout(); });

    // Two faults for the base check to find: repeated answers, a missing explanation page.
    WorkTable &table = window.base().table();
    table.setText(WorkTable::A3, table.current().A1);
    table.setText(WorkTable::A5, QStringLiteral("нет-такой-страницы.htm"));
    table.post();
    window.checkBase();
    Shot(QStringLiteral("editor-check"));
    for (QDialog *d : window.findChildren<QDialog *>())
        d->close();

    // Finding: Ctrl+F and a name typed without its "ё"; the grid goes to the first record found.
    window.activateWindow();
    QTest::qWaitForWindowActive(&window);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    if (auto *find = window.findChild<QLineEdit *>(QStringLiteral("findField")))
        find->setText(QStringLiteral("федор"));
    Shot(QStringLiteral("editor-find"));
    if (auto *find = window.findChild<QLineEdit *>(QStringLiteral("findField")))
        QTest::keyClick(find, Qt::Key_Escape);

    // A spreadsheet of three questions imported: its summary in the bar over the grid.
    {
        const QString bank = folder + QStringLiteral("физика.xlsx");
        QVector<QuestionRow> rows;
        for (int row = 0; row < 3; ++row)
            rows << table.row(row);
        rows[1].level = 0; // a question the sheet gives no level
        QFile file(bank);
        if (file.open(QIODevice::WriteOnly))
            file.write(BankExportBytes(BankFormat::Xlsx, rows, QStringLiteral("физика")));
        file.close();
        window.files << bank;
        window.importQuestions();
        Shot(QStringLiteral("editor-import"));
        QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("closeNoticeButton")),
                          Qt::LeftButton);
        QFile::remove(bank);
    }

    // The history of the changes so far: the edit posted for the check, and a record deleted.
    window.base().table().moveTo(2);
    window.base().table().deleteCurrent();
    window.showChangeHistory();
    Shot(QStringLiteral("editor-history"));
    for (QDialog *d : window.findChildren<QDialog *>())
        d->close();

    auto *pages = window.findChild<QTabWidget *>(QStringLiteral("pages"));
    pages->setCurrentIndex(1);
    Shot(QStringLiteral("editor-lessons"));
    pages->setCurrentIndex(2);
    Shot(QStringLiteral("editor-grades"));

    // Levels proposed from a class's answers: sixty students of spread abilities climb the demo
    // base's ladder, one question a level, until a wrong answer; a few questions are harder than
    // their level says.
    store.saveLesson(QStringLiteral("ДЕМО"),
                     {QStringLiteral("Демо"), QStringLiteral("1"), QStringLiteral("1"),
                      QStringLiteral("Демо"), QStringLiteral("Демо"), QStringLiteral("demo.faq")});
    const QVector<QuestionRow> rows = window.base().table().rows();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(0, 1);
    for (int student = 0; student < 60; ++student) {
        const double ability = -1.5 + 4.0 * student / 60;
        for (int level = 1; level <= 15; ++level) {
            QVector<int> ofLevel;
            for (int r = 0; r < rows.size(); ++r) {
                if (rows[r].level == level)
                    ofLevel << r;
            }
            if (ofLevel.isEmpty())
                continue;
            const int r = ofLevel[int(random() % ofLevel.size())];
            const double difficulty = (level - 6) / 3.0 + (r % 5 == 0 ? 1.5 : 0.0);
            const bool right = uniform(random) < 1 / (1 + std::exp(difficulty - ability));
            AnswerRecord a;
            a.lesson = QStringLiteral("ДЕМО");
            a.studentKey = RegisterKey(QStringLiteral("Ученик %1").arg(student));
            a.questionFile = QStringLiteral("demo.faq");
            a.digest = QuestionDigest(rows[r].QQ, rows[r].A1);
            a.level = level;
            a.choice = right ? AnswerChoice::Right : AnswerChoice::Second;
            a.seconds = 10;
            AppendAnswer(a, folder);
            if (!right)
                break;
        }
    }
    ProposeLevelsForLesson(QStringLiteral("ДЕМО"), store, window.base(), window.undoHistory(),
                           window, &window, [](LevelProposalDialog &dialog) {
                               dialog.minAnswersSpin()->setValue(5);
                               dialog.show();
                               QTest::qWaitForWindowExposed(&dialog);
                               QTest::qWait(300);
                               Shot(QStringLiteral("editor-levels"));
                               return false;
                           });
    return 0;
}
