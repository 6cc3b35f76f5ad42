#pragma once
// The wait window the question base commands show while they read or write a base: the icon,
// the system facts and the version fields, drawn once on a window without controls.

#include "systemfacts.h"
#include "systeminfo.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

// 349 x 279, not modal, centred on the screen, on top, no title-bar buttons, hourglass cursor.
// Its content is painted once into a picture when it is made; repaints show that picture.
class WaitWindow : public QWidget
{
    Q_OBJECT
public:
    // `version` nullopt: no version fields, only the icon and the system facts.
    WaitWindow(const QString &caption, const SystemFacts &facts,
               const std::optional<VersionInfo> &version, QWidget *parent = nullptr);

    // The drawn content, 349 x 279 less the frame.
    const QPixmap &content() const { return m_content; }
    // The line step: the integer part of 3/2 of the base font's pixel height.
    int lineStep() const { return m_step; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void draw(const SystemFacts &facts, const std::optional<VersionInfo> &version);

    QPixmap m_content;
    int m_step = 0;
};

// Shows the wait window with `caption` (replacing one that is shown) and returns once it is
// drawn on screen: the commands that call it then block the window thread. The facts are this
// machine's and the version fields the editor's.
void ShowWaitWindow(const QString &caption, QWidget *parent = nullptr);
// Destroys the wait window; nothing when there is none.
void CloseWaitWindow();
// The wait window that is shown, else nullptr.
WaitWindow *CurrentWaitWindow();
