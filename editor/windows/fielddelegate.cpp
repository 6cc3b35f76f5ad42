#include "fielddelegate.h"

#include "editordisplay.h"
#include "qnerror.h"
#include "worktablemodel.h"

#include <QLineEdit>
#include <QRegularExpression>

FieldValidator::FieldValidator(int column, QObject *parent)
    : QValidator(parent)
    , m_column(column)
{
}

QValidator::State FieldValidator::validate(QString &text, int &) const
{
    if (IsFieldTextAllowed(m_column, text))
        return Acceptable;
    // A level is a sign and digits.
    if (m_column == WorkTable::NN
        && !QRegularExpression(QStringLiteral("^ *[-+]?[0-9]*$")).match(text).hasMatch())
        return Invalid;
    // A forbidden character or an overlong text never gets in; anything else (a level typed
    // half, such as "-") may still become acceptable.
    if (CleanFieldText(text) != text || text.size() > FieldWidth(m_column))
        return Invalid;
    return Intermediate;
}

void FieldValidator::fixup(QString &text) const
{
    text = CleanFieldText(text).left(FieldWidth(m_column));
}

FieldDelegate::FieldDelegate(EditorDisplay &display, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_display(display)
{
}

QWidget *FieldDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                     const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("fieldEditor"));
    editor->setFrame(false);
    editor->setMaxLength(FieldWidth(index.column()));
    editor->setValidator(new FieldValidator(index.column(), editor));
    // createEditor is const, but what the editor hears is the delegate's to tell.
    auto *self = const_cast<FieldDelegate *>(this);
    const int row = index.row();
    connect(editor, &QLineEdit::textEdited, self, [self, row] { emit self->typingStarted(row); });
    return editor;
}

void FieldDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
}

void FieldDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                 const QModelIndex &index) const
{
    const QString text = static_cast<QLineEdit *>(editor)->text();
    if (!IsFieldTextAllowed(index.column(), text))
        return; // a level typed half: the cell keeps its value
    try {
        model->setData(index, text, Qt::EditRole);
    } catch (const QnError &e) {
        m_display.errorBox(e.message());
    }
}
