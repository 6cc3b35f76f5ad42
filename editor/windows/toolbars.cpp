/*
 * Shared helpers for the editor's tool bars and buttons. Hints go to the tooltip, the status line
 * and the accessible name. MakeToolBar makes a grey bar of fixed height, and AddToolButton inserts
 * buttons before the bar's closing stretch. BindKey hangs a window-wide key action on the button's
 * parent, keeps that action enabled in step with the button through KeyFollowsButton, and adds the
 * key to the button's hints. The file also makes navy labels with a cyan shadow and runs a file
 * dialog that returns the chosen path, or nothing.
 */
#include "toolbars.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

#include <utility>

void SetHint(QWidget *w, const QString &hint)
{
    w->setToolTip(hint);
    QString line = hint;
    // The status line shows one line, so line breaks become spaces there; the tooltip keeps them.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    w->setStatusTip(line);
    // An accessible name set earlier is kept, so buttons named on purpose keep their names.
    if (w->accessibleName().isEmpty())
        w->setAccessibleName(line);
}

namespace {

// Keeps a button's key action enabled as the button is, so that a key whose button is off is
// left to the control that has the focus (Esc to a cell editor, say).
class KeyFollowsButton : public QObject
{
public:
    KeyFollowsButton(QAbstractButton *button, QAction *action)
        : QObject(button), m_action(action)
    {
        action->setEnabled(button->isEnabled());
        button->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange)
            m_action->setEnabled(static_cast<QWidget *>(watched)->isEnabled());
        // Returning false lets the button go on handling every event itself.
        return false;
    }

private:
    QAction *m_action;
};

} // namespace

void BindKey(QAbstractButton *button, const QKeySequence &key, std::function<void()> command)
{
    // The action lives on the button's parent: a tool button with actions of its own would
    // offer them as a menu.
    auto *action = new QAction(button->parentWidget());
    action->setObjectName(button->objectName() + QStringLiteral("Key"));
    action->setShortcut(key);
    // The key works anywhere in the button's window, not only while the bar has focus.
    action->setShortcutContext(Qt::WindowShortcut);
    button->parentWidget()->addAction(action);
    new KeyFollowsButton(button, action);
    QObject::connect(action, &QAction::triggered, button, [button, command] {
        // Checked again here, so a key never clicks a disabled button.
        if (!button->isEnabled())
            return;
        // With a command, the key runs it instead of clicking, so the button's clicked signal is
        // not emitted.
        if (command)
            command();
        else
            button->click();
    });
    // The hints as they were before the first key, and the keys so far.
    if (!button->property("plainToolTip").isValid()) {
        button->setProperty("plainToolTip", button->toolTip());
        button->setProperty("plainStatusTip", button->statusTip());
    }
    const QStringList keys = button->property("keys").toStringList()
        << key.toString(QKeySequence::NativeText);
    button->setProperty("keys", keys);
    const QString named = QStringLiteral(" (%1)").arg(keys.join(QStringLiteral(", ")));
    for (const auto &[plain, set] :
         {std::pair{"plainToolTip", &QWidget::setToolTip},
          std::pair{"plainStatusTip", &QWidget::setStatusTip}}) {
        const QString text = button->property(plain).toString();
        // An empty hint stays empty instead of showing only the key list.
        if (!text.isEmpty())
            (button->*set)(text + named);
    }
    button->setAccessibleDescription(keys.join(QStringLiteral(", ")));
}

QWidget *MakeToolBar(QWidget *parent, const QString &objectName)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(objectName);
    // 45 pixels leaves room for the 40-pixel buttons between the 2-pixel top margin and the
    // 3-pixel bottom margin.
    bar->setFixedHeight(45);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    bar->setPalette(pal);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(5, 2, 0, 3);
    row->setSpacing(0);
    // The stretch stays the last item, so buttons added before it pack to the left in the order
    // they are added.
    row->addStretch(1);
    return bar;
}

QToolButton *AddToolButton(QWidget *toolBar, const QString &objectName, const QString &hint,
                           const QString &icon)
{
    auto *b = new QToolButton(toolBar);
    b->setObjectName(objectName);
    b->setFixedSize(40, 40);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    const QIcon picture(icon);
    // An icon path that loads no picture has no sizes, and then the button shows its hint as text.
    if (picture.availableSizes().isEmpty())
        b->setText(hint);
    else {
        b->setIcon(picture);
        b->setIconSize(QSize(32, 32));
    }
    SetHint(b, hint);
    // Expects a bar made by MakeToolBar, whose layout is a QHBoxLayout that ends with the stretch.
    auto *row = static_cast<QHBoxLayout *>(toolBar->layout());
    row->insertWidget(row->count() - 1, b); // before the closing stretch
    return b;
}

QString EditorPicture(const char *name)
{
    return QStringLiteral(":/pictures/editor/%1.png").arg(QLatin1String(name));
}

void AddToolButtons(QWidget *toolBar, QObject *context,
                    std::initializer_list<ToolCommand> commands)
{
    for (const ToolCommand &c : commands) {
        QToolButton *button = AddToolButton(toolBar, QLatin1String(c.name),
                                            QString::fromUtf8(c.hint), EditorPicture(c.icon));
        // The command is captured by value, so the ToolCommand list may be a temporary.
        QObject::connect(button, &QToolButton::clicked, context,
                         [command = c.command] { command(); });
        // Commands without a key get no binding, and their hints name no key.
        if (!c.key.isEmpty())
            BindKey(button, c.key);
    }
}

QLabel *MakeShadowLabel(QWidget *parent, const QString &objectName, const QString &text,
                        int left, int top)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setBold(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    label->setPalette(pal);
    auto *shadow = new QGraphicsDropShadowEffect(label);
    shadow->setColor(QColor(0x00, 0xff, 0xff));
    shadow->setOffset(1, 1);
    // Zero blur with a one-pixel offset gives a sharp cyan copy of the text, down and to the
    // right.
    shadow->setBlurRadius(0);
    label->setGraphicsEffect(shadow);
    label->setAccessibleName(text);
    // Sized to its text and placed by position, not by a layout.
    label->adjustSize();
    label->move(left, top);
    return label;
}

std::optional<QString> RunFileDialog(QWidget *parent, const FileDialogSetup &setup, bool forSaving,
                                     const QString &objectName)
{
    QFileDialog dialog(parent, setup.title, setup.folder, setup.filter);
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the teacher name a file that does not exist yet. The selection can still be
    // empty, so that case is checked below too.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(setup.defaultSuffix);
    if (!setup.fileName.isEmpty())
        dialog.selectFile(setup.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Only the first selected path is returned.
    return dialog.selectedFiles().constFirst();
}
