#pragma once
// The about box both programs show: icon, product name and version, the version texts, and the
// machine's total physical memory.

#include "systeminfo.h"

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>

// The small dialog font of the original platform, "MS Sans Serif", in `pointSize` points (or
// `pixelSize` pixels when that is above 0). Where it is missing the metric match of Arial takes
// its place: the usual substitutes run so much wider that lines of the fixed layouts would meet.
QFont DialogFont(int pointSize, int pixelSize = 0);

// The modal about box, captioned with the application title, 349 x 279, centred on the screen
// of `parent` (else the primary screen), on top, no title-bar buttons. `info` null: the box
// shows only the icon and the memory line.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    AboutBox(const QString &title, const VersionInfo *info, QWidget *parent = nullptr);
    // The lines of the text block at 70, 55, in order; the memory line is always the last.
    QStringList textLines() const { return m_lines; }

private:
    QStringList m_lines;
};
