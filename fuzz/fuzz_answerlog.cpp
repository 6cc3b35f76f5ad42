// The answer log's reader on any file: it never fails, every answer it takes comes back the same
// through the writer, and an answer appended to the file (torn or not) reads back as its last one.
#include "answerlog.h"
#include "fuzzsupport.h"
#include "qnerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString folder = ScratchFolder();
    WriteScratch(AnswerLogPath(folder), bytes);

    const AnswerLog log = ReadAnswerLog(QString(), folder);
    for (const AnswerRecord &answer : log.answers) {
        std::optional<AnswerRecord> again;
        try {
            again = ParseAnswerLine(AnswerLine(answer));
        } catch (const QnError &) {
            Expect(false, "an answer read from the log cannot be written");
        }
        Expect(again && *again == answer, "an answer does not come back the same through the writer");
    }
    Expect(log.tornTail == (!bytes.isEmpty() && !bytes.endsWith('\n')), "a torn last line was missed");

    AnswerRecord fresh;
    fresh.lesson = QStringLiteral("ИНФ-1");
    fresh.studentKey = QStringLiteral("C0C1");
    fresh.questionFile = QStringLiteral("база.faq");
    fresh.digest = QuestionDigest(QStringLiteral("Вопрос"), QStringLiteral("Ответ"));
    fresh.level = 3;
    fresh.choice = AnswerChoice::Third;
    AppendAnswer(fresh, folder);
    const AnswerLog after = ReadAnswerLog(QString(), folder);
    Expect(!after.answers.isEmpty() && after.answers.last() == fresh, "an appended answer does not read back");
    // A torn last line that was a whole answer short of its line break only reads once it is ended.
    const qsizetype added = after.answers.size() - log.answers.size();
    Expect(added == 1 || (added == 2 && log.tornTail), "an append changed the answers before it");
    Expect(after.answers.mid(0, log.answers.size()) == log.answers, "an append changed the answers before it");
    return 0;
}
