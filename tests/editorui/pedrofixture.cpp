/*
 * Implements the scripted window: each question box is written to `asked` with its kind, then
 * answered by taking the first entry of its answer list, and an empty list records the text in
 * `unexpected` and answers No or Cancel. Both file dialogs draw from one shared `files` list. The
 * fixture's folder paths are built before the window because members are initialised in
 * declaration order, and opening a base queues its path before the click so the dialog finds it.
 */
#include "pedrofixture.h"

#include "questionfile.h"
#include "testsupport.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

ScriptedPedro::ScriptedPedro(const QString &programFolder, const QString &tempFolder)
    : TFPedro(programFolder, tempFolder)
{
}

bool ScriptedPedro::askYesNo(const QString &text)
{
    asked << QStringLiteral("yesno: ") + text;
    if (yesNo.isEmpty()) {
        unexpected << text;
        return false;
    }
    return yesNo.takeFirst();
}

bool ScriptedPedro::askOkCancel(const QString &text)
{
    asked << QStringLiteral("okcancel: ") + text;
    if (okCancel.isEmpty()) {
        unexpected << text;
        return false;
    }
    return okCancel.takeFirst();
}

YesNoCancel ScriptedPedro::askYesNoCancel(const QString &text)
{
    asked << QStringLiteral("yesnocancel: ") + text;
    if (yesNoCancel.isEmpty()) {
        unexpected << text;
        return YesNoCancel::Cancel;
    }
    return yesNoCancel.takeFirst();
}

void ScriptedPedro::errorBox(const QString &text)
{
    errors << text;
}

void ScriptedPedro::infoBox(const QString &text)
{
    infos << text;
}

// Each setup is kept in `dialogs` before answering, so a test can check titles even of unscripted
// dialogs; a scripted nullopt cancels like an empty list but leaves nothing in `unexpected`.
std::optional<QString> ScriptedPedro::nextFile(const FileDialogSetup &setup)
{
    dialogs << setup;
    if (files.isEmpty()) {
        unexpected << setup.title;
        return std::nullopt;
    }
    return files.takeFirst();
}

std::optional<QString> ScriptedPedro::chooseOpenFile(const FileDialogSetup &setup)
{
    return nextFile(setup);
}

std::optional<QString> ScriptedPedro::chooseSaveFile(const FileDialogSetup &setup)
{
    return nextFile(setup);
}

void ScriptedPedro::showWait(const QString &caption)
{
    waitCaptions << caption;
    // The real wait window is shown first; any other visible top-level window then titled with the
    // caption counts as seen.
    TFPedro::showWait(caption);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->windowTitle() == caption)
            waitTitlesSeen << caption;
}

void TypeText(QWidget *w, const QString &text)
{
    // Each character goes as its own click with Key_unknown and the character as text, so
    // non-ASCII letters arrive as typed.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

PedroFixture::PedroFixture()
    : programFolder(programDir.path() + QLatin1Char('/'))
    , tempFolder(tempDir.path() + QLatin1Char('/'))
    , window(new ScriptedPedro(programFolder, tempFolder))
{
    window->show();
    // The test's clicks can only reach the window once it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

PedroFixture::~PedroFixture()
{
    delete window;
}

QToolButton *PedroFixture::button(const QString &name) const
{
    return find<QToolButton>(name);
}

void PedroFixture::click(const QString &name) const
{
    QToolButton *b = button(name);
    // Each check returns early on failure, so a missing or disabled button is never clicked.
    QVERIFY2(b, qPrintable(name));
    QVERIFY2(b->isEnabled(), qPrintable(name + QStringLiteral(" is disabled")));
    QTest::mouseClick(b, Qt::LeftButton);
}

void PedroFixture::openBase(const QVector<QuestionRow> &rows, const QString &name)
{
    openBase(QuestionFileBytes(rows), name);
}

void PedroFixture::openBase(const QByteArray &bytes, const QString &name)
{
    const QString path = programFolder + name;
    WriteBytes(path, bytes);
    // Queued before the click, so the open dialog that SpeedButton1 raises takes this path.
    window->files << path;
    click(QStringLiteral("SpeedButton1"));
}
