#include "uifixture.h"

#include "gamefixture.h"
#include "explanationbrowser.h"
#include "gradientbutton.h"
#include "messagewindow.h"
#include "registry.h"
#include "results.h"
#include "scramble.h"
#include "settings.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

UiGame::UiGame(const QVector<QuestionRow> &rows, QSize screen, const QByteArray &layoutIni,
               quint32 seed)
{
    ClearGameSettings();
    SettingWriteFlag(KvizorSection(), QStringLiteral("Звук вкл."), false);
    folder = dir.path() + QLatin1Char('/');
    const QString questionFile = folder + QStringLiteral("lesson.faq");
    if (!rows.isEmpty()) {
        WriteQuestionFile(questionFile, rows);
        Lesson entry;
        entry.questionFile = questionFile;
        SaveLesson(lesson(), entry, folder);
    }
    if (!layoutIni.isEmpty())
        WriteBytes(folder + RegistryFileName(), ReadBytes(folder + RegistryFileName()) + layoutIni);

    store = std::make_unique<FolderStore>(folder);
    form = std::make_unique<GameWindow>(*store, folder, screen);
    // The page view plugin as built; the test programs do not run from the program folder.
    find<ExplanationBrowser>(QStringLiteral("explanationBrowser"))
        ->setPluginFile(QStringLiteral(KVIZOR_TEST_EXPLANATION_PLUGIN));
    engine = std::make_unique<GameEngine>(*form, *store, folder, std::mt19937(seed));
    form->setEngine(engine.get());
    form->promptHook = [this](const QString &caption, const QString &label)
        -> std::optional<QString> {
        prompts << caption + QLatin1Char('|') + label;
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    };
    form->errorHook = [this](const QString &text) { errors << text; };
    form->waitHook = [this](int ms) {
        Seen s;
        s.ms = ms;
        if (MessageWindow *w = CurrentMessageWindow()) {
            s.message = w->text();
            s.messageBackground = w->background();
            s.messageText = w->textColor();
            s.messageCaption = w->windowTitle();
        }
        s.boardShown = find<QWidget>(QStringLiteral("board"))->isVisible();
        s.board = find<QLabel>(QStringLiteral("boardText"))->text();
        for (int k = 1; k <= 4; ++k)
            s.begin[k] = faq(k)->beginColor();
        s.hostPicture = find<QWidget>(QStringLiteral("hostPicture"))->geometry();
        seen << s;
    };
    form->show();
    form->open();
}

UiGame::~UiGame()
{
    form->setEngine(nullptr);
}

GradientButton *UiGame::faq(int k) const
{
    return find<GradientButton>(QStringLiteral("answerButton%1").arg(k));
}

QLineEdit *UiGame::ladder(int level) const
{
    return find<QLineEdit>(QStringLiteral("ladderLine%1").arg(level));
}

bool UiGame::waitForHiddenParts() const
{
    return QTest::qWaitForWindowExposed(form.get())
        && QTest::qWaitFor([this] { return find<QWidget>(QStringLiteral("board")) != nullptr; });
}

QAction *UiGame::action(const char *name) const
{
    return find<QAction>(QLatin1String(name));
}

QAbstractButton *UiGame::tool(const char *name) const
{
    return find<QAbstractButton>(QLatin1String(name));
}

void UiGame::start(const QString &name)
{
    answers = {lesson().toLower(), name};
    action("newGameItem")->trigger();
}

int UiGame::correctOnScreen() const
{
    for (int k = 1; k <= 4; ++k)
        if (faq(k)->text().contains(QStringLiteral("Верно")))
            return k;
    return 0;
}

void UiGame::click(int button)
{
    const int before = level();
    QTest::mouseClick(faq(button), Qt::LeftButton);
    if (level() == before && faq(button)->isVisible())
        QTest::mouseClick(faq(button), Qt::LeftButton); // the host's interjection
}

QString UiGame::result(const QString &name) const
{
    const QString stored = ReadResult(lesson(), name, folder);
    return stored.isEmpty() ? QString() : ScrambleLine(stored);
}

namespace {

void TryAnswer(const std::function<void(QWidget *)> &answer, int triesLeft)
{
    QTimer::singleShot(10, qApp, [answer, triesLeft] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            answer(modal);
        } else if (triesLeft > 0) {
            TryAnswer(answer, triesLeft - 1);
        } else {
            qWarning("no modal window came up");
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                    dialog->reject();
            }
        }
    });
}

} // namespace

void AnswerNextModal(const std::function<void(QWidget *modal)> &answer)
{
    TryAnswer(answer, 500);
}
