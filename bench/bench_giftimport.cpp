// Import of a Moodle GIFT bank of 10,000 questions (15 categories of levels, titles, escapes,
// general feedback) against reading the same file and splitting it into lines.

#include "benchsupport.h"

#include "bankformat.h"

#include <QTemporaryDir>

namespace {

constexpr int Questions = 10000;

QByteArray Bank()
{
    QVector<QuestionRow> rows;
    rows.reserve(Questions);
    for (int i = 0; i < Questions; ++i) {
        const int level = i % 15 + 1;
        rows.append({level,
                     QStringLiteral("Вопрос %1: сколько будет %2 + %3 = ? «Подсказка» — {нет}").arg(i).arg(level).arg(i),
                     QStringLiteral("ответ %1").arg(level + i),
                     QStringLiteral("неверно ~%1").arg(i + 1),
                     QStringLiteral("неверно #%1").arg(i + 2),
                     QStringLiteral("неверно %1").arg(i + 3),
                     i % 4 == 0 ? QStringLiteral("c:\\docs\\q%1.htm").arg(i) : QString()});
    }
    return WriteGiftBank(rows, QStringLiteral("Банк"));
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bank.gift.txt"));
    WriteAllOrStop(path, Bank());

    qsizetype seen = 0;
    // Best of 11: the figures are read on shared machines.
    const double import = BestOfMs([&] {
        const BankRead read = ReadGiftBank(ReadAllOrStop(path));
        if (read.items.size() != Questions || !read.findings.isEmpty())
            qFatal("the bank read as %d questions", int(read.items.size()));
        seen += read.items.size();
    }, 11);
    const double lines = BestOfMs([&] {
        seen += DecodeBankText(ReadAllOrStop(path)).split(QLatin1Char('\n')).size();
    }, 11);
    PrintRow("GIFT import, 10000 questions", import, "read the file and split its lines", lines, 3.0);
    return seen > 0 ? 0 : 1;
}
