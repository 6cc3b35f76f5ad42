#pragma once
// Balloon hints: the tool tips of the application's widgets are shown as a yellow elliptic
// balloon with a tail and a 2-pixel shadow, the text centred.

#include <QWidget>

class BalloonHint : public QWidget
{
    Q_OBJECT
public:
    explicit BalloonHint(QWidget *parent = nullptr);
    // Shows `text` with the tail's tip at the global point `tip`.
    void showAt(const QPoint &tip, const QString &text);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_tailUp = true;
};

// Installs the balloon for the whole application (idempotent). Menu tool tips keep the standard
// look, on a yellow background.
void InstallBalloonHints();
// The balloon on screen, or nullptr.
BalloonHint *CurrentHint();
