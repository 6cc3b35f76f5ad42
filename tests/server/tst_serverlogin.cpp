// A teacher's login asked by the editor's dialog when the server refuses the connection for want
// of a password or for a wrong one, against a real server whose teachers log in with passwords.

#include "serverlogindialog.h"
#include "serverstore.h"
#include "throwawayserver.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// What a teacher types into one login dialog; an empty login cancels it.
struct Answer
{
    QString user;
    QString password;
};

// What one shown dialog said.
struct Shown
{
    QString server;
    QString reason;
    QString user;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget *parent = nullptr;
};

// Answers the login dialogs as they come, in order, and notes what each showed.
class Teacher : public QObject
{
public:
    // A teacher who answers each dialog `afterMs` after it shows, or a little later.
    explicit Teacher(QVector<Answer> answers, int afterMs = 10) : answers_(std::move(answers))
    {
        timer_.setInterval(afterMs);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { answerShownDialog(); });
        timer_.start();
    }

    QVector<Shown> shown;

private:
    void answerShownDialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<ServerLoginDialog *>(w);
            if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool())
                continue;
            dialog->setProperty("answered", true);
            shown.append({dialog->findChild<QLabel *>(QStringLiteral("serverAddressLabel"))->text(),
                          dialog->findChild<QLabel *>(QStringLiteral("loginReasonLabel"))->text(),
                          dialog->findChild<QLineEdit *>(QStringLiteral("loginEdit"))->text(),
                          dialog->windowModality(), dialog->parentWidget()});
            const Answer answer = answers_.value(shown.size() - 1);
            if (answer.user.isEmpty()) {
                dialog->findChild<QPushButton *>(QStringLiteral("cancelLoginButton"))->click();
                continue;
            }
            // Typed as a whole: key clicks cannot carry Cyrillic letters.
            dialog->findChild<QLineEdit *>(QStringLiteral("loginEdit"))->setText(answer.user);
            dialog->findChild<QLineEdit *>(QStringLiteral("passwordEdit"))->setText(answer.password);
            dialog->findChild<QPushButton *>(QStringLiteral("logInButton"))->click();
        }
    }

    QVector<Answer> answers_;
    QTimer timer_;
};

// A password with what quoting and Qt's driver options could spoil: a quote, a blank, a ";".
const QString kPassword = QStringLiteral("Пароль уч'ителя;7");

} // namespace

class ServerLoginTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ThrowAwayServer> server_;
    QWidget window_;
    QTemporaryDir seatDir_;
    QTemporaryDir noPasswordFile_;

    // The teacher's connection as a school gives it: no password, optionally no user either.
    QString connection(const QString &user) const
    {
        QString text = QStringLiteral("host=%1 dbname=kvizor")
                           .arg(QuotedConnectionValue(server_->socketFolder()));
        if (!user.isEmpty())
            text += QStringLiteral(" user=") + QuotedConnectionValue(user);
        return text;
    }
    std::unique_ptr<ServerStore> store(const QString &connection)
    {
        auto made = std::make_unique<ServerStore>(connection, seatDir_.filePath("queue"),
                                                  seatDir_.filePath("cache"));
        made->setLoginAsker([this](ServerLogin &login) { return AskServerLogin(login, &window_); });
        return made;
    }

private slots:
    void initTestCase()
    {
        // No ~/.pgpass unless a case gives one.
        qputenv("PGPASSFILE", noPasswordFile_.filePath("none").toLocal8Bit());
        try {
            server_ = std::make_unique<ThrowAwayServer>();
            server_->addTeacher(QStringLiteral("petrova"));
            server_->addTeacher(QStringLiteral("orlov"));
            server_->psql(server_->ownerConnection(),
                          QStringLiteral("ALTER ROLE petrova PASSWORD '%1';"
                                         "INSERT INTO kvizor.lessons (code) VALUES ('ЛИТ-5')")
                              .arg(QString(kPassword).replace(QLatin1Char('\''),
                                                              QLatin1String("''"))));
        } catch (const std::runtime_error &e) {
            QFAIL(e.what());
        }
        window_.show();
    }

    void askedUntilTheServerLetsTheTeacherIn_data()
    {
        QTest::addColumn<QString>("user"); // the connection string's user
        QTest::addColumn<QVector<Answer>>("answers");
        QTest::addColumn<QStringList>("reasons"); // the start of each dialog's reason
        const QString asks = QStringLiteral("Сервер просит войти под своим именем");
        const QString refused = QStringLiteral("Сервер не принял имя или пароль");
        QTest::newRow("no password") << "petrova" << QVector<Answer>{{"petrova", kPassword}}
                                     << QStringList{asks};
        QTest::newRow("a wrong password, then the right one")
            << "petrova" << QVector<Answer>{{"petrova", "teacher"}, {"petrova", kPassword}}
            << QStringList{asks, refused};
        QTest::newRow("an empty password, then the right one")
            << "petrova" << QVector<Answer>{{"petrova", ""}, {"petrova", kPassword}}
            << QStringList{asks, refused};
        QTest::newRow("another teacher's own login")
            << "petrova" << QVector<Answer>{{"orlov", "teacher"}} << QStringList{asks};
        QTest::newRow("a wrong login, then a right one")
            << "petrova" << QVector<Answer>{{"nobody-here", "x"}, {"orlov", "teacher"}}
            << QStringList{asks, refused};
    }
    void askedUntilTheServerLetsTheTeacherIn()
    {
        QFETCH(QString, user);
        QFETCH(QVector<Answer>, answers);
        QFETCH(QStringList, reasons);
        const auto teacherStore = store(connection(user));
        Teacher teacher(answers);
        try {
            QCOMPARE(teacherStore->lessonCodes(), QStringList{QStringLiteral("ЛИТ-5")});
        } catch (const QnError &e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(teacher.shown.size(), reasons.size());
        for (int i = 0; i < reasons.size(); ++i) {
            const Shown &shown = teacher.shown[i];
            QCOMPARE(shown.server, QStringLiteral("Сервер: ") + teacherStore->where());
            QVERIFY2(shown.reason.startsWith(reasons[i]), qPrintable(shown.reason));
            QCOMPARE(shown.modality, Qt::WindowModal);
            QCOMPARE(shown.parent, &window_);
            // The login tried last is offered again.
            QCOMPARE(shown.user, i == 0 ? user : answers[i - 1].user);
        }
        // The teacher's rights: clearing needs a teacher's login, which the seats' would not have.
        teacherStore->clearLesson(QStringLiteral("ЛИТ-5"));
        // A connection lost is made again with the same login, without asking.
        server_->stop();
        server_->start();
        QCOMPARE(teacherStore->lessonCodes(), QStringList{QStringLiteral("ЛИТ-5")});
        QCOMPARE(teacher.shown.size(), reasons.size());
    }

    void libpqLogsInWithoutAsking_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("passwordFile"); // the .pgpass's line, none when empty
        // (A password with ";" cannot stand in a connection string: Qt's driver cuts it there.)
        QTest::newRow("password in the connection string")
            << QStringLiteral(" user=orlov password=teacher") << QString();
        QTest::newRow(".pgpass") << QStringLiteral(" user=petrova")
                                 << QStringLiteral("*:*:*:petrova:") + QString(kPassword).replace(
                                        QLatin1Char(':'), QLatin1String("\\:"));
    }
    void libpqLogsInWithoutAsking()
    {
        QFETCH(QString, connection);
        QFETCH(QString, passwordFile);
        QTemporaryDir home;
        if (!passwordFile.isEmpty()) {
            QFile file(home.filePath(".pgpass"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(passwordFile.toUtf8() + "\n");
            file.close();
            QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::WriteOwner);
            qputenv("PGPASSFILE", file.fileName().toLocal8Bit());
        }
        int asked = 0;
        ServerStore teacherStore(this->connection(QString()) + connection,
                                 seatDir_.filePath("queue"), seatDir_.filePath("cache"));
        teacherStore.setLoginAsker([&asked](ServerLogin &) { return ++asked, false; });
        try {
            QCOMPARE(teacherStore.lessonCodes(), QStringList{QStringLiteral("ЛИТ-5")});
        } catch (const QnError &e) {
            QFAIL(qPrintable(e.message()));
        }
        qputenv("PGPASSFILE", noPasswordFile_.filePath("none").toLocal8Bit());
        QCOMPARE(asked, 0);
    }

    void cancelLeavesTheServersDataUnreachable()
    {
        const auto teacherStore = store(connection(QStringLiteral("petrova")));
        Teacher teacher({{}, {"petrova", kPassword}});
        try {
            teacherStore->lessonCodes();
            QFAIL("a cancelled login let the command run");
        } catch (const ServerUnreachable &e) {
            QVERIFY2(e.message().contains(teacherStore->where())
                         && e.message().contains(QStringLiteral("недоступны")),
                     qPrintable(e.message()));
        }
        // The next command asks again.
        QCOMPARE(teacherStore->lessonCodes(), QStringList{QStringLiteral("ЛИТ-5")});
        QCOMPARE(teacher.shown.size(), 2);
    }

    void aServerThatIsAwayIsNotALoginMatter()
    {
        int asked = 0;
        ServerStore away(QStringLiteral("host=%1 port=1 dbname=kvizor user=petrova")
                             .arg(QuotedConnectionValue(seatDir_.path())),
                         seatDir_.filePath("queue"), seatDir_.filePath("cache"));
        away.setLoginAsker([&asked](ServerLogin &) { return ++asked, false; });
        QVERIFY_THROWS_EXCEPTION(ServerUnreachable, away.lessonCodes());
        QCOMPARE(asked, 0);
    }

    // A teacher watching the class: after a restart of the server that now refuses the password,
    // the teacher's next command asks once, and the watch asks nothing while that dialog waits
    // for a slow answer; it goes on with the new login, and after the next restart it logs in
    // again by itself. Refused while only watching, it asks once, and not again once cancelled.
    void aWatchLogsInAgainWithoutAsking()
    {
        const auto teacherStore = store(connection(QStringLiteral("orlov")));
        Teacher teacher({{"orlov", "teacher"}, {"orlov", "новый пароль"}, {}}, 2500);
        QStringList heard;
        QVERIFY(teacherStore->watchResults([&heard](const QString &lesson) { heard << lesson; }));
        QCOMPARE(teacher.shown.size(), 1);
        const auto restart = [this] {
            server_->stop();
            server_->start();
        };

        server_->psql(server_->ownerConnection(), QStringLiteral("ALTER ROLE orlov PASSWORD 'новый пароль'"));
        restart();
        QCOMPARE(teacherStore->lessonCodes(), QStringList{QStringLiteral("ЛИТ-5")});
        QCOMPARE(teacher.shown.size(), 2);
        QVERIFY2(teacher.shown[1].reason.startsWith(QStringLiteral("Сервер не принял имя или пароль")),
                 qPrintable(teacher.shown[1].reason));
        server_->psql(server_->ownerConnection(), QStringLiteral("NOTIFY kvizor_games, 'ЛИТ-5'"));
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains(QStringLiteral("ЛИТ-5")), 5000);

        restart();
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains(QString()), 10000);
        server_->psql(server_->ownerConnection(), QStringLiteral("NOTIFY kvizor_games, 'ЛИТ-6'"));
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains(QStringLiteral("ЛИТ-6")), 5000);
        QCOMPARE(teacher.shown.size(), 2);

        // Refused again while only watching: the watch asks once; cancelled, it asks no more.
        server_->psql(server_->ownerConnection(), QStringLiteral("ALTER ROLE orlov PASSWORD 'teacher'"));
        restart();
        QTRY_COMPARE_WITH_TIMEOUT(teacher.shown.size(), 3, 10000);
        QTest::qWait(5000);
        QCOMPARE(teacher.shown.size(), 3);
    }

    void thePasswordIsNeverWritten()
    {
        {
            const auto teacherStore = store(connection(QStringLiteral("petrova")));
            Teacher teacher({{"petrova", kPassword}});
            QCOMPARE(teacherStore->lessonCodes(), QStringList{QStringLiteral("ЛИТ-5")});
            QCOMPARE(teacher.shown.size(), 1);
        }
        // Nowhere in the test's home (settings, data and cache folders) nor beside the store.
        const QByteArray password = kPassword.toUtf8();
        for (const QString &top : {QDir::homePath(), seatDir_.path()}) {
            QDirIterator it(top, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                if (file.open(QIODevice::ReadOnly))
                    QVERIFY2(!file.readAll().contains(password), qPrintable(file.fileName()));
            }
        }
    }
};

QTEST_MAIN(ServerLoginTest)
#include "tst_serverlogin.moc"
