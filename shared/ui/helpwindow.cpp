/*
 * Shows the HTML help file in a single shared HelpWindow, which the QPointer g_help tracks.
 * OpenHelpWindow creates the window on demand and makes it delete itself on close, so the next
 * call builds a new one. load() reads and decodes the file and sets the search paths and base URL,
 * so that relative images and links resolve from the file's folder. showContext and showContents
 * look for anchors by searching the document's HTML text, and search() wraps around at the end.
 * ShowHelpContext and ShowHelpMacro open the window and then move within it.
 */
#include "helpwindow.h"

#include "spokenlabel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The QPointer becomes null once the window is deleted on close, which the check in OpenHelpWindow
// relies on.
QPointer<HelpWindow> g_help;

QString HelpFileName()
{
    return QStringLiteral("vorbal.hlp");
}

// The help file's text: the encoding named in its HTML head, UTF-8 when it names none.
QString DecodeHtml(const QByteArray &bytes)
{
    // decoderForHtml looks at the byte-order mark and the charset named in the HTML head; when it
    // finds neither, the decoder is invalid and UTF-8 is used.
    auto decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

HelpWindow *OpenHelpWindow(QWidget *parent, const QString &folder)
{
    if (!g_help) {
        // The parent is the caller's top-level window, so the help window is deleted together with
        // that window.
        g_help = new HelpWindow(parent ? parent->window() : nullptr);
        g_help->setAttribute(Qt::WA_DeleteOnClose);
    }
    // load() runs on every call but returns early when the same file is already loaded, which
    // keeps the current scroll position.
    g_help->load(folder);
    g_help->show();
    g_help->raise();
    g_help->activateWindow();
    return g_help;
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Справка Kvizor"));
    resize(720, 560);

    auto *contents = new QPushButton(QStringLiteral("Содержание"), this);
    contents->setObjectName(QStringLiteral("helpContents"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("helpSearch"));
    m_search->setPlaceholderText(QStringLiteral("Поиск по справке"));
    m_search->setClearButtonEnabled(true);
    auto *find = new QPushButton(QStringLiteral("Найти"), this);
    find->setObjectName(QStringLiteral("helpFind"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("helpStatus"));
    MakeSpokenLabel(m_status, QStringLiteral("Итог поиска"));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);

    auto *bar = new QHBoxLayout;
    bar->addWidget(contents);
    bar->addSpacing(12);
    bar->addWidget(m_search, 1);
    bar->addWidget(find);
    bar->addWidget(m_status);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);

    connect(contents, &QPushButton::clicked, this, &HelpWindow::showContents);
    const auto runSearch = [this] {
        const bool found = search(m_search->text());
        // An empty search field clears the status instead of reporting "not found", and so does a
        // successful search.
        SetSpokenText(m_status, found || m_search->text().isEmpty() ? QString()
                                                                    : QStringLiteral("Не найдено"));
    };
    connect(find, &QPushButton::clicked, this, runSearch);
    connect(m_search, &QLineEdit::returnPressed, this, runSearch);
}

void HelpWindow::load(const QString &folder)
{
    const QString path = QDir(folder).filePath(HelpFileName());
    // Only a successful read sets m_loaded, so a file that failed to open is read again when the
    // same folder is loaded next.
    if (path == m_file && m_loaded)
        return;
    m_file = path;
    m_loaded = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // Tried again at the next use: the file may be put in place meanwhile.
        m_browser->setHtml(QStringLiteral("<h3>Файл справки не найден</h3><p>%1</p>")
                               .arg(QDir::toNativeSeparators(path).toHtmlEscaped()));
        return;
    }
    m_loaded = true;
    // These are set before setHtml, so relative resources already resolve while the document is
    // built.
    m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
    m_browser->document()->setBaseUrl(QUrl::fromLocalFile(path));
    m_browser->setHtml(DecodeHtml(f.readAll()));
}

void HelpWindow::showContext(int context)
{
    // For example, context 42 gives the anchor "ctx42".
    const QString anchor = QStringLiteral("ctx%1").arg(context);
    // scrollToAnchor does nothing for a missing anchor; show the contents then.
    if (hasAnchor(anchor))
        m_browser->scrollToAnchor(anchor);
    else
        showContents();
}

void HelpWindow::showContents()
{
    m_browser->moveCursor(QTextCursor::Start);
    QScrollBar *bar = m_browser->verticalScrollBar();
    // The view is reset to the top first, so a file with no "contents" anchor ends up showing its
    // top.
    bar->setValue(0);
    if (!hasAnchor(QStringLiteral("contents")))
        return;
    m_browser->scrollToAnchor(QStringLiteral("contents"));
    // Contents on the first screen are shown with the top of the file above them.
    if (bar->value() < m_browser->viewport()->height() / 2)
        bar->setValue(0);
}

bool HelpWindow::hasAnchor(const QString &anchor) const
{
    // The whole document is turned into HTML on every call. The quotes keep "ctx1" from matching
    // name="ctx12".
    const QString html = m_browser->toHtml();
    return html.contains(QStringLiteral("name=\"%1\"").arg(anchor))
        || html.contains(QStringLiteral("id=\"%1\"").arg(anchor));
}

bool HelpWindow::search(const QString &text)
{
    if (text.isEmpty())
        return false;
    // find() searches forward from the cursor. When that fails, the cursor moves to the start and
    // one more try follows, so after the last occurrence the first one is selected.
    if (m_browser->find(text))
        return true;
    m_browser->moveCursor(QTextCursor::Start);
    return m_browser->find(text);
}

void HelpWindow::focusSearch()
{
    m_search->setFocus();
    // The previous query is selected, so typing replaces it.
    m_search->selectAll();
}

void ShowHelpContext(int context, QWidget *parent, const QString &folder)
{
    OpenHelpWindow(parent, folder)->showContext(context);
}

void ShowHelpMacro(const QString &macro, QWidget *parent, const QString &folder)
{
    HelpWindow *help = OpenHelpWindow(parent, folder);
    help->showContents();
    // Only a macro starting with "Search" (any case, after trimming, e.g. "  search()") does more
    // than show the contents.
    if (macro.trimmed().startsWith(QLatin1String("Search"), Qt::CaseInsensitive))
        help->focusSearch();
}

HelpWindow *CurrentHelpWindow()
{
    // This is nullptr after the window has been closed, since the QPointer was cleared.
    return g_help.data();
}
