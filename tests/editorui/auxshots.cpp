// editorui_auxshots: pictures of the editor's about window, wait window, base check dialog, the
// teacher's login on a server and the grade sheet page's tool bar with a server, for people to
// look at. Not a test and not part of the program.
//
//   editorui_auxshots <output folder> [question file]
//
// The check dialog lists what the check finds in the question file (none given: an empty base).

#include "aboutbox.h"
#include "basecheckdialog.h"
#include "gradesheetpage.h"
#include "serverlogindialog.h"
#include "serverstore.h"
#include "helpcommands.h"
#include "questionfile.h"
#include "waitwindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cstdio>

namespace {

void Save(QWidget *w, const QString &path)
{
    w->show();
    (void)QTest::qWaitForWindowExposed(w);
    QTest::qWait(200);
    if (!w->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/kvizor32.png")));
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: editorui_auxshots <output folder> [question file]\n");
        return 2;
    }
    const QString out = args.at(1) + QLatin1Char('/');
    QDir().mkpath(out);

    const VersionInfo info = EditorVersionInfo();
    AboutBox about(EditorTitle(), &info);
    Save(&about, out + QStringLiteral("editor-about.png"));

    ShowWaitWindow(QStringLiteral("Ждите, идет загрузка базы вопросов"));
    Save(CurrentWaitWindow(), out + QStringLiteral("editor-wait.png"));
    CloseWaitWindow();

    QVector<QuestionRow> rows;
    QString folder = QDir::currentPath() + QLatin1Char('/');
    if (args.size() > 2) {
        ReadQuestionFile(args.at(2), rows);
        folder = QFileInfo(args.at(2)).absolutePath() + QLatin1Char('/');
    }
    BaseCheckDialog check(CheckBase(rows, folder));
    Save(&check, out + QStringLiteral("editor-basecheck.png"));
    ServerLogin login;
    login.server = QStringLiteral("petrova@kvizor.school.lan/kvizor");
    login.reason = QStringLiteral("fe_sendauth: no password supplied");
    login.user = QStringLiteral("petrova");
    ServerLoginDialog loginDialog(login);
    Save(&loginDialog, out + QStringLiteral("editor-server-login.png"));
    login.refusedBefore = true;
    login.reason = QStringLiteral("password authentication failed for user \"petrova\"");
    ServerLoginDialog refusedDialog(login);
    Save(&refusedDialog, out + QStringLiteral("editor-server-login-refused.png"));

    // The store connects at its first command only: the page is shown without a server.
    ServerStore server(QStringLiteral("host=kvizor.school.lan dbname=kvizor user=petrova"));
    GradeSheetPage sheet(server, folder);
    sheet.resize(641, 400);
    Save(&sheet, out + QStringLiteral("editor-server-sheet.png"));
    return 0;
}
