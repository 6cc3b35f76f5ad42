#pragma once
// The cell editor of the question grid: a line editor that takes at most the field's width and
// lets no "|" and no control character in, so that every saved question reads back as typed.
// The model gets the text only when the field accepts it; a refusal of the table (such as
// "Таблица не активна") goes to the display's error box.

#include <QStyledItemDelegate>
#include <QValidator>

class EditorDisplay;

// Keeps the text of one grid column within what its field accepts.
class FieldValidator : public QValidator
{
    Q_OBJECT
public:
    FieldValidator(int column, QObject *parent = nullptr);
    State validate(QString &text, int &pos) const override;
    void fixup(QString &text) const override;

private:
    int m_column;
};

class FieldDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // `display` must outlive the delegate.
    explicit FieldDelegate(EditorDisplay &display, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

signals:
    // The teacher changed the text of a cell editor of `row` by typing (not when the editor
    // opens): the record goes into editing then, before the text reaches the table.
    void typingStarted(int row);

private:
    EditorDisplay &m_display;
};
