#include "pageparts.h"

#include "qn_msg.h"

#include <QIcon>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

QToolBar *MakePageToolBar(const QString &objectName, QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(objectName);
    bar->setFixedHeight(45);
    bar->setIconSize(QSize(32, 32));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setStyleSheet(QStringLiteral(
        "QToolBar { background: rgb(192, 192, 192); border: none; spacing: 0px;"
        " padding: 0px 0px 0px 5px; }"
        "QToolButton { border: 1px solid transparent; border-radius: 2px; }"
        "QToolButton:hover { border-color: rgb(128, 128, 128); background: rgb(212, 212, 212); }"
        "QToolButton:pressed { background: rgb(170, 170, 170); }"));
    return bar;
}

QToolButton *AddPageButton(QToolBar *bar, const QString &objectName, const QString &picture,
                           const QString &hint)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(objectName);
    button->setIcon(QIcon(QStringLiteral(":/pictures/editor/%1.png").arg(picture)));
    button->setIconSize(QSize(32, 32));
    button->setFixedSize(40, 40);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

void ShowPageError(const std::function<void(const QString &)> &hook, const QString &text,
                   QWidget *parent)
{
    if (hook)
        hook(text);
    else
        ErrorBox(text, parent);
}
