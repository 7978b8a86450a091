// The preview browser: shows generated pages with their linked local stylesheets. It runs no
// JavaScript and keeps nothing on disk; the view is created when the first page is shown.
#include "platform/data_folder.h"
#include "platform/html_engine.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace html {

namespace {

bool isBlank(const QString& url)
{
    return url.trimmed().compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0;
}

QString attributeEscaped(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

// The written markup with a <link> for each linked file, placed at the end of the head.
QString markupWithLinks(const QString& markup, const QStringList& files)
{
    QString links;
    for (const QString& file : files)
        links += QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">")
                     .arg(attributeEscaped(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)));
    if (links.isEmpty())
        return markup;
    static const QRegularExpression headEnd(QStringLiteral("</head\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = headEnd.match(markup);
    if (!match.hasMatch())
        return links + markup;
    QString result = markup;
    result.insert(match.capturedStart(), links);
    return result;
}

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

struct PreviewBrowser::Impl {
    PreviewBrowser* q = nullptr;
    bool silent = false;
    Document document;
    QString shown;
    bool shownByClose = false;  // the view was given the page by close() and not refreshed since
    // The view goes before its profile.
    std::unique_ptr<QWebEngineProfile> profile;
    QWebEngineView* view = nullptr;  // owned by the widget (parent)

    QWebEngineView* ensureView();
    void show(const QString& markup);
};

QWebEngineView* PreviewBrowser::Impl::ensureView()
{
    if (view)
        return view;
    profile = std::make_unique<QWebEngineProfile>();  // off the record
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    view = new QWebEngineView(q);
    auto* page = new PreviewPage(profile.get(), view);
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    view->setPage(page);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    q->layout()->addWidget(view);
    QObject::connect(page, &QWebEnginePage::loadFinished, q, [this](bool) {
        if (!shown.isEmpty())
            Q_EMIT q->pageShown();
    });
    return view;
}

void PreviewBrowser::Impl::show(const QString& markup)
{
    shown = markup;
    QString folder = platform::dataFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    ensureView()->setHtml(markup, QUrl::fromLocalFile(folder));
}

PreviewBrowser::PreviewBrowser(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->document.setCloseHandler([this] {
        d->show(markupWithLinks(d->document.markup(), d->document.linkedFiles()));
        d->shownByClose = true;
    });
}

PreviewBrowser::~PreviewBrowser()
{
    if (d->view) {
        delete d->view;  // the view and its page before their profile
        d->view = nullptr;
    }
    d->profile.reset();
}

void PreviewBrowser::setSilent(bool silent) { d->silent = silent; }

void PreviewBrowser::navigate(const QString& url)
{
    if (isBlank(url)) {
        // The same document object stays: the next page is written into it.
        d->document.reset(QStringLiteral("about:blank"));
        d->shown.clear();
        d->shownByClose = false;
        if (d->view)
            d->view->setHtml(QString());
        return;
    }
    d->document.reset(url.trimmed());
    d->shown.clear();
    d->ensureView()->load(QUrl::fromUserInput(url.trimmed()));
}

Document* PreviewBrowser::document() { return &d->document; }

void PreviewBrowser::refresh()
{
    // A page just written was shown fresh by close(); any other page is shown again, so that
    // the view reads its linked sheets afresh.
    if (d->shownByClose) {
        d->shownByClose = false;
        return;
    }
    if (d->view && !d->shown.isEmpty())
        d->show(d->shown);
}

QString PreviewBrowser::shownMarkup() const { return d->shown; }

}  // namespace html
