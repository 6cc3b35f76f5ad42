#pragma once
// A display that records every operation as one line of text and takes no time: waits return at
// once, prompts answer from a script, the phone dialog runs a script over the call.

#include "display.h"

#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class RecordingDisplay : public GameDisplay
{
public:
    QStringList calls;                            // one line per operation, in order
    QVector<std::optional<QString>> promptAnswers; // taken from the front; none left = Cancel
    bool cuesPlay = true;                          // what playCue reports
    std::function<void(int ms)> onWait;            // runs inside wait()
    // Whether the person ends the program during the n-th wait for the store (from 1);
    // unset: nobody does.
    std::function<bool(int n)> leavesAtStoreWait;
    int storeWaits = 0;                            // waitForStore calls so far
    std::function<void(const QString &path)> onCue; // runs inside playCue()
    std::function<void(const QString &caption)> onPrompt; // runs inside prompt()
    std::function<void(PhoneCall &)> phoneScript;  // runs inside runPhoneDialog()
    QVector<PollBar> lastPoll;
    QString lastPhoneLabel;                        // the call's label when the dialog closed

    // The recorded lines that begin with one of the prefixes ("cue ", "wait ", ...).
    QStringList only(const QStringList &prefixes) const;
    int count(const QString &line) const { return calls.count(line); }

    std::optional<QString> prompt(const QString &caption, const QString &label) override;
    void errorBox(const QString &text) override;
    void showQuestion(const QString &text) override;
    void setAnswerCaption(int button, const QString &caption) override;
    void resetAnswerColours() override;
    void markButton(int button, Colour colour) override;
    void markLadderLine(int level, Colour text, Colour background, QChar marker) override;
    void setBoardText(const QString &text) override;
    void setPartVisible(GamePart part, bool visible) override;
    void setCommandEnabled(GameCommand command, bool enabled) override;
    void repaintNow() override;
    void showHostPicture(HostPicture picture, const QString &pictureFile) override;
    void showMessageWindow(const QString &caption, const QString &text, Colour background,
                           Colour textColour) override;
    void closeMessageWindow() override;
    void openExplanation(const QUrl &address) override;
    void collapseExplanation() override;
    void showPollChart(const QVector<PollBar> &bars) override;
    void hidePollChart() override;
    void runPhoneDialog(PhoneCall &call) override;
    void wait(int ms) override;
    bool waitForStore(int ms) override;
    bool playCue(const QString &path, CueMode mode) override;
    void showSoundSwitch(bool on) override;
    void setTimerInterval(int ms) override;
    void setTimerEnabled(bool on) override;
    void switchKeyboardToRussian() override;
    void closeProgram() override;
};

QString ColourName(Colour colour);
