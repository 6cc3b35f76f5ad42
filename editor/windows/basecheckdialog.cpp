/*
 * Shows the findings of a base check as a non-modal list and turns a click or Enter on a line into
 * recordChosen with that finding's record row. The constructor copies the findings and adds one
 * list line per finding in the same order, so list row n is finding n, and choose maps a line back
 * through that copy. Findings with a negative row are listed but choosing them emits nothing.
 */
#include "basecheckdialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Enter on a line of the list chooses it, as a click does. (The list's own activation is not
// used: a double click would choose the line twice, a single click not at all in some styles.)
class FindingList : public QListWidget
{
public:
    FindingList(std::function<void(int)> choose, QWidget *parent)
        : QListWidget(parent), m_choose(std::move(choose))
    {
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
            m_choose(currentRow());
            return;
        }
        // Every other key, such as the arrows that move the current line, keeps the list's usual
        // handling.
        QListWidget::keyPressEvent(event);
    }

private:
    std::function<void(int)> m_choose;
};

QString LineText(const BaseFinding &f)
{
    // A negative row names no record, so the text stands alone; otherwise the row is shown counted
    // from one, so row 4 at level 3 reads as level 3, record 5.
    if (f.row < 0)
        return f.text;
    return QStringLiteral("Уровень %1, запись %2: %3").arg(f.level).arg(f.row + 1).arg(f.text);
}

} // namespace

BaseCheckDialog::BaseCheckDialog(const QVector<BaseFinding> &findings, QWidget *parent)
    : QDialog(parent), m_findings(findings), m_list(new FindingList([this](int line) { choose(line); }, this))
{
    setObjectName(QStringLiteral("baseCheckDialog"));
    setWindowTitle(QStringLiteral("Проверка базы вопросов"));
    setModal(false);
    resize(560, 320);

    auto *summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("baseCheckSummary"));
    summary->setWordWrap(true);
    // The click hint is added only when at least one line can lead somewhere.
    const bool anyRecord = std::any_of(findings.begin(), findings.end(),
                                       [](const BaseFinding &f) { return f.row >= 0; });
    QString text = findings.isEmpty() ? QStringLiteral("Ошибок не найдено: база готова для игры.")
                                      : QStringLiteral("Найдено замечаний: %1.").arg(findings.size());
    if (anyRecord)
        text += QStringLiteral(" Щелчок по строке открывает запись.");
    summary->setText(text);

    m_list->setObjectName(QStringLiteral("baseCheckList"));
    for (const BaseFinding &f : findings) {
        auto *item = new QListWidgetItem(LineText(f), m_list);
        item->setToolTip(item->text());
    }
    m_list->setAccessibleName(QStringLiteral("Замечания проверки"));
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(m_list->row(item)); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    // Close is kept from becoming the default button, so Enter is left to the list.
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
}

void BaseCheckDialog::choose(int line)
{
    // row() gives -1 for an item not in the list, and record-less findings have a negative row;
    // both are dropped here.
    if (line < 0 || line >= m_findings.size() || m_findings.at(line).row < 0)
        return;
    emit recordChosen(m_findings.at(line).row);
}
