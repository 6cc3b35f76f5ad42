#include "explanation.h"

#include <QWebEngineView>

TExplanationBrowser::TExplanationBrowser(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WebBrowser1"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black); // the collapsed one-pixel strip
    setPalette(pal);
}

void TExplanationBrowser::Open(const QUrl &address)
{
    m_address = address;
    if (!m_view) {
        m_view = new QWebEngineView(this);
        m_view->setObjectName(QStringLiteral("WebBrowser1View"));
        m_view->setGeometry(rect());
        m_view->show();
    }
    m_view->load(address);
}

void TExplanationBrowser::resizeEvent(QResizeEvent *)
{
    if (m_view) {
        m_view->setGeometry(rect());
        m_view->setVisible(height() > 1); // collapsed: the page stays loaded but out of sight
    }
}
