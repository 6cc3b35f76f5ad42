/*
 * TExplanationBrowser is the explanation pane. It is a black widget until the first explanation,
 * when it loads the page view plugin from the program folder's plugins folder and has it create
 * and load a view. A failed load is remembered and shown in a message label across the pane.
 * PlaceContent keeps the view and the label filling the widget and hides them while it is
 * collapsed to one pixel.
 */
#include "explanation.h"

#include "explanationplugin.h"
#include "programfolder.h"

#include <QDir>
#include <QLabel>
#include <QPluginLoader>

QString ExplanationPluginFile(const QString &programFolder)
{
    // The plugin name macro is joined to "plugins/" at compile time, giving
    // programFolder/plugins/<name>.
    return QDir(programFolder).filePath(QStringLiteral("plugins/" KVIZOR_EXPLANATION_PLUGIN));
}

TExplanationBrowser::TExplanationBrowser(QWidget *parent)
    : QWidget(parent)
    , m_pluginFile(ExplanationPluginFile(ProgramFolder()))
{
    setObjectName(QStringLiteral("WebBrowser1"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black); // the collapsed one-pixel strip
    setPalette(pal);
}

ExplanationViewFactory *TExplanationBrowser::Factory()
{
    // Both outcomes are cached: a loaded factory is returned again, and after a recorded failure
    // null is returned without loading again, so the message always gives the first error.
    if (m_factory || !m_failure.isEmpty())
        return m_factory;
    // A plugin that failed stays loaded (unloading one whose objects may still be referenced is
    // worse than the memory it holds); the loader keeps the root object alive.
    QPluginLoader loader(m_pluginFile);
    QObject *root = loader.instance();
    if (!root) {
        m_failure = loader.errorString();
        return nullptr;
    }
    m_factory = qobject_cast<ExplanationViewFactory *>(root);
    // The library loaded but offers some other interface. The message names its class and the
    // interface id expected.
    if (!m_factory)
        m_failure = QStringLiteral("Это модуль %1, а не модуль просмотра страниц (%2).")
                        .arg(QLatin1String(root->metaObject()->className()),
                             QLatin1String(ExplanationViewFactory_iid));
    return m_factory;
}

void TExplanationBrowser::Open(const QUrl &address)
{
    // The address is kept even when it cannot be shown, so Address reports the last one asked for.
    m_address = address;
    if (!m_view) {
        ExplanationViewFactory *factory = Factory();
        if (!factory) {
            ShowFailure(address);
            return;
        }
        // The view is made once and reused; later calls only load into it. PlaceContent sizes it
        // now, because resizeEvent comes only at the next resize.
        m_view = factory->CreateView(this);
        m_view->setObjectName(QStringLiteral("WebBrowser1View"));
        PlaceContent();
    }
    // m_factory is non-null here, since a view exists only after a factory was obtained.
    m_factory->Load(m_view, address);
}

void TExplanationBrowser::ShowFailure(const QUrl &address)
{
    const QString text = QStringLiteral("Пояснение «%1» не показано: не загружен модуль просмотра "
                                        "страниц «%2».\n%3")
                             .arg(address.toDisplayString(QUrl::PreferLocalFile),
                                  QDir::toNativeSeparators(m_pluginFile), m_failure);
    qWarning("%s", qPrintable(text));
    if (!m_message) {
        m_message = new QLabel(this);
        m_message->setObjectName(QStringLiteral("WebBrowser1Message"));
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        // Plain text, so the address and error text are shown as written and never read as markup.
        m_message->setTextFormat(Qt::PlainText);
        m_message->setStyleSheet(QStringLiteral("color: white; background: black; padding: 8px;"));
        PlaceContent();
    }
    // The label is created once, and each later failure only replaces its text.
    m_message->setText(text);
}

QString TExplanationBrowser::Message() const
{
    return m_message ? m_message->text() : QString();
}

void TExplanationBrowser::PlaceContent()
{
    // Collapsed to its one-pixel strip, the browser keeps its page loaded but out of sight.
    for (QWidget *content : {m_view, static_cast<QWidget *>(m_message)}) {
        if (content) {
            content->setGeometry(rect());
            // A height of 1, the collapsed strip, hides the content and leaves the black
            // background showing; any greater height shows it.
            content->setVisible(height() > 1);
        }
    }
}

void TExplanationBrowser::resizeEvent(QResizeEvent *)
{
    PlaceContent();
}
