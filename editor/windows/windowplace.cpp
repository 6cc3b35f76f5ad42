#include "windowplace.h"

#include "qnerror.h"
#include "settings.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

const QString &Section()
{
    static const QString s = QStringLiteral("Dremix");
    return s;
}

// How much of a window must lie on a screen for the teacher to reach its caption and drag it.
constexpr int HoldWidth = 100;
constexpr int HoldHeight = 30;

QList<int> ParseWidths(const QString &text)
{
    QList<int> widths;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int width = part.trimmed().toInt(&ok);
        if (!ok || width < 1)
            return {};
        widths << width;
    }
    return widths;
}

} // namespace

EditorWindowMemory ReadEditorWindowMemory()
{
    EditorWindowMemory memory;
    try {
        // A place needs all four numbers; one missing or not a number leaves the first place.
        constexpr int None = std::numeric_limits<int>::min();
        const int left = SettingReadNumber(Section(), QStringLiteral("Left"), None);
        const int top = SettingReadNumber(Section(), QStringLiteral("Top"), None);
        const int width = SettingReadNumber(Section(), QStringLiteral("Width"), 0);
        const int height = SettingReadNumber(Section(), QStringLiteral("Height"), 0);
        if (left != None && top != None && width > 0 && height > 0)
            memory.place = QRect(left, top, width, height);
        memory.maximized = SettingReadFlag(Section(), QStringLiteral("Maximized"), false);
        memory.columnWidths =
            ParseWidths(SettingReadText(Section(), QStringLiteral("Columns"), QString()));
        memory.recordHeight = std::max(
            SettingReadNumber(Section(), QStringLiteral("RecordHeight"), -1), -1);
    } catch (const QnError &) {
        // A value of another type (written by hand): what was read so far stands.
    }
    return memory;
}

void WriteEditorWindowMemory(const EditorWindowMemory &memory)
{
    try {
        if (memory.place) {
            SettingWriteNumber(Section(), QStringLiteral("Left"), memory.place->x());
            SettingWriteNumber(Section(), QStringLiteral("Top"), memory.place->y());
            SettingWriteNumber(Section(), QStringLiteral("Width"), memory.place->width());
            SettingWriteNumber(Section(), QStringLiteral("Height"), memory.place->height());
        }
        SettingWriteFlag(Section(), QStringLiteral("Maximized"), memory.maximized);
        QStringList widths;
        for (int width : memory.columnWidths)
            widths << QString::number(width);
        SettingWriteText(Section(), QStringLiteral("Columns"), widths.join(QLatin1Char(',')));
        SettingWriteNumber(Section(), QStringLiteral("RecordHeight"), memory.recordHeight);
    } catch (const QnError &) {
        // Nothing the teacher made is lost; the window opens at its last stored size.
    }
}

void ForgetEditorWindowMemory()
{
    SettingEraseSection(Section());
}

QRect PlaceOnScreens(const QRect &place, const QList<QRect> &screens, const QRect &primary)
{
    const bool reachable = std::any_of(screens.begin(), screens.end(), [&](const QRect &screen) {
        const QRect seen = place & screen;
        return seen.width() >= std::min(HoldWidth, place.width())
            && seen.height() >= std::min(HoldHeight, place.height());
    });
    if (reachable)
        return place;
    QRect centred(QPoint(0, 0), place.size().boundedTo(primary.size()));
    centred.moveCenter(primary.center());
    return centred;
}
