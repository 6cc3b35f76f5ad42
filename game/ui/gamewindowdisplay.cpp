// The game window's side of GameDisplay: what the engine asks of the screen, the speaker and
// the game timer.

#include "gamewindow.h"

#include "blocking.h"
#include "explanationbrowser.h"
#include "gradientbutton.h"
#include "messageboxes.h"
#include "messagewindow.h"
#include "phonedialog.h"
#include "pictures.h"
#include "pollchart.h"
#include "soundplayer.h"
#include "spokenlabel.h"
#include "filetools.h"
#include "wavfile.h"

#include <QCoreApplication>
#include <QAction>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// The built-in pictures of the host, by HostPicture.
const char *const kHostPictures[] = {"game", "ways", "vedok"};

// Forwards to ToQColor, so each Colour argument in the calls below fits on one line.
QColor Q(Colour c)
{
    return ToQColor(c);
}

} // namespace

QString GameWindow::hostPictureName(HostPicture picture)
{
    // The enum's underlying value indexes kHostPictures, so HostPicture's values must follow the
    // array's order: the first value picks the first name, the second the second, and so on.
    return QLatin1String(kHostPictures[int(picture)]);
}

std::optional<QString> GameWindow::prompt(const QString &caption, const QString &label)
{
    // When promptHook is set, the hook answers and no dialog is shown.
    if (promptHook)
        return promptHook(caption, label);
    // The modal dialog starts empty. Cancelling or closing it gives std::nullopt. OK gives the
    // typed text, which may be empty.
    QInputDialog dlg(this);
    dlg.setObjectName(QStringLiteral("prompt"));
    dlg.setWindowTitle(caption);
    dlg.setLabelText(label);
    dlg.setTextValue(QString());
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Отмена"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

void GameWindow::errorBox(const QString &text)
{
    // This follows the same hook pattern as prompt: when errorHook is set, it takes the message
    // and no box appears.
    if (errorHook) {
        errorHook(text);
        return;
    }
    ErrorBox(text, this);
}

void GameWindow::showQuestion(const QString &text)
{
    // ensureGameParts comes first because the question box may not exist yet. The whole document
    // is selected after setPlainText so that centring reaches every paragraph of a multi-line
    // question. fitQuestion runs only once m_placed is set.
    ensureGameParts();
    m_question->clear();
    m_question->setPlainText(text);
    QTextCursor c(m_question->document());
    c.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.mergeBlockFormat(centred);
    if (m_placed)
        fitQuestion();
}

void GameWindow::setAnswerCaption(int button, const QString &caption)
{
    ensureGameParts();
    // Answer buttons are numbered 1 to 4 here and in the methods below, and any other number is
    // ignored. fitAnswer runs after the caption changes so the fit is measured against the new
    // text.
    if (button >= 1 && button <= 4) {
        m_answerButtons[button]->setText(caption);
        fitAnswer(button);
    }
}

void GameWindow::resetAnswerColours()
{
    ensureGameParts();
    // This is the resting look of all four answer buttons: a gradient from blue on the left to
    // black on the right.
    for (int k = 1; k <= 4; ++k) {
        m_answerButtons[k]->setBeginColor(Q(Colour::Blue));
        m_answerButtons[k]->setEndColor(Q(Colour::Black));
    }
}

void GameWindow::markButton(int button, Colour colour)
{
    ensureGameParts();
    // Every button's end colour goes back to black, but only the chosen button's begin colour
    // changes. Begin colours set by earlier calls therefore stay until resetAnswerColours. repaint
    // draws the button at once, so the colour shows even if the caller does not return to the
    // event loop first.
    for (int k = 1; k <= 4; ++k)
        m_answerButtons[k]->setEndColor(Q(Colour::Black));
    if (button >= 1 && button <= 4) {
        m_answerButtons[button]->setBeginColor(Q(colour));
        m_answerButtons[button]->repaint();
    }
}

void GameWindow::markLadderLine(int level, Colour text, Colour background, QChar marker)
{
    ensureGameParts();
    // Levels outside 1 to 15 are ignored.
    if (level < 1 || level > 15)
        return;
    QLineEdit *e = m_ladderLines[level];
    QPalette p = e->palette();
    p.setColor(QPalette::Text, Q(text));
    p.setColor(QPalette::Base, Q(background));
    e->setPalette(p);
    QString t = e->text();
    // The marker replaces the fifth character (index 4). For example, with text "ABCDEFG" and
    // marker '*' the text becomes "ABCD*FG". A text shorter than five characters only gets the new
    // colours.
    if (t.size() >= 5)
        t[4] = marker;
    e->setText(t);
}

void GameWindow::setBoardText(const QString &text)
{
    ensureGameParts();
    SetSpokenText(m_boardLabel, text);
}

void GameWindow::setPartVisible(GamePart part, bool visible)
{
    ensureGameParts();
    switch (part) {
    case GamePart::Ladder:
        m_ladder->setVisible(visible);
        break;
    // Question covers the question box and all four answer buttons together.
    case GamePart::Question:
        m_question->setVisible(visible);
        for (int k = 1; k <= 4; ++k)
            m_answerButtons[k]->setVisible(visible);
        break;
    case GamePart::Board:
        m_board->setVisible(visible);
        // Showing the board also raises it above its siblings so it is drawn over the other parts.
        // Hiding it leaves the stacking order alone.
        if (visible)
            m_board->raise();
        break;
    }
}

void GameWindow::setCommandEnabled(GameCommand command, bool enabled)
{
    // In the order of GameCommand.
    QAction *const items[] = {m_fiftyFiftyItem, m_phoneItem, m_audienceItem, m_stopItem};
    QToolButton *const buttons[] = {m_fiftyFiftyButton, m_phoneButton, m_audienceButton,
                                    m_stopButton};
    // The enum value picks the menu item and the tool button of the same command. Both are
    // switched so the menu and the tool bar agree.
    const int i = int(command);
    items[i]->setEnabled(enabled);
    buttons[i]->setEnabled(enabled);
}

void GameWindow::repaintNow()
{
    repaint();
}

void GameWindow::showHostPicture(HostPicture picture, const QString &pictureFile)
{
    QPixmap pm;
    if (!pictureFile.isEmpty())
        pm.load(pictureFile);
    // An empty, missing or unreadable picture file leaves pm null, and the built-in picture for
    // that HostPicture is used instead.
    if (pm.isNull()) {
        pm = BuiltInPicture(hostPictureName(picture));
    }
    // Grown with the screen as everything else, no larger than the host card's box; centred
    // across the box at its top.
    const QRect card = m_geometry.hostCard;
    if (!pm.isNull() && card.isValid()) {
        // Example: a 200x300 picture at scale 1.5 becomes 300x450. In a 250x400 card that is too
        // large, so it is scaled to fit with its aspect kept: 250x375.
        QSize size = (QSizeF(pm.size()) * m_geometry.scale).toSize();
        if (size.width() > card.width() || size.height() > card.height())
            size = size.scaled(card.size(), Qt::KeepAspectRatio);
        // Scaling is skipped when the size is unchanged, for instance at scale 1 with a picture
        // that already fits.
        if (size != pm.size())
            pm = pm.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // With an invalid card box, the pixmap is shown unscaled.
    m_hostPicture->setPixmap(pm);
    m_hostPicture->resize(pm.size());
    // The picture is centred horizontally. Example: a card at x 40 that is 300 wide, with a
    // 250-wide picture, gives x = 40 + 25 = 65.
    m_hostPicture->move(card.x() + (card.width() - pm.width()) / 2, card.y());
    m_hostPicture->repaint();
}

void GameWindow::showMessageWindow(const QString &caption, const QString &text, Colour background,
                                   Colour textColour)
{
    // Centred over the host card's place, in screen coordinates.
    const QRect area(m_client->mapToGlobal(m_geometry.messageArea.topLeft()),
                     m_geometry.messageArea.size());
    // messageArea is kept in m_client coordinates, so only its corner is mapped to the screen; the
    // size carries over unchanged.
    ShowMessageWindow(caption, text, Q(background), Q(textColour), this, m_geometry.messageFont,
                      area);
}

void GameWindow::closeMessageWindow()
{
    CloseMessageWindow();
}

void GameWindow::openExplanation(const QUrl &address)
{
    // Geometry and zoom are set from the current layout before the page is opened.
    m_browser->setGeometry(m_geometry.explanation);
    m_browser->setZoom(m_geometry.scale);
    m_browser->open(address);
}

void GameWindow::collapseExplanation()
{
    // The browser is not hidden. Instead it is shrunk to a one-pixel strip just under the tool
    // bar, across the full screen width. openExplanation restores the full geometry.
    m_browser->setGeometry(0, m_toolBar->height(), m_screen.width(), 1);
}

void GameWindow::showPollChart(const QVector<PollBar> &bars)
{
    ensureGameParts();
    m_pollChart->setBars(bars);
    // The chart is moved to its layout place on every call and raised over the other parts.
    m_pollChart->move(m_geometry.pollChart.topLeft());
    m_pollChart->show();
    m_pollChart->raise();
}

void GameWindow::hidePollChart()
{
    // The null check is needed because, unlike showPollChart, this method does not call
    // ensureGameParts, so the chart may not exist yet.
    if (m_pollChart)
        m_pollChart->hide();
}

void GameWindow::runPhoneDialog(PhoneCall &call)
{
    PhoneDialog *dialog = phoneDialog();
    // The dialog is scaled and placed at the layout's phone-dialog corner, mapped to screen
    // coordinates, before run receives the call.
    dialog->setScale(m_geometry.scale);
    dialog->setPlace(m_client->mapToGlobal(m_geometry.phoneDialog.topLeft()));
    dialog->run(call);
}

void GameWindow::wait(int ms)
{
    // When waitHook is set, it replaces the real wait, and the InputBlocker stays alive for the
    // whole hook call.
    if (waitHook) {
        InputBlocker block;
        waitHook(ms);
        return;
    }
    BlockingWait(ms);
}

bool GameWindow::waitForStore(int ms)
{
    // Under waitHook no key is checked, and the result is always true.
    if (waitHook) {
        wait(ms);
        return true;
    }
    return BlockingWaitUnlessLeft(ms, this, [this](const QKeyEvent &key) {
        // Escape counts when pressed alone or with only the keypad modifier. Any key combination
        // that exactly matches the exit item's shortcut also counts, so this follows that shortcut
        // if createMenu changes it.
        if (key.key() == Qt::Key_Escape && !(key.modifiers() & ~Qt::KeypadModifier))
            return true;
        return m_exitItem->shortcut().matches(QKeySequence(key.keyCombination()))
            == QKeySequence::ExactMatch;
    });
}

bool GameWindow::playCue(const QString &path, CueMode mode)
{
    if (mode == CueMode::Async && !m_painted) {
        // Before the window is on the screen: the cue starts right after its first paint, so
        // that starting the sound back end does not hold the window back. On the one channel
        // the newest cue is the one that sounds.
        StopSound();
        m_cueAfterPaint = path;
        // Here the result only tells whether the file has a readable duration (WavDurationMs is
        // not negative), not that anything played.
        return WavDurationMs(path) >= 0;
    }
    // Any cue still held for the first paint is dropped so that it cannot sound later over this
    // one.
    m_cueAfterPaint.clear();
    if (mode == CueMode::Sync) {
        InputBlocker block;
        const bool played = PlaySoundFile(path, true, true);
        // The player's wait holds user input back; let it arrive now, while it is discarded.
        QCoreApplication::processEvents();
        return played;
    }
    // An Async cue after the first paint returns PlaySoundFile's result without the input blocking
    // that Sync uses.
    return PlaySoundFile(path, true, false);
}

void GameWindow::showSoundSwitch(bool on)
{
    // The menu check mark, the button's tool tip and its accessible name are kept in step with the
    // switch. The tip names what a click would do, so while sound is on it offers to turn it off.
    m_soundItem->setChecked(on);
    m_soundButton->setToolTip(on ? QStringLiteral("Выключить звук!")
                                 : QStringLiteral("Включить звук!"));
    m_soundButton->setAccessibleName(m_soundButton->toolTip());
}

void GameWindow::setTimerInterval(int ms)
{
    // QTimer restarts a running timer when its interval changes. A stopped timer uses the new
    // interval on its next start.
    m_gameTimer->setInterval(ms);
}

void GameWindow::setTimerEnabled(bool on)
{
    if (on)
        m_gameTimer->start();
    else
        m_gameTimer->stop();
}

void GameWindow::switchKeyboardToRussian()
{
    SwitchKeyboardToRussian();
}

void GameWindow::closeProgram()
{
    // The pending first-paint cue is cleared before StopSound, so nothing is left to start after
    // the stop. The message window is closed before exitRequested is emitted.
    m_cueAfterPaint.clear();
    StopSound();
    CloseMessageWindow();
    emit exitRequested();
}
