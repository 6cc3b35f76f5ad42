// Stands in for an editor at work: makes a new base in the folder named on the command line and
// posts one question after another, saying "posted N" after each, until it is killed.
#include "questionbase.h"
#include "recordingeditordisplay.h"
#include "tablewriter.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    const QString folder = app.arguments().at(1);
    RecordingEditorDisplay display;
    QuestionBase base(display, folder, folder);
    if (base.newBase() != Outcome::Done)
        return 1;
    WorkTable &table = base.table();
    for (int n = 1; n <= 100000; ++n) {
        table.append();
        table.setLevel(1 + n % 15);
        table.setText(WorkTable::QQ, WrittenQuestion(n));
        table.setText(WorkTable::A1, QStringLiteral("Ответ %1").arg(n));
        table.post();
        std::printf("posted %d\n", n);
        std::fflush(stdout);
    }
    return 0;
}
