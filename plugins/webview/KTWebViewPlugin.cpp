#include <QWebEngineView>

// Made by the client through KTWebView; the view's "url" and "title" properties are its face.
extern "C" Q_DECL_EXPORT QWidget *harborvale_make_web_view(QWidget *parent)
{
    return new QWebEngineView(parent);
}
