#include "web/preview_page.h"

#include "web/offscreen_windows.h"

#include <QWebEngineSettings>

namespace web {

namespace {

// The preview's page stays the page it was given: the sample elements carry attributes taken
// from selectors (an href, a meta refresh, a form), and a click or a refresh must not take the
// view anywhere. Frames inside the page stay empty.
class PreviewPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame)
            return type == NavigationTypeTyped;  // setHtml() and load() only
        return url.scheme() == QLatin1String("about");
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

}  // namespace

std::unique_ptr<QWebEngineProfile> makePreviewProfile()
{
    auto profile = std::make_unique<QWebEngineProfile>();  // off the record
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    return profile;
}

QWebEnginePage* makePreviewPage(QWebEngineProfile* profile, QObject* parent)
{
    auto* page = new PreviewPage(profile, parent);
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    keepOffscreenWindowsFromScreenReaders(page);
    return page;
}

}  // namespace web
