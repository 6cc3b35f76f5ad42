#pragma once
// WebBrowser1: the explanation browser. The web engine behind it is created only when the first
// explanation is opened, so that the window opens at once.

#include <QUrl>
#include <QWidget>

class QWebEngineView;

class TExplanationBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit TExplanationBrowser(QWidget *parent = nullptr);

    // Opens the address (creating the web engine view on first use).
    void Open(const QUrl &address);
    QUrl Address() const { return m_address; }
    // The web engine view, or nullptr before the first explanation.
    QWebEngineView *View() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWebEngineView *m_view = nullptr;
    QUrl m_address;
};
