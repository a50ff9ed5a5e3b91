#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWebEngineView>

// Qt's own setter of the context that every other one shares with (exported by Qt GUI).
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

// The web engine draws through contexts shared with the application's global one. Qt makes
// that context at start when asked before the application exists, which costs every start
// an OpenGL context the student may never need; it is made here, with the first web page.
void ensureGlobalShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    // Lives as long as the process: contexts of web views still refer to it at exit.
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

// Made by the client through KTWebView; the view's "url" and "title" properties are its face.
extern "C" Q_DECL_EXPORT QWidget *harborvale_make_web_view(QWidget *parent)
{
    ensureGlobalShareContext();
    return new QWebEngineView(parent);
}
