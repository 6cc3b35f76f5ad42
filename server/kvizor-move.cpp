// Moves a class's data folder to a school's server, or writes the server's data back into a
// folder:
//   kvizor-move --to-server FOLDER CONNECTION [--documents FOLDER]
//   kvizor-move --to-folder CONNECTION FOLDER
//   kvizor-move --questions CONNECTION
// --questions writes the question rows, from which the server draws the games, of every base
// stored before the server judged games (kvizor-server-setup runs it after the upgrade).
// Run with a teacher's login. Prints what it moved, and on the error output what it could not move
// with the file and line; ends with 0 when everything moved, 3 when something did not, 1 when the
// move stopped (the server did not answer, a file could not be written).

#include "classmove.h"
#include "qnerror.h"
#include "serverstore.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream out(stdout), err(stderr);
    QString documents;
    const int documentsAt = args.indexOf(QStringLiteral("--documents"));
    if (documentsAt >= 0 && documentsAt + 1 < args.size()) {
        documents = args[documentsAt + 1];
        args.remove(documentsAt, 2);
    }
    if (args.size() == 2 && args[0] == QLatin1String("--questions")) {
        try {
            ServerStore server(args[1]);
            out << QStringLiteral("Вопросников разобрано на вопросы: %1\n").arg(server.fillQuestionRows());
            return 0;
        } catch (const QnError &e) {
            err << e.message() << '\n';
            return 1;
        }
    }
    if (args.size() != 3
        || (args[0] != QLatin1String("--to-server") && args[0] != QLatin1String("--to-folder"))) {
        err << "kvizor-move --to-server ПАПКА СЕРВЕР [--documents ПАПКА]\n"
               "kvizor-move --to-folder СЕРВЕР ПАПКА\n"
               "kvizor-move --questions СЕРВЕР\n";
        return 2;
    }
    try {
        const bool toServer = args[0] == QLatin1String("--to-server");
        const QString folder = toServer ? args[1] : args[2];
        ServerStore server(toServer ? args[2] : args[1]);
        server.setSeatName(QStringLiteral("перенос из папки"));
        const MoveReport report = toServer
            ? MoveFolderToServer(folder, documents.isEmpty() ? folder : documents, server)
            : MoveServerToFolder(server, folder);
        for (const QString &line : report.moved)
            out << line << '\n';
        for (const QString &line : report.notMoved)
            err << line << '\n';
        out << QStringLiteral("Перенесено: %1, уже было: %2, не перенесено: %3\n")
                   .arg(report.moved.size())
                   .arg(report.alreadyThere)
                   .arg(report.notMoved.size());
        return report.notMoved.isEmpty() ? 0 : 3;
    } catch (const QnError &e) {
        err << e.message() << '\n';
        return 1;
    }
}
