#include "web/offscreen_windows.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QTimer>
#include <QWebEnginePage>
#include <QWindow>

namespace web {

namespace {

constexpr char kOffscreenWindowClass[] = "QQuickWidgetOffscreenWindow";

// The accessibility layer lists every top-level window but popups: the offscreen window is
// marked as one. It is never shown, so what kind of window it is changes nothing else (it
// draws as before).
void markAsNoWindow(QWindow* window)
{
    if (window->type() != Qt::Popup)
        window->setFlags((window->flags() & ~Qt::WindowType_Mask) | Qt::Popup);
}

void markOffscreenWindows()
{
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow* window : windows)
        if (window->inherits(kOffscreenWindowClass))
            markAsNoWindow(window);
}

// Asked first for every object the accessibility layer meets: an offscreen window it has not
// seen is marked (and then described as usual, by the next factory).
QAccessibleInterface* offscreenWindowFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(kOffscreenWindowClass))
        if (auto* window = qobject_cast<QWindow*>(object))
            markAsNoWindow(window);
    return nullptr;
}

}  // namespace

void keepOffscreenWindowsFromScreenReaders(QWebEnginePage* page)
{
    static const bool installed = [] {
        QAccessible::installFactory(offscreenWindowFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // A view makes its offscreen window when it first shows a page (and again after its
    // renderer is replaced).
    const auto later = [page] { QTimer::singleShot(0, page, markOffscreenWindows); };
    QObject::connect(page, &QWebEnginePage::loadStarted, page, later);
    QObject::connect(page, &QWebEnginePage::loadFinished, page, later);
    markOffscreenWindows();
}

}  // namespace web
