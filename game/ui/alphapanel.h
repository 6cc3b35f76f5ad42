#pragma once
// TAlphaPanel: a keypad of character buttons laid out in rows ("123", "456", ...). A press of
// a key emits ValueChange with its character.

#include <QStringList>
#include <QWidget>

class QAbstractButton;

class TAlphaPanel : public QWidget
{
    Q_OBJECT
public:
    // Each row text gives one row of keys; every key's objectName is "Key" + its character.
    explicit TAlphaPanel(const QStringList &rows, QWidget *parent = nullptr);

    QAbstractButton *Key(QChar c) const;

signals:
    void ValueChange(QChar key);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void LayOut();

    QStringList m_rows;
    QList<QAbstractButton *> m_keys;
};
