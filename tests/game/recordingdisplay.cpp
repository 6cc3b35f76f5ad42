/*
 * Turns every display call into one text line in `calls`, so tests can compare the engine's screen
 * work as strings. The calls that must answer the engine take their answers from public fields and
 * hooks instead of a person. Enum values are written by name through small switch functions.
 * Prompts consume promptAnswers from the front, and store waits ask leavesAtStoreWait with a
 * running count. Cues report cuesPlay, and the phone dialog activates the call and runs
 * phoneScript before keeping its label.
 */
#include "recordingdisplay.h"

#include "phonecall.h"

#include <QFileInfo>

namespace {

QString PartName(GamePart part)
{
    switch (part) {
    case GamePart::Ladder: return QStringLiteral("Ladder");
    case GamePart::Question: return QStringLiteral("Question");
    case GamePart::Board: return QStringLiteral("Board");
    }
    // A value not listed gives an empty name, so its line ends after the verb, as in "show ".
    return QString();
}

QString CommandName(GameCommand command)
{
    switch (command) {
    case GameCommand::FiftyFifty: return QStringLiteral("FiftyFifty");
    case GameCommand::Phone: return QStringLiteral("Phone");
    case GameCommand::Poll: return QStringLiteral("Poll");
    case GameCommand::Stop: return QStringLiteral("Stop");
    }
    return QString();
}

QString PictureName(HostPicture picture)
{
    switch (picture) {
    case HostPicture::Game: return QStringLiteral("GAME");
    case HostPicture::Ways: return QStringLiteral("WAYS");
    case HostPicture::Vedok: return QStringLiteral("VEDOK");
    }
    return QString();
}

} // namespace

// Outside the anonymous namespace and declared in the header, so tests can build the expected
// lines with the same names.
QString ColourName(Colour colour)
{
    switch (colour) {
    case Colour::Black: return QStringLiteral("Black");
    case Colour::White: return QStringLiteral("White");
    case Colour::Blue: return QStringLiteral("Blue");
    case Colour::Red: return QStringLiteral("Red");
    case Colour::Lime: return QStringLiteral("Lime");
    case Colour::Yellow: return QStringLiteral("Yellow");
    case Colour::Maroon: return QStringLiteral("Maroon");
    case Colour::LightBlue: return QStringLiteral("LightBlue");
    case Colour::Orange: return QStringLiteral("Orange");
    case Colour::LadderGradeText: return QStringLiteral("LadderGradeText");
    case Colour::LadderText: return QStringLiteral("LadderText");
    case Colour::LadderCurrentText: return QStringLiteral("LadderCurrentText");
    }
    return QString();
}

// Keeps the recorded order, and adds a line only once even when several prefixes match it.
QStringList RecordingDisplay::only(const QStringList &prefixes) const
{
    QStringList out;
    for (const QString &line : calls) {
        for (const QString &prefix : prefixes) {
            if (line.startsWith(prefix)) {
                out << line;
                break;
            }
        }
    }
    return out;
}

std::optional<QString> RecordingDisplay::prompt(const QString &caption, const QString &label)
{
    // Recorded before the hook and the answer, so a cancelled prompt still leaves its line.
    calls << QStringLiteral("prompt %1 / %2").arg(caption, label);
    if (onPrompt)
        onPrompt(caption);
    // An empty list cancels, and so does an entry that is itself nullopt; start() queues
    // {typedCode, name} for the engine's two prompts.
    if (promptAnswers.isEmpty())
        return std::nullopt;
    return promptAnswers.takeFirst();
}

void RecordingDisplay::errorBox(const QString &text)
{
    calls << QStringLiteral("error ") + text;
}

void RecordingDisplay::showQuestion(const QString &text)
{
    calls << QStringLiteral("question ") + text;
}

void RecordingDisplay::setAnswerCaption(int button, const QString &caption)
{
    calls << QStringLiteral("caption %1 %2").arg(button).arg(caption);
}

void RecordingDisplay::resetAnswerColours()
{
    calls << QStringLiteral("resetColours");
}

void RecordingDisplay::markButton(int button, Colour colour)
{
    calls << QStringLiteral("mark %1 %2").arg(button).arg(ColourName(colour));
}

void RecordingDisplay::markLadderLine(int level, Colour text, Colour background, QChar marker)
{
    // Level, then marker, then text and background colours: level 5, marker '>', Red on Black
    // gives "ladder 5 > Red Black".
    calls << QStringLiteral("ladder %1 %2 %3 %4")
                 .arg(level)
                 .arg(marker)
                 .arg(ColourName(text), ColourName(background));
}

void RecordingDisplay::setBoardText(const QString &text)
{
    calls << QStringLiteral("board ") + text;
}

void RecordingDisplay::setPartVisible(GamePart part, bool visible)
{
    calls << (visible ? QStringLiteral("show ") : QStringLiteral("hide ")) + PartName(part);
}

void RecordingDisplay::setCommandEnabled(GameCommand command, bool enabled)
{
    calls << (enabled ? QStringLiteral("enable ") : QStringLiteral("disable "))
            + CommandName(command);
}

void RecordingDisplay::repaintNow()
{
    calls << QStringLiteral("repaint");
}

void RecordingDisplay::showHostPicture(HostPicture picture, const QString &pictureFile)
{
    // Only the file name is kept, so the lines do not depend on the temporary folder's path.
    calls << QStringLiteral("picture %1 %2").arg(PictureName(picture), QFileInfo(pictureFile).fileName());
}

void RecordingDisplay::showMessageWindow(const QString &caption, const QString &text,
                                         Colour background, Colour textColour)
{
    // The text comes last, after the colours, because it may hold spaces: "message Caption Blue
    // White text".
    calls << QStringLiteral("message %1 %2 %3 %4")
                 .arg(caption, ColourName(background), ColourName(textColour), text);
}

void RecordingDisplay::closeMessageWindow()
{
    calls << QStringLiteral("closeMessage");
}

void RecordingDisplay::openExplanation(const QUrl &address)
{
    calls << QStringLiteral("explain ") + address.toString();
}

void RecordingDisplay::collapseExplanation()
{
    calls << QStringLiteral("collapse");
}

void RecordingDisplay::showPollChart(const QVector<PollBar> &bars)
{
    // Keeps the bars themselves as well, for checks beyond the recorded string.
    lastPoll = bars;
    QStringList parts;
    for (const PollBar &bar : bars)
        parts << QStringLiteral("%1=%2").arg(bar.letter, bar.percentText);
    calls << QStringLiteral("poll ") + parts.join(QLatin1Char(' '));
}

void RecordingDisplay::hidePollChart()
{
    calls << QStringLiteral("hidePoll");
}

void RecordingDisplay::runPhoneDialog(PhoneCall &call)
{
    calls << QStringLiteral("phone ") + call.number();
    // The call is activated before the script runs, and the label is read after it, so
    // lastPhoneLabel shows what the script left.
    call.activate();
    if (phoneScript)
        phoneScript(call);
    lastPhoneLabel = call.labelText();
    calls << QStringLiteral("phoneClosed");
}

void RecordingDisplay::wait(int ms)
{
    // Returns at once; onWait lets a test act at the moment the engine would be waiting.
    calls << QStringLiteral("wait %1").arg(ms);
    if (onWait)
        onWait(ms);
}

bool RecordingDisplay::waitForStore(int ms)
{
    ++storeWaits;
    // The count rises before the hook sees it, so the first wait passes n = 1; with a hook
    // returning n == 2, the second wait records "waitForStore 500 left" for ms 500 and returns
    // false.
    const bool leaves = leavesAtStoreWait && leavesAtStoreWait(storeWaits);
    calls << QStringLiteral("waitForStore %1%2").arg(ms).arg(leaves ? QStringLiteral(" left")
                                                                    : QString());
    return !leaves;
}

bool RecordingDisplay::playCue(const QString &path, CueMode mode)
{
    // The base name is lowered, so "WAV/50X50.WAV" records as "cue 50x50 sync" whatever the file's
    // letter case.
    calls << QStringLiteral("cue %1 %2")
                 .arg(QFileInfo(path).completeBaseName().toLower(),
                      mode == CueMode::Sync ? QStringLiteral("sync") : QStringLiteral("async"));
    if (onCue)
        onCue(path);
    // Reports cuesPlay whether or not the file exists.
    return cuesPlay;
}

void RecordingDisplay::showSoundSwitch(bool on)
{
    calls << (on ? QStringLiteral("sound on") : QStringLiteral("sound off"));
}

void RecordingDisplay::setTimerInterval(int ms)
{
    calls << QStringLiteral("interval %1").arg(ms);
}

void RecordingDisplay::setTimerEnabled(bool on)
{
    calls << (on ? QStringLiteral("timer on") : QStringLiteral("timer off"));
}

void RecordingDisplay::switchKeyboardToRussian()
{
    calls << QStringLiteral("keyboard");
}

void RecordingDisplay::closeProgram()
{
    calls << QStringLiteral("quit");
}
