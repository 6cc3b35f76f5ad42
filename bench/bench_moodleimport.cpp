// Import of a Moodle XML bank of 10,000 questions (15 categories of levels, HTML with entities,
// feedback, a picture in every tenth question) against reading the same file and parsing it with
// QXmlStreamReader alone.

#include "benchsupport.h"

#include "bankformat.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

constexpr int Questions = 10000;

QByteArray Bank()
{
    QVector<QuestionRow> rows;
    QVector<QVector<BankFile>> pictures;
    rows.reserve(Questions);
    const QByteArray picture(2000, '\x89');
    for (int i = 0; i < Questions; ++i) {
        const int level = i % 15 + 1;
        rows.append({level,
                     QStringLiteral("Вопрос %1: сколько будет %2 + %3 < «%4» & — ?").arg(i).arg(level).arg(i).arg(level),
                     QStringLiteral("ответ %1").arg(level + i),
                     QStringLiteral("неверно \"%1\"").arg(i + 1),
                     QStringLiteral("неверно <%1>").arg(i + 2),
                     QStringLiteral("неверно %1").arg(i + 3), QString()});
        pictures.append(i % 10 == 0 ? QVector<BankFile>{{QStringLiteral("p%1.png").arg(i), picture}}
                                    : QVector<BankFile>{});
    }
    return WriteMoodleBank(rows, QStringLiteral("Банк"), pictures);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bank.xml"));
    WriteAllOrStop(path, Bank());

    qsizetype seen = 0;
    // Best of 11: the figures are read on shared machines.
    const double import = BestOfMs([&] {
        const BankRead read = ReadMoodleBank(ReadAllOrStop(path));
        if (read.items.size() != Questions || !read.findings.isEmpty())
            qFatal("the bank read as %d questions", int(read.items.size()));
        seen += read.items.size();
    }, 11);
    // Every token read, and the text of every element taken as a string, as any reader must.
    const double parse = BestOfMs([&] {
        QXmlStreamReader xml(ReadAllOrStop(path));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::Characters)
                seen += xml.text().toString().size();
        }
        if (xml.hasError())
            qFatal("the bank does not parse: %s", qPrintable(xml.errorString()));
    }, 11);
    PrintRow("Moodle XML import, 10000 questions", import, "read the file, parse it with QXmlStreamReader", parse, 3.0);
    return seen > 0 ? 0 : 1;
}
