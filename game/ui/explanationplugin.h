#pragma once
// The interface between the game and its page view plugin. The browser engine is a large set of
// libraries that most games never need, so the game does not link it: the plugin that wraps it is
// loaded with QPluginLoader when the first explanation is opened (see ExplanationBrowser).
//
// The plugin's root object implements ExplanationViewFactory. Both sides include this header
// only; nothing else of the game is linked into the plugin.

#include <QtPlugin>

class QUrl;
class QWidget;

class ExplanationViewFactory
{
public:
    virtual ~ExplanationViewFactory() = default;

    // A new, empty page view as a child of `parent`, which owns it. Never nullptr.
    virtual QWidget *createView(QWidget *parent) = 0;
    // Starts loading `address` into `view`, a widget made by createView(); returns at once.
    virtual void load(QWidget *view, const QUrl &address) = 0;
};

#define ExplanationViewFactory_iid "org.tarnel.kvizor.ExplanationViewFactory/1"
Q_DECLARE_INTERFACE(ExplanationViewFactory, ExplanationViewFactory_iid)
