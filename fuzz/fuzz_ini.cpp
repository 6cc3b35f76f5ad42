// The INI store's reader on any file; then one write into it, which must be read back and must
// leave every other section as it was.
#include "cp1251.h"
#include "fuzzsupport.h"
#include "inifile.h"
#include "qnerror.h"

#include <QMap>

namespace {

constexpr int SectionsChecked = 32;

bool SameEntries(const QVector<IniEntry> &a, const QVector<IniEntry> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).key != b.at(i).key || a.at(i).value != b.at(i).value)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = ScratchFolder() + QStringLiteral("vorbal.ini");
    WriteScratch(file, QByteArray(reinterpret_cast<const char *>(data), int(size)));

    const QString target = QStringLiteral("Уроки");
    QStringList sections;
    IniListSection(file, QString(), sections);
    // Sections by their name as the store compares names (CP1251 capitals), the first of each.
    QMap<QString, QPair<QString, QVector<IniEntry>>> before;
    for (const QString &section : sections.mid(0, SectionsChecked)) {
        IniCountSectionLines(file, section);
        IniReadNumber(file, section, QStringLiteral("Width"), 0);
        const QString name = UpperCp1251(section);
        if (name != UpperCp1251(target) && !before.contains(name))
            before.insert(name, {section, IniReadSection(file, section)});
    }

    try {
        IniWriteText(file, target, QStringLiteral("ИНФ-1"), QStringLiteral("Информатика"));
    } catch (const QnError &) {
        Expect(false, "a write into an existing file was refused");
    }
    Expect(IniReadText(file, target, QStringLiteral("инф-1"), QString()) == QStringLiteral("Информатика"),
           "the written value does not read back");
    for (const auto &[section, entries] : before)
        Expect(SameEntries(IniReadSection(file, section), entries), "a write changed another section");
    return 0;
}
