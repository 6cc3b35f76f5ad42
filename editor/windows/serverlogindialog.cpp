/*
 * Builds the dialog that asks a teacher for a login on a school's server. Two plain-text labels
 * show the server's address and the reason for asking, and a form holds the login and a masked
 * password, with Войти, Отмена and Справка buttons. AskServerLogin runs the dialog modally. Only
 * when the dialog is accepted does it write the trimmed login and the password as typed back into
 * the ServerLogin it was given; on cancel that struct is left as it came in.
 */
#include "serverlogindialog.h"

#include "helpcommands.h"
#include "spokenlabel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ServerLoginDialog::ServerLoginDialog(const ServerLogin &login, QWidget *parent)
    : QDialog(parent), m_user(new QLineEdit(login.user, this)), m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("serverLoginDialog"));
    setWindowTitle(QStringLiteral("Вход на сервер"));
    setAccessibleName(QStringLiteral("Вход преподавателя на сервер"));

    auto *server = new QLabel(QStringLiteral("Сервер: %1").arg(login.server), this);
    server->setObjectName(QStringLiteral("serverAddressLabel"));
    MakeSpokenLabel(server, QStringLiteral("Адрес сервера"));
    server->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text, so that an address with characters such as '<' or '&' shows as written and is
    // not taken as rich text.
    server->setTextFormat(Qt::PlainText);

    // refusedBefore picks the wording: a repeat ask after the server turned down the name or
    // password, or a first ask because the server wants a login. The server's reason is appended
    // in both cases.
    const QString why = login.refusedBefore
        ? QStringLiteral("Сервер не принял имя или пароль: %1").arg(login.reason)
        : QStringLiteral("Сервер просит войти под своим именем: %1").arg(login.reason);
    auto *reason = new QLabel(why, this);
    reason->setObjectName(QStringLiteral("loginReasonLabel"));
    MakeSpokenLabel(reason, QStringLiteral("Причина"));
    reason->setTextFormat(Qt::PlainText);
    reason->setWordWrap(true);

    m_user->setObjectName(QStringLiteral("loginEdit"));
    m_user->setAccessibleName(QStringLiteral("Имя входа преподавателя"));
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setAccessibleName(QStringLiteral("Пароль"));
    m_password->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Имя входа:"), m_user);
    form->addRow(QStringLiteral("&Пароль:"), m_password);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("Войти"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("logInButton"));
    ok->setAccessibleName(QStringLiteral("Войти"));
    // Default button, so Enter in either field accepts the dialog.
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelLoginButton"));
    cancel->setAccessibleName(QStringLiteral("Отмена"));
    QPushButton *help = buttons->addButton(QStringLiteral("Справка"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("loginHelpButton"));
    help->setAccessibleName(QStringLiteral("Справка о входе на сервер"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { ShowPageHelp(kServerLoginHelpContext, this); });

    // Wide enough for an address and libpq's reason on a line or two.
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(server);
    layout->addWidget(reason);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Focus goes to the first field still to fill: the login when none is known, otherwise the
    // password, which always starts empty here.
    if (login.user.isEmpty())
        m_user->setFocus();
    else
        m_password->setFocus();
}

QString ServerLoginDialog::user() const
{
    // Trimmed, so stray spaces around the name are not passed on. The password is returned exactly
    // as typed, since spaces in it can matter.
    return m_user->text().trimmed();
}

QString ServerLoginDialog::password() const
{
    return m_password->text();
}

bool AskServerLogin(ServerLogin &login, QWidget *parent)
{
    ServerLoginDialog dialog(login, parent);
    // With a parent, only that window is blocked; with none, the whole application waits.
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached only on acceptance, so a cancelled dialog never touches `login`.
    login.user = dialog.user();
    login.password = dialog.password();
    return true;
}
