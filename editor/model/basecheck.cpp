#include "basecheck.h"

#include "explanationaddress.h"
#include "questionfind.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// What the game's window can show, worked out at its smallest usual screen, 1024 x 768 at 96 dots
// per inch, with the layout's default fonts (question 16 pt, answers 13 pt, both bold Courier
// New, which is fixed pitch, so every character is equally wide):
// - the question box is the screen's width and 70 pixels high, with a 4-pixel margin: two whole
//   lines of 23 pixels, 80 characters of 12.6 pixels each; the text wraps where a line may
//   break, and a word longer than a line runs out of the box;
// - an answer button is half the screen less 10 pixels, its text 20 pixels less: 482 pixels or
//   47 characters of 10.2 pixels, of which the letter prefix "A. " takes 3. That is more than
//   the working table's 30 characters, so only answers that come in some other way are cut.
// The game's window tests hold these figures to the real question box and answer buttons.
constexpr int kQuestionLineChars = 80;
constexpr int kQuestionLines = 2;
constexpr int kAnswerChars = 44;

// The lines the question box needs for `text` (wrapping at the places where Qt's text layout may
// break a line); kQuestionLines + 1 when a word alone is wider than a line.
int QuestionLines(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    int lines = 1;
    int lineStart = 0;
    int lastBreak = 0; // the last break opportunity inside the current line
    const auto width = [&](int from, int to) {
        while (to > from && text.at(to - 1).isSpace()) // blanks at a line's end take no room
            --to;
        return to - from;
    };
    for (int pos = finder.toNextBoundary(); pos > 0; pos = finder.toNextBoundary()) {
        if (width(lineStart, pos) <= kQuestionLineChars) {
            lastBreak = pos;
            continue;
        }
        if (lastBreak <= lineStart)
            return kQuestionLines + 1;
        ++lines;
        lineStart = lastBreak;
        if (width(lineStart, pos) > kQuestionLineChars)
            return kQuestionLines + 1;
        lastBreak = pos;
    }
    return lines;
}

// The answer as a student reads it on the button: blanks at the ends and runs of blanks do not
// show, and letter case does not make two answers different ones.
QString AsShown(const QString &answer)
{
    return answer.simplified().toCaseFolded();
}

const char *const kAnswerLetters[4] = {"A", "B", "C", "D"};

// The question as the teacher means it: letter case, "ё" against "е" and blanks anywhere do not
// make two questions different ones. Empty for a blank question.
QString QuestionKey(const QString &question)
{
    QString key = FoldForFind(question);
    key.removeIf([](QChar c) { return c.isSpace(); });
    return key;
}

// "17 (уровень 5)": a record as the check's list names it, by its row counted from 1.
QString RecordName(const QVector<QuestionRow> &rows, int row)
{
    return QStringLiteral("%1 (уровень %2)").arg(row + 1).arg(rows.at(row).level);
}

} // namespace

QVector<BaseFinding> CheckBase(const QVector<QuestionRow> &rows, const QString &programFolder)
{
    QVector<BaseFinding> found;

    int perLevel[16] = {};
    for (const QuestionRow &r : rows)
        if (r.level >= 0 && r.level <= 15)
            ++perLevel[r.level];
    for (int level = 1; level <= 15; ++level)
        if (perLevel[level] == 0)
            found.append({level, -1,
                          QStringLiteral("На уровне %1 нет ни одного вопроса: игра не примет такой файл")
                              .arg(level)});

    // The rows of each question text that stands more than once.
    QHash<QString, QVector<int>> byQuestion;
    for (int row = 0; row < rows.size(); ++row) {
        const QString key = QuestionKey(rows.at(row).QQ);
        if (!key.isEmpty())
            byQuestion[key].append(row);
    }

    for (int row = 0; row < rows.size(); ++row) {
        const QuestionRow &r = rows.at(row);
        const auto add = [&](const QString &text) { found.append({r.level, row, text}); };

        if (r.level < 0 || r.level > 15)
            add(QStringLiteral("Уровень %1 вне пределов 0-15: игра этот вопрос не задаст")
                    .arg(r.level));

        if (r.QQ.trimmed().isEmpty())
            add(QStringLiteral("Пустой вопрос"));
        else if (QuestionLines(r.QQ) > kQuestionLines)
            add(QStringLiteral("Вопрос не поместится в игре: больше %1 строк по %2 знаков")
                    .arg(kQuestionLines)
                    .arg(kQuestionLineChars));

        QStringList others; // the other copies of the question
        for (int other : byQuestion.value(QuestionKey(r.QQ)))
            if (other != row)
                others << RecordName(rows, other);
        if (others.size() == 1)
            add(QStringLiteral("Тот же вопрос стоит в записи %1").arg(others.first()));
        else if (others.size() > 1)
            add(QStringLiteral("Тот же вопрос стоит в записях %1")
                    .arg(others.join(QStringLiteral(", "))));

        const QString answers[4] = {r.A1, r.A2, r.A3, r.A4};
        for (int k = 0; k < 4; ++k) {
            const QString letter = QLatin1String(kAnswerLetters[k]);
            if (answers[k].trimmed().isEmpty()) {
                add(QStringLiteral("Пустой ответ %1").arg(letter));
                continue;
            }
            if (answers[k].trimmed().size() > kAnswerChars)
                add(QStringLiteral("Ответ %1 в игре будет обрезан: длиннее %2 знаков")
                        .arg(letter)
                        .arg(kAnswerChars));
            for (int j = 0; j < k; ++j)
                if (!answers[j].trimmed().isEmpty() && AsShown(answers[j]) == AsShown(answers[k]))
                    add(QStringLiteral("Ответы %1 и %2 совпадают")
                            .arg(QLatin1String(kAnswerLetters[j]), letter));
        }

        if (!r.A5.trimmed().isEmpty()) {
            const QUrl address = ExplanationAddress(programFolder, r.A5);
            if (address.isLocalFile() && !QFileInfo(address.toLocalFile()).isFile())
                add(QStringLiteral("Нет файла пояснений: %1").arg(r.A5));
        }
    }

    std::stable_sort(found.begin(), found.end(),
                     [](const BaseFinding &a, const BaseFinding &b) { return a.row < b.row; });
    return found;
}
