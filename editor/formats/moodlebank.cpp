// Moodle XML, the export that keeps a question bank whole: a <quiz> of <question> elements, each
// with its type, <name>, <questiontext> (HTML with its <file> elements in base64, shown through
// "@@PLUGINFILE@@/..."), its answers with their fractions and feedback. Only a multiple choice of
// one right and at least three wrong answers fits the question file; every other question is
// named and passed over. Read with QXmlStreamReader, which takes no entity from outside; a DOCTYPE,
// the one place entities could be declared, is refused outright.

#include "bankformat.h"
#include "qnerror.h"

#include <QLocale>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The prefix that picture sources in a question text carry. page() strips it to find the file, and
// QuestionHtml writes it before each picture name.
const QString PluginFile = QStringLiteral("@@PLUGINFILE@@/");

// ---- The elements as the file has them ----

struct MoodleFile
{
    // page() treats an empty path as "/" and joins path and name: "/a/" and "b.png" match the
    // source "@@PLUGINFILE@@/a/b.png".
    QString path; // "/" or "/folder/"
    QString name;
    // page() reads the data only when this is "base64" once trimmed.
    QString encoding;
    // The element's text as written, which may hold blanks and line breaks; page() removes them
    // before decoding.
    QString data;
};

struct MoodleText
{
    // The format attribute as written; PlainText chooses plain or HTML reading by it.
    QString format;
    QString text;
    QVector<MoodleFile> files;
};

struct MoodleAnswer
{
    // Kept as text so that refusal can quote it in a message; Fraction parses it.
    QString fraction;
    MoodleText text;
    QString feedback;
};

struct MoodleQuestion
{
    QString type;
    // The line of the <question> start element; every finding about the question points here.
    int line = 0;
    QString name;
    // Used only when the question's type is "category", where take reads the level from it.
    QString category;
    MoodleText text;
    QString generalFeedback;
    // Empty when the file has no <single>, which refusal accepts as a single choice.
    QString single;
    QVector<MoodleAnswer> answers;
};

// ---- Texts ----

// The text a question or an answer shows, in its format.
QString PlainText(const MoodleText &text)
{
    // Trimmed first, so " plain_text " reads as plain text, and a "<" in it stays as written.
    const QString format = text.format.trimmed();
    if (format == QLatin1String("plain_text") || format == QLatin1String("markdown"))
        return BankCollapsedBlanks(text.text);
    // "html", "moodle_auto_format" and whatever else: HTML is what Moodle shows them as.
    return BankHtmlText(text.text);
}

// Whether a feedback text says anything a student would read.
bool Says(const QString &feedback)
{
    // Judged by the text BankHtmlText gives, not by the raw markup.
    return !BankHtmlText(feedback).isEmpty();
}

// The name a picture gets in the page's folder: its own name made safe (BankSafeName: a name from
// outside never leaves the folder nor trips a file system), its kind in lower case, unique within
// the page (letter case aside).
QString SafePictureName(const QString &name, int number, QSet<QString> &taken)
{
    // Only the part after the last "/" is kept, so no folder from the file reaches the name.
    const QString own = name.section(QLatin1Char('/'), -1);
    const qsizetype dot = own.lastIndexOf(QLatin1Char('.'));
    // A name without a dot, or with one only at its start (".png"), gives an empty stem here and
    // becomes "picture-N".
    QString stem = BankSafeName(own.left(qMax<qsizetype>(dot, 0)));
    if (stem.isEmpty())
        stem = QStringLiteral("picture-%1").arg(number);
    QString kind;
    // Only ASCII letters and digits are kept, in lower case: "x.JPG" gives the kind ".jpg".
    for (const QChar c : (dot < 0 ? QString() : own.mid(dot + 1).toLower()))
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            kind += c;
    kind = kind.isEmpty() ? QString() : QLatin1Char('.') + kind;
    QString unique = stem + kind;
    // Example: with "x.png" taken, the next "X.png" tries "X-2.png", then "X-3.png", until the
    // lower-cased name is free.
    for (int n = 2; taken.contains(unique.toLower()); ++n)
        unique = QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(kind);
    // Stored in lower case, so names that differ only in letter case count as one.
    taken.insert(unique.toLower());
    return unique;
}

// The Moodle kinds of question by their type, in a teacher's words.
QString KindOfType(const QString &type)
{
    // Built once. A type not listed gives an empty value, which the line below turns into a
    // message with the bare type name.
    static const QHash<QString, QString> kinds{
        {QStringLiteral("truefalse"), QStringLiteral("верно или неверно")},
        {QStringLiteral("shortanswer"), QStringLiteral("короткий ответ")},
        {QStringLiteral("essay"), QStringLiteral("эссе")},
        {QStringLiteral("matching"), QStringLiteral("на соответствие")},
        {QStringLiteral("cloze"), QStringLiteral("вложенные ответы")},
        {QStringLiteral("multianswer"), QStringLiteral("вложенные ответы")},
        {QStringLiteral("numerical"), QStringLiteral("числовой")},
        {QStringLiteral("calculated"), QStringLiteral("вычисляемый")},
        {QStringLiteral("description"), QStringLiteral("описание, не вопрос")},
        {QStringLiteral("ddwtos"), QStringLiteral("перетаскивание в текст")},
        {QStringLiteral("gapselect"), QStringLiteral("выбор пропущенных слов")},
        {QStringLiteral("ddimageortext"), QStringLiteral("перетаскивание на картинку")},
        {QStringLiteral("ddmarker"), QStringLiteral("перетаскивание маркеров")}};
    const QString kind = kinds.value(type);
    return kind.isEmpty() ? QStringLiteral("тип %1").arg(type)
                          : QStringLiteral("тип %1, %2").arg(type, kind);
}

// A fraction as Moodle writes it ("100", "100.0000000", "-33.33333"); NaN when it is none.
double Fraction(const QString &fraction)
{
    bool ok = false;
    // The C locale reads "-33.33333" with a dot whatever the user's locale. An empty or
    // non-numeric text gives NaN, which refusal reports.
    const double value = QLocale::c().toDouble(fraction.trimmed(), &ok);
    return ok ? value : qQNaN();
}

bool IsTrue(const QString &flag)
{
    const QString f = flag.trimmed().toLower();
    // Only "true" or "1" count, in any case and with blanks around; anything else is false.
    return f == QLatin1String("true") || f == QLatin1String("1");
}

// ---- Reading ----

class MoodleReader
{
public:
    explicit MoodleReader(const QByteArray &bytes) : m_xml(bytes) {}

    BankRead read()
    {
        // Set at the first start element. Once readQuiz has returned at </quiz>, any further start
        // element is a second root and is refused.
        bool rooted = false;
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            // Refused as soon as it is read, before anything declared in it could be used.
            if (token == QXmlStreamReader::DTD)
                throw QnError(QStringLiteral("в строке %1 файла объявление DOCTYPE: Moodle его не "
                                             "пишет, и такой файл не читается")
                                  .arg(m_xml.lineNumber()));
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (rooted || m_xml.name() != QLatin1String("quiz"))
                throw QnError(QStringLiteral("корневой элемент файла <%1>, а не <quiz> вопросов "
                                             "Moodle").arg(m_xml.name()));
            rooted = true;
            readQuiz();
        }
        // An empty file, or one cut off before any element, is reported as having no <quiz> rather
        // than as an XML error.
        if (!rooted && (!m_xml.hasError() || m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError))
            throw QnError(QStringLiteral("в файле нет элемента <quiz> вопросов Moodle"));
        // Any other XML error, including one met inside <quiz>, is reported with its line.
        if (m_xml.hasError())
            throw QnError(QStringLiteral("ошибка XML в строке %1: %2")
                              .arg(m_xml.lineNumber())
                              .arg(m_xml.errorString()));
        // Holds what take gathered for every question of the quiz.
        return m_read;
    }

private:
    void readQuiz()
    {
        // readNextStartElement returns false at the end element of <quiz>. Other elements are
        // skipped whole, so nothing nested in them is taken for a question.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("question"))
                take(readQuestion());
            else
                m_xml.skipCurrentElement();
        }
    }

    // The text of an element and of all within it ("<name><text>x</text></name>" and the old
    // "<category>$course$/x</category>" alike).
    QString allText()
    {
        // IncludeChildElements takes the text of nested elements instead of raising an XML error
        // on them.
        return m_xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }

    MoodleText readText()
    {
        MoodleText text;
        // Read before the loop, as readNextStartElement moves the reader past this element's
        // attributes.
        text.format = m_xml.attributes().value(QLatin1String("format")).toString();
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("text")) {
                // When several <text> elements stand here, the last one is kept.
                text.text = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (m_xml.name() == QLatin1String("file")) {
                const QXmlStreamAttributes a = m_xml.attributes();
                MoodleFile file{a.value(QLatin1String("path")).toString(),
                                a.value(QLatin1String("name")).toString(),
                                a.value(QLatin1String("encoding")).toString(), QString()};
                // Kept as text; decoded only when page() needs the picture.
                file.data = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
                text.files.append(file);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // Files are kept in the order the element lists them.
        return text;
    }

    MoodleAnswer readAnswer()
    {
        MoodleAnswer answer;
        // The attributes of <answer> itself: unlike questiontext, its format is on the answer and
        // its <text> is read directly below.
        answer.fraction = m_xml.attributes().value(QLatin1String("fraction")).toString();
        answer.text.format = m_xml.attributes().value(QLatin1String("format")).toString();
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("text"))
                answer.text.text = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (m_xml.name() == QLatin1String("feedback"))
                answer.feedback = readText().text;
            else
                m_xml.skipCurrentElement(); // an answer's own files: its pictures are not taken
        }
        return answer;
    }

    MoodleQuestion readQuestion()
    {
        MoodleQuestion q;
        // Trimmed, so " multichoice " still matches in refusal.
        q.type = m_xml.attributes().value(QLatin1String("type")).toString().trimmed();
        // Taken at the start element, before the reader moves into the question.
        q.line = int(m_xml.lineNumber());
        while (m_xml.readNextStartElement()) {
            const QStringView name = m_xml.name();
            // simplified() makes runs of blanks and line breaks one space, as a name is shown as a
            // title.
            if (name == QLatin1String("name"))
                q.name = allText().simplified();
            else if (name == QLatin1String("category"))
                q.category = allText();
            else if (name == QLatin1String("questiontext"))
                q.text = readText();
            else if (name == QLatin1String("generalfeedback"))
                q.generalFeedback = readText().text;
            else if (name == QLatin1String("single"))
                q.single = allText();
            else if (name == QLatin1String("answer"))
                q.answers.append(readAnswer());
            else
                m_xml.skipCurrentElement();
        }
        // Returned after </question>, so the reader already stands past the question when take
        // runs.
        return q;
    }

    void take(const MoodleQuestion &q)
    {
        // A question read up to an XML error may be incomplete; read() then throws with that
        // error.
        if (m_xml.hasError())
            return; // the read stops with the error
        // A category pseudo-question sets the level for the questions after it until the next one.
        // The note flag is reset, so a new category without a level is noted once more.
        if (q.type == QLatin1String("category")) {
            m_level = BankCategoryLevel(q.category);
            m_category = q.category;
            m_categoryLine = q.line;
            m_categoryNoted = false;
            return;
        }
        // Passed-over questions count too, or a file of them would make millions of findings.
        if (++m_questions > BankMaxRows)
            throw QnError(QStringLiteral("В файле больше %1 вопросов (вместе с пропущенными)")
                              .arg(BankMaxRows));
        // Cut to 80 characters for messages; a question without a name gets a fixed word instead.
        const QString title = q.name.isEmpty() ? QStringLiteral("без названия") : q.name.left(80);
        // Prefixes the finding with the title; every finding of this question carries its line.
        const auto say = [&](BankFinding::Kind kind, const QString &what) {
            m_read.findings.append({kind, q.line, QStringLiteral("«%1»: %2").arg(title, what)});
        };
        // Checked before any text is converted, so a question that does not fit adds only its
        // Skipped finding.
        const QString why = refusal(q);
        if (!why.isEmpty())
            return say(BankFinding::Skipped, why);

        BankItem item;
        item.line = q.line;
        // A question text of nothing but pictures converts to empty here and is passed over.
        item.row.QQ = PlainText(q.text);
        if (item.row.QQ.isEmpty())
            return say(BankFinding::Skipped, QStringLiteral("нет текста вопроса"));
        QString *wrongs[] = {&item.row.A2, &item.row.A3, &item.row.A4};
        int wrong = 0;
        QStringList dropped;
        bool answerPictures = false;
        bool feedback = Says(q.generalFeedback);
        // Wrong answers fill A2 to A4 in file order. With fractions 100, 0, 0, 0, -50, the three
        // zeros are kept and "-50" goes to dropped.
        for (const MoodleAnswer &answer : q.answers) {
            const QString text = PlainText(answer.text);
            // The message depends on whether the answer's HTML shows a picture.
            if (text.isEmpty())
                return say(BankFinding::Skipped,
                           BankHtmlPictures(answer.text.text).isEmpty()
                               ? QStringLiteral("пустой ответ")
                               : QStringLiteral("ответ только из картинки"));
            answerPictures = answerPictures || !BankHtmlPictures(answer.text.text).isEmpty();
            feedback = feedback || Says(answer.feedback);
            // After refusal only one answer at 100 and answers at or below 0 remain, so "> 0"
            // picks the right one.
            if (Fraction(answer.fraction) > 0)
                item.row.A1 = text;
            else if (wrong < 3)
                *wrongs[wrong++] = text;
            else
                dropped << QStringLiteral("«%1»").arg(text);
        }
        // dropped.size() + 3 is every wrong answer: with 5 wrong, 3 are kept, 2 are dropped and
        // the message says 5.
        if (!dropped.isEmpty())
            say(BankFinding::Changed,
                QStringLiteral("неверных ответов %1: взяты три первых, отброшены %2")
                    .arg(dropped.size() + 3)
                    .arg(dropped.join(QStringLiteral(", "))));
        // General feedback and the feedback of any answer give one finding per question.
        if (feedback)
            say(BankFinding::Changed, QStringLiteral("отзывы Moodle не перенесены: пояснение не "
                                                     "должно подсказывать ответ"));
        if (answerPictures)
            say(BankFinding::Changed, QStringLiteral("картинки в ответах не перенесены"));
        // Gets the converted question text; it may add its own Changed findings through say.
        item.page = page(q, item.row.QQ, say);

        // Noted once per category, at its first question that is taken.
        if (m_level < 0 && !m_category.isEmpty() && !m_categoryNoted) {
            m_read.findings.append({BankFinding::Note, m_categoryLine,
                                    QStringLiteral("категория «%1» не задаёт уровень (нужно "
                                                   "число от 1 до 15 в конце)").arg(m_category)});
            m_categoryNoted = true;
        }
        // m_level is -1 when no category came yet or when BankCategoryLevel gave none for the last
        // one.
        item.hasLevel = m_level >= 0;
        item.row.level = item.hasLevel ? m_level : 0;
        // Called on the finished item; it may add findings of its own.
        FitBankItem(item, m_read.findings);
        m_read.items.append(item);
    }

    // Why a question does not fit the question file, or an empty text when it does.
    static QString refusal(const MoodleQuestion &q)
    {
        // Compared exactly, in lower case, after readQuestion's trim.
        if (q.type != QLatin1String("multichoice"))
            return QStringLiteral("%1; берутся только вопросы с выбором одного ответа")
                .arg(KindOfType(q.type));
        // An absent <single> counts as a single choice.
        if (!q.single.isEmpty() && !IsTrue(q.single))
            return QStringLiteral("можно выбрать несколько ответов (<single> false)");
        int right = 0;
        int wrong = 0;
        for (const MoodleAnswer &answer : q.answers) {
            const double fraction = Fraction(answer.fraction);
            if (std::isnan(fraction))
                return QStringLiteral("доля ответа «%1» не число").arg(answer.fraction.left(20));
            // An answer at 100 counts whatever its decimals ("100", "100.0000000"); a positive
            // fraction below the threshold is partial and refuses the question.
            if (fraction >= 99.99999)
                ++right;
            else if (fraction > 0)
                return QStringLiteral("ответ с частичной оценкой (%1%)").arg(answer.fraction.trimmed());
            else
                ++wrong;
        }
        // Example: two answers at 100 give right 2, and the question is passed over.
        if (right != 1)
            return QStringLiteral("правильных ответов %1; берутся вопросы с одним").arg(right);
        // More than three wrong answers are allowed; take keeps the first three.
        if (wrong < 3)
            return QStringLiteral("неверных ответов %1; нужны три").arg(wrong);
        // Measured on the raw text, markup included, before any conversion.
        const auto tooLong = [](const MoodleText &t) { return t.text.size() > BankMaxCellChars; };
        if (tooLong(q.text)
            || std::any_of(q.answers.cbegin(), q.answers.cend(),
                           [&](const MoodleAnswer &a) { return tooLong(a.text); }))
            return QStringLiteral("текст длиннее %1 знаков").arg(BankMaxCellChars);
        return QString();
    }

    // The explanation page of a question whose text shows pictures of its own files.
    template <typename Say>
    static BankPage page(const MoodleQuestion &q, const QString &text, Say say)
    {
        BankPage page;
        QSet<QString> taken;
        QSet<QString> seen;
        // Only the question text's pictures; pictures in answers are reported in take and not
        // carried over.
        for (const QString &source : BankHtmlPictures(q.text.text)) {
            // Only sources that point at the question's own files; a source used twice gives one
            // picture.
            if (!source.startsWith(PluginFile) || seen.contains(source))
                continue;
            seen.insert(source);
            // Example: "@@PLUGINFILE@@/my%20pic.png" becomes "/my pic.png", which matches a file
            // with path "/" and name "my pic.png".
            const QString path = QLatin1Char('/') + QUrl::fromPercentEncoding(source.mid(PluginFile.size()).toUtf8());
            const auto file = std::find_if(q.text.files.cbegin(), q.text.files.cend(), [&](const MoodleFile &f) {
                const QString folder = f.path.isEmpty() ? QStringLiteral("/") : f.path;
                return folder + f.name == path;
            });
            // The path without its leading "/", for messages.
            const QString name = path.mid(1);
            if (file == q.text.files.cend()) {
                say(BankFinding::Changed, QStringLiteral("картинки «%1» нет среди файлов вопроса").arg(name));
                continue;
            }
            // Judged by the file's own name, not by the source text.
            if (!IsBankPictureName(file->name)) {
                say(BankFinding::Changed, QStringLiteral("файл «%1» не картинка, не перенесён").arg(name));
                continue;
            }
            QByteArray base64 = file->data.toLatin1();
            // Base64 in the file may be split into lines; the blanks are removed so that
            // AbortOnBase64DecodingErrors does not refuse it.
            base64.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
            const QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(
                base64, QByteArray::AbortOnBase64DecodingErrors);
            // A wrong encoding, bad base64 or empty data drops only this picture, with a finding;
            // the question is still taken.
            if (file->encoding.trimmed() != QLatin1String("base64") || !bytes || bytes.decoded.isEmpty()) {
                say(BankFinding::Changed,
                    QStringLiteral("картинка «%1» не читается: её данные не в base64").arg(name));
                continue;
            }
            // Numbers from 1 name pictures whose own names give no stem; taken keeps the names
            // unique within the page.
            page.pictures.append({SafePictureName(file->name, page.pictures.size() + 1, taken), bytes.decoded});
        }
        // Title and text are set only when a picture was taken; otherwise the page stays empty.
        if (!page.pictures.isEmpty()) {
            page.title = q.name;
            page.text = text;
        }
        return page;
    }

    // Reads the bytes given to the constructor; its position carries over between the read
    // methods.
    QXmlStreamReader m_xml;
    BankRead m_read;
    // Held to BankMaxRows in take.
    int m_questions = 0; // questions so far, taken or not
    // -1 until a category gives a level.
    int m_level = -1;
    QString m_category;
    int m_categoryLine = 0;
    bool m_categoryNoted = false;
};

// ---- Writing ----

// A text as HTML: escaped, the no-break space named, and the blanks HTML would run together or
// drop (a space at the ends or after another blank, every other blank) and the other control
// characters kept as character references.
QString HtmlOf(const QString &text)
{
    // A little room beyond the text for the references added below.
    QString html;
    html.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '<': html += QStringLiteral("&lt;"); break;
        case '>': html += QStringLiteral("&gt;"); break;
        case '&': html += QStringLiteral("&amp;"); break;
        case '"': html += QStringLiteral("&quot;"); break;
        // Written by name, apart from the ordinary blanks handled below.
        case 0x00A0: html += QStringLiteral("&nbsp;"); break;
        // Example: "a  b" keeps the first space and writes the second as "&#32;"; a tab is written
        // "&#9;".
        default:
            // Control characters XML cannot hold go as references too.
            if (c.unicode() < 0x20
                || (c == QLatin1Char(' ')
                    && (i == 0 || i == text.size() - 1 || IsBankHtmlBlank(text.at(i - 1)))))
                html += QStringLiteral("&#%1;").arg(c.unicode());
            else
                html += c;
        }
    }
    return html;
}

void WriteText(QXmlStreamWriter &xml, const QString &element, const QString &html,
               const QVector<BankFile> &files = {})
{
    // The format is always "html": every text given here comes from HtmlOf or is empty.
    xml.writeStartElement(element);
    xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
    xml.writeTextElement(QStringLiteral("text"), html);
    for (const BankFile &file : files) {
        xml.writeStartElement(QStringLiteral("file"));
        xml.writeAttribute(QStringLiteral("name"), file.name);
        // Every file sits at "/", which is what PluginFile followed by the bare name in
        // QuestionHtml points at.
        xml.writeAttribute(QStringLiteral("path"), QStringLiteral("/"));
        xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
        // toBase64 gives only ASCII, so fromLatin1 keeps it exact.
        xml.writeCharacters(QString::fromLatin1(file.bytes.toBase64()));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

void WriteCategory(QXmlStreamWriter &xml, const QString &path)
{
    // A category is written as a pseudo-question of type "category", the form take reads it in.
    xml.writeStartElement(QStringLiteral("question"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
    xml.writeStartElement(QStringLiteral("category"));
    // Read back through allText, which takes the text of the nested <text>.
    xml.writeTextElement(QStringLiteral("text"), path);
    xml.writeEndElement();
    xml.writeEndElement();
}

// The pictures of one question under names unique among them, and its text showing them.
QString QuestionHtml(const QString &question, QVector<BankFile> &pictures)
{
    // The question is the first paragraph; each picture follows in a paragraph of its own.
    QString html = QStringLiteral("<p>%1</p>").arg(HtmlOf(question));
    QSet<QString> taken;
    for (int i = 0; i < pictures.size(); ++i) {
        BankFile &picture = pictures[i];
        picture.name = SafePictureName(picture.name, i + 1, taken);
        // Percent-encoded so that a name with blanks or non-ASCII letters forms a valid source;
        // page() decodes it with fromPercentEncoding.
        html += QStringLiteral("<p><img src=\"%1%2\" alt=\"\"></p>")
                    .arg(PluginFile, QString::fromLatin1(QUrl::toPercentEncoding(picture.name)));
    }
    return html;
}

void WriteQuestion(QXmlStreamWriter &xml, const QuestionRow &row, int number,
                   QVector<BankFile> pictures)
{
    xml.writeStartElement(QStringLiteral("question"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("multichoice"));
    xml.writeStartElement(QStringLiteral("name"));
    xml.writeTextElement(QStringLiteral("text"),
                         QStringLiteral("Уровень %1, вопрос %2").arg(row.level).arg(number));
    xml.writeEndElement();
    // Must run before WriteText: it renames the pictures in this by-value copy, which WriteText
    // then writes.
    const QString html = QuestionHtml(row.QQ, pictures);
    WriteText(xml, QStringLiteral("questiontext"), html, pictures);
    // Written empty: no general feedback is given out.
    WriteText(xml, QStringLiteral("generalfeedback"), QString());
    xml.writeTextElement(QStringLiteral("defaultgrade"), QStringLiteral("1.0000000"));
    xml.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0.3333333"));
    xml.writeTextElement(QStringLiteral("hidden"), QStringLiteral("0"));
    // Written as "true", which IsTrue accepts when the file is read back.
    xml.writeTextElement(QStringLiteral("single"), QStringLiteral("true"));
    xml.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("true"));
    xml.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("abc"));
    // A1 is written with fraction 100 and A2 to A4 with 0, which refusal reads back as one right
    // and three wrong.
    const QString *answers[] = {&row.A1, &row.A2, &row.A3, &row.A4};
    for (const QString *answer : answers) {
        xml.writeStartElement(QStringLiteral("answer"));
        // Compared by address, which picks out A1 even when another answer has the same text.
        xml.writeAttribute(QStringLiteral("fraction"),
                           answer == &row.A1 ? QStringLiteral("100") : QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
        // The text is written straight into <answer>, with the format on <answer> itself, as
        // readAnswer reads it.
        xml.writeTextElement(QStringLiteral("text"), HtmlOf(*answer));
        WriteText(xml, QStringLiteral("feedback"), QString());
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

} // namespace

BankRead ReadMoodleBank(const QByteArray &bytes)
{
    // Size is checked before any parsing.
    CheckBankFileSize(bytes);
    return MoodleReader(bytes).read();
}

QByteArray WriteMoodleBank(const QVector<QuestionRow> &rows, const QString &baseName,
                           const QVector<QVector<BankFile>> &pictures)
{
    // Indices are sorted instead of rows, so each row still finds its pictures by its own index.
    QVector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so questions of one level keep their order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rows.at(a).level < rows.at(b).level; });
    // A category path parts at "/": the base's own name keeps its slashes doubled.
    QString base = baseName.simplified();
    // Example: "a/b" becomes "a//b".
    base.replace(QLatin1Char('/'), QStringLiteral("//"));

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("quiz"));
    int number = 0;
    for (int i = 0; i < order.size(); ++i) {
        const QuestionRow &row = rows.at(order.at(i));
        // A category opens at the first row and at each change of level, and numbering restarts:
        // levels 1, 1, 2 give questions 1 and 2, then 1 again.
        if (i == 0 || row.level != rows.at(order.at(i - 1)).level) {
            number = 0;
            WriteCategory(xml, QStringLiteral("$course$/%1/%2").arg(base).arg(row.level));
        }
        // Rows past the end of pictures get none.
        WriteQuestion(xml, row, ++number,
                      order.at(i) < pictures.size() ? pictures.at(order.at(i)) : QVector<BankFile>());
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}
