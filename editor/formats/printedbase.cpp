/*
 * Builds the printed base as one HTML string. PrintedBaseHtml sorts a copy of the rows by level
 * and counts them per level in an ordered map. It then writes the header, the counts table from
 * CountsTable, and one section per level whose questions come from QuestionHtml. Every text taken
 * from the base goes through Escaped.
 */
#include "printedbase.h"

#include <QMap>

#include <algorithm>

namespace {

QString Escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// "Уровень 3: 4 вопроса; уровень 5: 1 вопрос" reads worse than a small table of counts.
QString CountsTable(const QMap<int, int> &perLevel, int total)
{
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
                                  "<tr><th>Уровень</th>");
    for (auto it = perLevel.cbegin(); it != perLevel.cend(); ++it)
        html += QStringLiteral("<th>%1</th>").arg(it.key());
    html += QStringLiteral("<th>Всего</th></tr><tr><td>Вопросов</td>");
    for (auto it = perLevel.cbegin(); it != perLevel.cend(); ++it)
        html += QStringLiteral("<td align=\"center\">%1</td>").arg(it.value());
    html += QStringLiteral("<td align=\"center\"><b>%1</b></td></tr></table>").arg(total);
    return html;
}

QString QuestionHtml(int number, const QuestionRow &row, const QString &rightMark)
{
    QString html = QStringLiteral("<p style=\"margin-top:8px; margin-bottom:2px\"><b>%1.</b> %2</p>")
                       .arg(number)
                       .arg(Escaped(row.QQ));
    html += QStringLiteral("<ul style=\"margin-top:0px\">");
    // A1 is always the marked right answer, and A2..A4 follow unmarked in their stored order.
    html += QStringLiteral("<li><b>%1 %2</b></li>").arg(Escaped(rightMark), Escaped(row.A1));
    for (const QString &wrong : {row.A2, row.A3, row.A4})
        html += QStringLiteral("<li>%1</li>").arg(Escaped(wrong));
    html += QStringLiteral("</ul>");
    // The explanation line appears only when A5 holds text.
    if (!row.A5.isEmpty())
        html += QStringLiteral("<p style=\"margin-top:0px\"><i>Пояснение: %1</i></p>")
                    .arg(Escaped(row.A5));
    return html;
}

} // namespace

QString PrintedBaseHtml(const QVector<QuestionRow> &rows, const QString &baseName,
                        const QDate &date, const QString &rightMark)
{
    QVector<QuestionRow> sorted = rows;
    // The sort is stable, so rows keep their given order within a level.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QuestionRow &a, const QuestionRow &b) { return a.level < b.level; });
    QMap<int, int> perLevel;
    for (const QuestionRow &row : sorted)
        ++perLevel[row.level];

    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h2>База вопросов &laquo;%1&raquo;</h2>").arg(Escaped(baseName));
    html += QStringLiteral("<p>Дата: %1. Вопросов: %2.</p>")
                .arg(date.toString(QStringLiteral("dd.MM.yyyy")))
                .arg(sorted.size());
    // An empty base gets no table, only its name, the date and "Вопросов: 0".
    if (!sorted.isEmpty())
        html += CountsTable(perLevel, int(sorted.size()));
    int level = 0;
    int number = 0;
    for (int i = 0; i < sorted.size(); ++i) {
        const QuestionRow &row = sorted.at(i);
        // The check on i is needed because level starts at 0. Without it, a first row of level 0
        // would get no heading.
        if (i == 0 || row.level != level) {
            level = row.level;
            number = 0;
            html += QStringLiteral("<h3>Уровень %1</h3>").arg(level);
        }
        html += QuestionHtml(++number, row, rightMark);
    }
    html += QStringLiteral("</body></html>");
    return html;
}
