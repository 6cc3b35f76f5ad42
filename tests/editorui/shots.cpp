// editorui_shots: takes screenshots of the editor's window for people to look at
// (scripts/editor-screenshots runs it under Xvfb). Not a test and not part of the program.
//
//   editorui_shots <program folder> <output folder>

#include "prepod.h"
#include "qn_tools.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTabWidget>

#include <cstdio>

namespace {

QString g_out;

void Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Shot(const QString &name)
{
    Settle(300);
    const QPixmap pm = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = QDir(g_out).filePath(name + QStringLiteral(".png"));
    pm.save(path);
    std::printf("%s\n", qPrintable(path));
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

    TFPedro window(folder, TempFolder());
    window.show();
    Shot(QStringLiteral("editor-start"));
    return 0;
}
