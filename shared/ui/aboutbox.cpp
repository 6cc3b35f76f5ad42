/*
 * Builds the fixed-layout about dialog with absolute positions. DialogFont supplies the base font
 * that every label starts from. The constructor places the icon, product name, version, text
 * block, separator and OK button, and collects the text lines in m_lines, which textLines()
 * returns. At the end the dialog centres itself on a screen, using the fixed size set at the
 * start.
 */
#include "aboutbox.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

QFont DialogFont(int pointSize, int pixelSize)
{
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"),
                   QStringLiteral("Liberation Sans")});
    // A pixel size above 0 wins over the point size; DialogFont(8) gives 8 points.
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    else
        f.setPointSize(pointSize);
    return f;
}

AboutBox::AboutBox(const QString &title, const VersionInfo *info, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(title);
    // The size has to be fixed before the centring at the end, which reads width() and height().
    setFixedSize(349, 279);
    QFont base = DialogFont(8);
    setFont(base);
    setStyleSheet(QStringLiteral("QLabel { color: black; }"));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    // The icon comes from the application's window icon; without one the label stays empty.
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    icon->setGeometry(15, 16, 32, 32);

    if (info) {
        // A missing product name gives an empty label rather than no label.
        auto *product = new QLabel(info->productName.value_or(QString()), this);
        product->setObjectName(QStringLiteral("aboutProduct"));
        QFont pf = base;
        pf.setPointSize(18);
        product->setFont(pf);
        product->setStyleSheet(QStringLiteral("color: red;"));
        product->move(70, 20);
        product->adjustSize();
        // Unlike the text lines, an empty version string gives no version label at all.
        if (info->fileVersion && !info->fileVersion->isEmpty()) {
            auto *version = new QLabel(QStringLiteral("Версия: ") + *info->fileVersion, this);
            version->setObjectName(QStringLiteral("aboutVersion"));
            version->move(230, 5);
            version->adjustSize();
        }
        // A present field gives its line, even an empty one; an absent field gives none.
        for (const auto *field : {&info->fileDescription, &info->legalCopyright,
                                  &info->legalTrademarks, &info->companyName})
            if (*field)
                m_lines << **field;
    }
    // This line is added even when `info` is null, so it is always last; an unknown memory size
    // shows as "0 kb".
    m_lines << QStringLiteral("Доступная физическая память: %1 kb").arg(TotalMemoryKb());

    auto *text = new QLabel(m_lines.join(QLatin1Char('\n')), this);
    text->setObjectName(QStringLiteral("aboutText"));
    QFont tf = base;
    tf.setPointSize(9);
    text->setFont(tf);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The substitute fonts run wider than the original's: a line that does not fit the block
    // breaks instead of being cut off at the box's edge.
    text->setWordWrap(true);
    text->setGeometry(70, 55, 270, 140);

    auto *line = new QFrame(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setGeometry(15, 200, 315, 2);

    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("aboutOk"));
    ok->setGeometry(170, 215, 77, 24);
    ok->setDefault(true);
    // The button is the default, so Enter accepts the dialog.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // When there is no screen at all, the box keeps its position. For example, on a 1920 x 1080
    // screen at 0, 0 the box moves to 785, 400.
    if (const QScreen *s = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
}
