#include "explanationbrowser.h"

#include "explanationplugin.h"
#include "programfolder.h"
#include "spokenlabel.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QOpenGLContext>
#include <QPluginLoader>

// QtGui's setter of the context that every OpenGL context of the application shares with, the one
// Qt::AA_ShareOpenGLContexts makes when the application starts. Exported by QtGui, declared only
// in its private headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

// The browser engine draws its pages with OpenGL contexts that share with the application's
// shared one. Made with the application (Qt::AA_ShareOpenGLContexts), that context would load
// the OpenGL driver in every game: about 60 MB and a sixth of a second with Mesa. It is made here
// instead, just before the engine loads. Where no OpenGL context can be made (the offscreen
// platform), there is none and the engine draws its pages in software. The context lives as long
// as the process, as the engine's contexts that share with it do.
void ShareOpenGLContextsForBrowserEngine()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext;
    if (!context->create()) {
        delete context;
        return;
    }
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace

QString ExplanationPluginFile(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("plugins/" KVIZOR_EXPLANATION_PLUGIN));
}

ExplanationBrowser::ExplanationBrowser(QWidget *parent)
    : QWidget(parent)
    , m_pluginFile(ExplanationPluginFile(ProgramFolder()))
{
    setObjectName(QStringLiteral("explanationBrowser"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black); // the collapsed one-pixel strip
    setPalette(pal);
}

ExplanationViewFactory *ExplanationBrowser::viewFactory()
{
    if (m_factory || !m_failure.isEmpty())
        return m_factory;
    // A plugin that failed stays loaded (unloading one whose objects may still be referenced is
    // worse than the memory it holds); the loader keeps the root object alive.
    ShareOpenGLContextsForBrowserEngine();
    QPluginLoader loader(m_pluginFile);
    QObject *root = loader.instance();
    if (!root) {
        m_failure = loader.errorString();
        return nullptr;
    }
    m_factory = qobject_cast<ExplanationViewFactory *>(root);
    if (!m_factory)
        m_failure = QStringLiteral("Это модуль %1, а не модуль просмотра страниц (%2).")
                        .arg(QLatin1String(root->metaObject()->className()),
                             QLatin1String(ExplanationViewFactory_iid));
    return m_factory;
}

void ExplanationBrowser::open(const QUrl &address)
{
    m_address = address;
    if (!m_view) {
        ExplanationViewFactory *factory = viewFactory();
        if (!factory) {
            showFailure(address);
            return;
        }
        m_view = factory->createView(this);
        m_view->setObjectName(QStringLiteral("explanationView"));
        placeContent();
    }
    m_factory->load(m_view, address);
    setZoom(m_zoom);
}

void ExplanationBrowser::setZoom(double zoom)
{
    m_zoom = zoom;
    // The page view's own property (the browser engine is not linked here).
    if (m_view && m_view->metaObject()->indexOfProperty("zoomFactor") >= 0)
        m_view->setProperty("zoomFactor", zoom);
}

void ExplanationBrowser::showFailure(const QUrl &address)
{
    const QString text = QStringLiteral("Пояснение «%1» не показано: не загружен модуль просмотра "
                                        "страниц «%2».\n%3")
                             .arg(address.toDisplayString(QUrl::PreferLocalFile),
                                  QDir::toNativeSeparators(m_pluginFile), m_failure);
    qWarning("%s", qPrintable(text));
    if (!m_message) {
        m_message = new QLabel(this);
        m_message->setObjectName(QStringLiteral("explanationMessage"));
        MakeSpokenLabel(m_message, QStringLiteral("Пояснение не показано"));
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        m_message->setTextFormat(Qt::PlainText);
        m_message->setStyleSheet(QStringLiteral("color: white; background: black; padding: 8px;"));
        placeContent();
    }
    SetSpokenText(m_message, text);
}

QString ExplanationBrowser::message() const
{
    return m_message ? m_message->text() : QString();
}

void ExplanationBrowser::placeContent()
{
    // Collapsed to its one-pixel strip, the browser keeps its page loaded but out of sight.
    for (QWidget *content : {m_view, static_cast<QWidget *>(m_message)}) {
        if (content) {
            content->setGeometry(rect());
            content->setVisible(height() > 1);
        }
    }
}

void ExplanationBrowser::resizeEvent(QResizeEvent *)
{
    placeContent();
}
