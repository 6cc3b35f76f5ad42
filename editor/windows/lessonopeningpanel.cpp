/*
 * Lets the teacher open or close a lesson for play and shows the lesson's state in words. Each
 * button first asks the `chooseCode` callback for a lesson. A cancel there stops the command. The
 * typed text then goes through LessonCodeToOpen. Opening asks OpenLessonDialog for a length and
 * calls OpenLessonFor; closing asks yes or no and calls the store's closeLesson. Both then reread
 * the state from the store and emit lessonChanged. refresh rereads the state and arms a
 * single-shot timer to read it again when a timed opening runs out. A QnError from the store
 * becomes a page error or a state text.
 */
#include "lessonopeningpanel.h"

#include "classstore.h"
#include "liveclass.h"
#include "messageboxes.h"
#include "pageparts.h"
#include "qnerror.h"
#include "spokenlabel.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

OpenLessonDialog::OpenLessonDialog(const QString &code, int minutes, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("openLessonDialog"));
    setWindowTitle(QStringLiteral("Открыть занятие %1").arg(code));
    auto *intro = new QLabel(QStringLiteral("Открыть занятие %1 для игры сейчас:").arg(code), this);
    m_forMinutes = new QRadioButton(QStringLiteral("на"), this);
    m_forMinutes->setObjectName(QStringLiteral("openForMinutes"));
    m_forMinutes->setAccessibleName(QStringLiteral("Открыть на несколько минут"));
    m_minutes = new QSpinBox(this);
    m_minutes->setObjectName(QStringLiteral("openMinutes"));
    m_minutes->setAccessibleName(QStringLiteral("Сколько минут занятие открыто"));
    m_minutes->setRange(1, MaxOpeningMinutes);
    m_minutes->setSuffix(QStringLiteral(" мин"));
    // A length of 0 or less stands for "until closed". The spin box still gets 45, so a switch
    // back to a timed opening starts from a usable value.
    m_minutes->setValue(minutes > 0 ? minutes : 45);
    m_untilClosed = new QRadioButton(QStringLiteral("до закрытия кнопкой «Закрыть занятие»"), this);
    m_untilClosed->setObjectName(QStringLiteral("openUntilClosed"));
    m_untilClosed->setAccessibleName(QStringLiteral("Открыть до закрытия"));
    (minutes > 0 ? m_forMinutes : m_untilClosed)->setChecked(true);
    // The spin box follows the timed choice. It is enabled only while "на" is checked, here at the
    // start and on every toggle after.
    m_minutes->setEnabled(minutes > 0);
    connect(m_forMinutes, &QRadioButton::toggled, m_minutes, &QSpinBox::setEnabled);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("Открыть"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("openLessonOk"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("openLessonCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *forRow = new QHBoxLayout;
    forRow->addWidget(m_forMinutes);
    forRow->addWidget(m_minutes);
    forRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(forRow);
    layout->addWidget(m_untilClosed);
    layout->addWidget(buttons);
}

int OpenLessonDialog::minutes() const
{
    // 0 means "until closed", whatever the spin box still holds.
    return m_forMinutes->isChecked() ? m_minutes->value() : 0;
}

LessonOpeningPanel::LessonOpeningPanel(ClassStore &store,
                                       std::function<std::optional<QString>()> chooseCode,
                                       StatePlace place, QWidget *parent)
    : QWidget(parent), m_store(store), m_chooseCode(std::move(chooseCode))
{
    setObjectName(QStringLiteral("lessonOpeningPanel"));
    m_open = new QPushButton(QStringLiteral("Открыть занятие…"), this);
    m_open->setObjectName(QStringLiteral("openLessonButton"));
    m_open->setAccessibleName(QStringLiteral("Открыть занятие"));
    m_open->setToolTip(QStringLiteral("Разрешить игру по занятию сейчас: на несколько минут или "
                                      "до закрытия"));
    m_close = new QPushButton(QStringLiteral("Закрыть занятие"), this);
    m_close->setObjectName(QStringLiteral("closeLessonButton"));
    m_close->setAccessibleName(QStringLiteral("Закрыть занятие"));
    m_close->setToolTip(QStringLiteral("Закончить игру по занятию: незаконченные игры получат "
                                       "оценку за достигнутый уровень"));
    // The state is read from the label's own text, so a screen reader hears each change.
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lessonStateLabel"));
    m_state->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_state->setWordWrap(true);
    connect(m_open, &QPushButton::clicked, this, &LessonOpeningPanel::openLesson);
    connect(m_close, &QPushButton::clicked, this, &LessonOpeningPanel::closeLesson);

    // Single-shot: each refresh stops it and starts it again only for a lesson that is still open
    // with an end time. At most one reread is ever pending.
    m_closesAt.setSingleShot(true);
    connect(&m_closesAt, &QTimer::timeout, this, &LessonOpeningPanel::refresh);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(5, 3, 5, 3);
    grid->addWidget(m_open, 0, 0);
    grid->addWidget(m_close, 0, 1);
    if (place == StatePlace::Beside)
        grid->addWidget(m_state, 0, 2);
    else
        grid->addWidget(m_state, 1, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    // Starts with no lesson, so the label says that none is chosen until a code is shown.
    showLesson(QString());
}

void LessonOpeningPanel::showLesson(const QString &code)
{
    m_code = code;
    refresh();
}

void LessonOpeningPanel::refresh()
{
    // Stopped first, so a timer armed for an earlier lesson or an earlier opening never fires
    // against the one shown now.
    m_closesAt.stop();
    if (m_code.isEmpty()) {
        SetSpokenText(m_state, QStringLiteral("Занятие не выбрано."));
        return;
    }
    LessonOpening opening;
    try {
        // A failed read is reported in the label itself, and no timer is armed for that lesson.
        opening = m_store.lessonOpening(m_code);
    } catch (const QnError &e) {
        SetSpokenText(m_state, QStringLiteral("Занятие %1: не удалось узнать, открыто ли оно. %2")
                     .arg(m_code, e.message()));
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    SetSpokenText(m_state,
                     QStringLiteral("Занятие %1: %2.").arg(m_code, OpeningStateText(opening, now)));
    if (opening.open && opening.until.isValid()) {
        // Read again a moment after it closes by itself (the server's clock decides).
        const qint64 wait = std::clamp<qint64>(now.msecsTo(opening.until) + 1000, 0,
                                               qint64(MaxOpeningMinutes + 1) * 60 * 1000);
        m_closesAt.start(int(wait));
    }
}

void LessonOpeningPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Rereads on every show, so switching to the page never shows a state left over from earlier.
    refresh();
}

std::optional<QString> LessonOpeningPanel::chosenCode()
{
    const std::optional<QString> typed = m_chooseCode();
    if (!typed)
        return std::nullopt;
    // Runs only inside the commands' try blocks, so a QnError from LessonCodeToOpen becomes a page
    // error.
    return LessonCodeToOpen(*typed);
}

void LessonOpeningPanel::openLesson()
{
    try {
        const std::optional<QString> code = chosenCode();
        if (!code)
            return;
        // Offers the last timed length, 45 at first.
        OpenLessonDialog dialog(*code, m_minutes, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Only a timed opening updates m_minutes. An opening until closed keeps the previous
        // length for the next dialog.
        OpenLessonFor(m_store, *code, dialog.minutes());
        if (dialog.minutes() > 0)
            m_minutes = dialog.minutes();
        // The state shown is read back from the store, not taken from the dialog's choice.
        showLesson(*code);
        emit lessonChanged(*code);
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
    }
}

void LessonOpeningPanel::closeLesson()
{
    try {
        const std::optional<QString> code = chosenCode();
        if (!code)
            return;
        const QString question = CloseLessonQuestion(*code);
        // The hook replaces the question box in tests. A "no" returns before the store is touched.
        if (!(askYesNoHook ? askYesNoHook(question) : AskYesNo(question, this)))
            return;
        m_store.closeLesson(*code);
        showLesson(*code);
        emit lessonChanged(*code);
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
    }
}
