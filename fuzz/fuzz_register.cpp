// The results register's record reader on any file; then a student's result written into it,
// whose name (any bytes) must come back whole with the count and the grade.
#include "cp1251.h"
#include "fuzzsupport.h"
#include "inifile.h"
#include "qnerror.h"
#include "results.h"

namespace {

constexpr int LessonsChecked = 32;
constexpr int NameLimit = 120;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString folder = ScratchFolder();
    WriteScratch(ResultsPath(folder), bytes);

    QStringList lessons;
    IniListSection(ResultsPath(folder), QString(), lessons);
    for (const QString &lesson : lessons.mid(0, LessonsChecked))
        ReadLessonResults(lesson, folder);

    // The register stores names as CP1251 in capitals, characters outside it as '?'.
    const QString name = FromCp1251(bytes.left(NameLimit));
    const QString expected = FromCp1251(ToCp1251(UpperCp1251(name)));
    const QString lesson = QStringLiteral("ИНФ-1");
    try {
        WriteResult(lesson, name, 7, QStringLiteral("Хорошо"), folder);
    } catch (const QnError &) {
        Expect(false, "a result was refused");
    }
    bool found = false;
    for (const ResultRecord &record : ReadLessonResults(lesson, folder)) {
        found = found || (record.name == expected && record.count == QStringLiteral("7")
                          && record.grade == QStringLiteral("Хорошо"));
    }
    Expect(found, "the written result does not read back whole");
    return 0;
}
