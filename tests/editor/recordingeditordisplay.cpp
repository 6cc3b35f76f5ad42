/*
 * Gives the recording display its behaviour. Each ask method pops its answer from the front of its
 * own queue and appends one line to calls. If the queue is empty, the line gets the Unscripted
 * suffix and the method returns false, Cancel or no file. Message boxes, the wait window, base
 * commands and reports only record. only and allScripted read calls afterwards.
 */
#include "recordingeditordisplay.h"

namespace {

// allScripted tests every line for this ending, so a message text that happens to end the same way
// also counts as unscripted.
const QString Unscripted = QStringLiteral(" (unscripted)");

template <typename T>
std::optional<T> TakeFront(QVector<T> &queue)
{
    // An empty queue gives nullopt rather than a default value, so callers can tell a missing
    // answer from a scripted false. With yesNo = {true, false}, three calls answer true, then
    // false, then nothing.
    if (queue.isEmpty())
        return std::nullopt;
    return queue.takeFirst();
}

} // namespace

QStringList RecordingEditorDisplay::only(const QStringList &prefixes) const
{
    QStringList lines;
    for (const QString &line : calls) {
        for (const QString &prefix : prefixes) {
            if (line.startsWith(prefix)) {
                lines << line;
                break;
            }
        }
    }
    return lines;
}

bool RecordingEditorDisplay::allScripted() const
{
    for (const QString &line : calls) {
        if (line.endsWith(Unscripted))
            return false;
    }
    return true;
}

bool RecordingEditorDisplay::askYesNo(const QString &text)
{
    const std::optional<bool> answer = TakeFront(yesNo);
    // The suffix is added only when the queue was empty; the returned false then also stands for
    // No.
    calls << QStringLiteral("yesno ") + text + (answer ? QString() : Unscripted);
    return answer.value_or(false);
}

bool RecordingEditorDisplay::askOkCancel(const QString &text)
{
    const std::optional<bool> answer = TakeFront(okCancel);
    calls << QStringLiteral("okcancel ") + text + (answer ? QString() : Unscripted);
    return answer.value_or(false);
}

bool RecordingEditorDisplay::askRecover(const QString &text)
{
    const std::optional<bool> answer = TakeFront(recover);
    calls << QStringLiteral("recover ") + text + (answer ? QString() : Unscripted);
    return answer.value_or(false);
}

YesNoCancel RecordingEditorDisplay::askYesNoCancel(const QString &text)
{
    const std::optional<YesNoCancel> answer = TakeFront(yesNoCancel);
    calls << QStringLiteral("ync ") + text + (answer ? QString() : Unscripted);
    return answer.value_or(YesNoCancel::Cancel);
}

void RecordingEditorDisplay::errorBox(const QString &text)
{
    calls << QStringLiteral("error ") + text;
}

void RecordingEditorDisplay::infoBox(const QString &text)
{
    calls << QStringLiteral("info ") + text;
}

std::optional<QString> RecordingEditorDisplay::chooseFile(const char *kind,
                                                          const FileDialogSetup &setup)
{
    // The setup is stored before the answer is taken, so a dialog that got no scripted answer
    // still leaves its title and file name in dialogs.
    dialogs << setup;
    // Two layers: an empty outer optional means nothing was scripted, while an inner nullopt is a
    // scripted cancel. Both make the dialog return nullopt.
    const std::optional<std::optional<QString>> answer = TakeFront(files);
    calls << QLatin1String(kind) + QLatin1Char(' ') + setup.title + (answer ? QString() : Unscripted);
    return answer ? *answer : std::nullopt;
}

std::optional<QString> RecordingEditorDisplay::chooseOpenFile(const FileDialogSetup &setup)
{
    return chooseFile("open", setup);
}

std::optional<QString> RecordingEditorDisplay::chooseSaveFile(const FileDialogSetup &setup)
{
    return chooseFile("save", setup);
}

void RecordingEditorDisplay::showWait(const QString &caption)
{
    calls << QStringLiteral("wait ") + caption;
    // Set before onWait runs, so the callback sees the wait window as shown.
    waitShown = true;
    if (onWait)
        onWait(caption);
}

void RecordingEditorDisplay::closeWait()
{
    calls << QStringLiteral("closeWait");
    waitShown = false;
}

void RecordingEditorDisplay::setBaseCommandsEnabled(bool enabled)
{
    calls << (enabled ? QStringLiteral("baseCommands on") : QStringLiteral("baseCommands off"));
}

void RecordingEditorDisplay::showReport(const QString &title, const QString &summary,
                                        const QString &details)
{
    calls << QStringLiteral("report ") + title;
    // An empty details string becomes an empty list, not a list holding one empty line.
    reports << Report{title, summary,
                      details.isEmpty() ? QStringList() : details.split(QLatin1Char('\n'))};
}
