/*
 * Keeps per-user settings as text through QSettings in the native format, with a fixed
 * organisation name and the section as the application name; each call opens its own QSettings
 * object. Numbers are written with QString::number and read back through ParseDecimal, and flags
 * travel as "1" or "0" through the number path. Every write goes through WriteTexts, which syncs
 * and throws QnError when the store reports an error. Reads throw only when a stored value is
 * neither text nor a byte array.
 */
#include "settings.h"

#include "atomicfile.h"
#include "qnerror.h"

#include <QSettings>

namespace {

// Section "Kvizor" lives in ~/.config/Tarnel/Kvizor.conf on Linux, HKCU\Software\Tarnel\Kvizor on
// Windows; the file or key appears with the first write, never on reading.
void WriteTexts(const QString &section, const QVector<QPair<QString, QString>> &values)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarnel"),
                    section);
    for (const auto &value : values)
        store.setValue(value.first, value.second);
    store.sync();
    // The status is checked after sync(), so a failure to write the file or key surfaces here as a
    // QnError.
    if (store.status() != QSettings::NoError)
        throw QnError(QStringLiteral("Failed to create key %1").arg(section));
}

void WriteText(const QString &section, const QString &key, const QString &text)
{
    // A single value takes the same path, so it gets the same sync and the same error.
    WriteTexts(section, {{key, text}});
}

} // namespace

QString SettingReadText(const QString &section, const QString &key, const QString &def)
{
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarnel"),
                          section);
    // A missing key returns `def` without the type check; a stored empty string counts as present
    // and comes back empty.
    if (!store.contains(key))
        return def;
    const QVariant value = store.value(key);
    // Only text and byte-array values pass; any other stored type, such as an integer or a list,
    // throws instead of being converted.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        throw QnError(QStringLiteral("Invalid data type for '%1'").arg(key));
    return value.toString();
}

void SettingWriteText(const QString &section, const QString &key, const QString &text)
{
    WriteText(section, key, text);
}

void SettingEraseSection(const QString &section)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarnel"),
                    section);
    // clear() removes every key of this section's store; sync() then writes the emptied store out.
    store.clear();
    store.sync();
}

int SettingReadNumber(const QString &section, const QString &key, int def)
{
    // The null default marks a missing key, which gives `def` without parsing; a text that
    // ParseDecimal rejects also gives `def`. An error thrown by SettingReadText is not caught
    // here.
    const QString text = SettingReadText(section, key, QString());
    int number = 0;
    return !text.isNull() && ParseDecimal(text, number) ? number : def;
}

void SettingWriteNumber(const QString &section, const QString &key, int value)
{
    WriteText(section, key, QString::number(value));
}

void SettingWriteNumbers(const QString &section, const QVector<QPair<QString, int>> &values)
{
    QVector<QPair<QString, QString>> texts;
    for (const auto &value : values)
        texts.append({value.first, QString::number(value.second)});
    // All numbers are converted first and then written with a single sync, so a failing store
    // throws once, after every value was set.
    WriteTexts(section, texts);
}

bool SettingReadFlag(const QString &section, const QString &key, bool def)
{
    // `def` is mapped to 1 or 0 so that a missing key reads back as `def`; any stored number other
    // than 0 reads true.
    return SettingReadNumber(section, key, def ? 1 : 0) != 0;
}

void SettingWriteFlag(const QString &section, const QString &key, bool value)
{
    WriteText(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
