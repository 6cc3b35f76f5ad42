#pragma once
// The explanation browser. Its page view comes from the page view plugin (see
// explanationplugin.h), loaded and created only when the first explanation is opened, so that
// the window opens at once and a game without explanations never loads the browser engine.

#include <QString>
#include <QUrl>
#include <QWidget>

class ExplanationViewFactory;
class QLabel;

// Where the game looks for the page view plugin: "plugins/<file>" in `programFolder`.
QString ExplanationPluginFile(const QString &programFolder);

class ExplanationBrowser : public QWidget
{
    Q_OBJECT
public:
    // The plugin is looked for in the folder of the running program (ExplanationPluginFile).
    explicit ExplanationBrowser(QWidget *parent = nullptr);

    // Another plugin file; takes effect at the next Open when no page view exists yet.
    void setPluginFile(const QString &file) { m_pluginFile = file; }
    QString pluginFile() const { return m_pluginFile; }

    // Opens the address. The first call loads the plugin and creates the page view; when the
    // plugin is missing or is not a page view plugin, the browser shows a message that names the
    // plugin file in place of the page, and every later call shows it again for its address.
    void open(const QUrl &address);
    QUrl address() const { return m_address; }
    // The pages' zoom, so that a page grows with the game's other parts on a large screen.
    void setZoom(double zoom);
    // The page view, or nullptr before the first explanation or when the plugin failed.
    QWidget *view() const { return m_view; }
    // The message shown in place of the page, empty while there is none.
    QString message() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The page view factory from the plugin, loading it on the first call; nullptr on failure,
    // with m_failure saying why.
    ExplanationViewFactory *viewFactory();
    void showFailure(const QUrl &address);
    void placeContent();

    QString m_pluginFile;
    ExplanationViewFactory *m_factory = nullptr;
    QString m_failure; // why the plugin could not be used; empty until it failed
    QWidget *m_view = nullptr;
    QLabel *m_message = nullptr;
    QUrl m_address;
    double m_zoom = 1;
};
