#pragma once
// A keypad of character buttons laid out in rows ("123", "456", ...). A press of a key emits
// keyClicked with its character.

#include <QStringList>
#include <QWidget>

class QAbstractButton;

class Keypad : public QWidget
{
    Q_OBJECT
public:
    // Each row text gives one row of keys; every key's objectName is "key" + its character.
    explicit Keypad(const QStringList &rows, QWidget *parent = nullptr);

    QAbstractButton *key(QChar c) const;
    // The keys' captions' size, 9 pixels at first.
    void setKeyFontPixels(int pixels);

signals:
    void keyClicked(QChar key);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();

    QStringList m_rows;
    QList<QAbstractButton *> m_keys;
};
