#include "toolbars.h"

#include <QFileDialog>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

void SetHint(QWidget *w, const QString &hint)
{
    w->setToolTip(hint);
    QString line = hint;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    w->setStatusTip(line);
    if (w->accessibleName().isEmpty())
        w->setAccessibleName(line);
}

QWidget *MakeToolBar(QWidget *parent, const QString &objectName)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(objectName);
    bar->setFixedHeight(45);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    bar->setPalette(pal);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(5, 2, 0, 3);
    row->setSpacing(0);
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
    if (picture.availableSizes().isEmpty())
        b->setText(hint);
    else {
        b->setIcon(picture);
        b->setIconSize(QSize(32, 32));
    }
    SetHint(b, hint);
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
        QObject::connect(button, &QToolButton::clicked, context,
                         [command = c.command] { command(); });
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
    shadow->setBlurRadius(0);
    label->setGraphicsEffect(shadow);
    label->setAccessibleName(text);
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
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(setup.defaultSuffix);
    if (!setup.fileName.isEmpty())
        dialog.selectFile(setup.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
