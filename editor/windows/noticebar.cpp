/*
 * Builds a yellow notice bar that starts hidden and is filled again on each showNotice. The
 * summary goes into a spoken label, and the detail list is kept for showDetails, which opens it in
 * an information box with the list already expanded. The close button only hides the bar, so the
 * last title and list stay in the members until the next notice replaces them.
 */
#include "noticebar.h"

#include "spokenlabel.h"
#include "toolbars.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>

NoticeBar::NoticeBar(QWidget *parent)
    : QFrame(parent), m_summary(new QLabel(this)), m_details(new QToolButton(this)),
      m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("noticeBar"));
    setAccessibleName(QStringLiteral("Сообщение"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xff, 0xff, 0xe1)); // the colour of a hint
    setPalette(pal);

    m_summary->setObjectName(QStringLiteral("noticeText"));
    MakeSpokenLabel(m_summary, QStringLiteral("Сообщение"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_details->setObjectName(QStringLiteral("noticeDetailsButton"));
    m_details->setText(QStringLiteral("Подробнее..."));
    SetHint(m_details, QStringLiteral("Подробнее: каждая строка, которую пришлось пропустить, "
                                      "изменить или обрезать"));
    connect(m_details, &QToolButton::clicked, this, &NoticeBar::showDetails);

    m_close->setObjectName(QStringLiteral("closeNoticeButton"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    SetHint(m_close, QStringLiteral("Закрыть сообщение"));
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 3, 3);
    row->addWidget(m_summary, 1);
    row->addWidget(m_details, 0, Qt::AlignTop);
    row->addWidget(m_close, 0, Qt::AlignTop);
    hide();
}

void NoticeBar::showNotice(const QString &title, const QString &summary, const QString &details)
{
    m_title = title;
    m_detailLines = details;
    if (isHidden())
        m_summary->clear(); // the same summary as before is news again
    QString text = summary;
    // CR and LF both become a line break in the word-wrapped label, so a CR LF pair gives two
    // breaks: "a\r\nb" shows as "a", an empty line, then "b".
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    SetSpokenText(m_summary, text);
    // With an empty list the button is hidden, so showDetails is reached only when there is a list
    // to show.
    m_details->setVisible(!details.isEmpty());
    show();
}

void NoticeBar::showDetails()
{
    // The box repeats the summary as the label now shows it, under the title of the latest notice;
    // it is modal, and the bar keeps its text after the box is closed.
    QMessageBox box(QMessageBox::Information, m_title, m_summary->text(), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("noticeDetailsBox"));
    // The list may run to thousands of lines: the box shows it in its scrolled details.
    box.setDetailedText(m_detailLines);
    // The list is what the teacher asked for: shown at once, not behind the box's own button.
    for (QAbstractButton *button : box.findChildren<QAbstractButton *>())
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            button->click();
    box.exec();
}
