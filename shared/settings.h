#pragma once
// The per-user settings store: QSettings with organisation "Tarnel" and the section as the
// application name (section "Kvizor": ~/.config/Tarnel/Kvizor.conf on Linux,
// HKCU\Software\Tarnel\Kvizor on Windows). Every value is stored as text.

#include <QPair>
#include <QString>
#include <QVector>

// The stored text, or `def` when the section or value is missing.
QString SettingReadText(const QString &section, const QString &key, const QString &def);
void SettingWriteText(const QString &section, const QString &key, const QString &text);
// Forgets every value of the section.
void SettingEraseSection(const QString &section);
// The stored decimal number, or `def` when the section or value is missing or not a number.
int SettingReadNumber(const QString &section, const QString &key, int def);
void SettingWriteNumber(const QString &section, const QString &key, int value);
// Several numbers in one write of the store.
void SettingWriteNumbers(const QString &section, const QVector<QPair<QString, int>> &values);
// Any number other than 0 is yes; stored as "1" or "0".
bool SettingReadFlag(const QString &section, const QString &key, bool def);
void SettingWriteFlag(const QString &section, const QString &key, bool value);

inline const QString &KvizorSection()
{
    static const QString s = QStringLiteral("Kvizor");
    return s;
}
