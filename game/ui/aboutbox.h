#pragma once
// The about box of the game: product name and version, the version texts, and the machine's
// total physical memory.

#include <QDialog>
#include <QString>

// The program's version information, built in from the project version.
struct VersionInfo
{
    QString productName;     // "\"Kvizor\""
    QString fileVersion;     // "1.0.0.0"
    QString fileDescription; // "Игровой экзаменатор!"
    QString legalCopyright;
    QString legalTrademarks;
    QString companyName;
};
VersionInfo GameVersionInfo();

// The machine's total physical memory in kilobytes (/proc/meminfo, else sysconf), 0 if unknown.
qint64 TotalMemoryKb();

// The modal about box, captioned with the application title. `info` null: the box shows only
// the icon and the memory line.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    TAboutBox(const QString &title, const VersionInfo *info, QWidget *parent = nullptr);
    // The lines of the text block at 70, 55, in order.
    QStringList TextLines() const { return m_lines; }

private:
    QStringList m_lines;
};
