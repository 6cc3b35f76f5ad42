// The page view plugin of the explanation browser: a QWebEngineView per view. Loaded by the game
// on its first explanation, so that the browser engine's libraries load only then.

#include "explanationplugin.h"

#include <QObject>
#include <QUrl>
#include <QWebEngineView>

class WebPageViewFactory : public QObject, public ExplanationViewFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ExplanationViewFactory_iid)
    Q_INTERFACES(ExplanationViewFactory)
public:
    QWidget *createView(QWidget *parent) override { return new QWebEngineView(parent); }

    void load(QWidget *view, const QUrl &address) override
    {
        if (auto *page = qobject_cast<QWebEngineView *>(view))
            page->load(address);
    }
};

#include "webpageview.moc"
