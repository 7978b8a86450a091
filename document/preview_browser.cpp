// The preview view: shows generated pages with their linked local stylesheets. It runs no
// JavaScript and keeps nothing on disk; the view is created when the first page is shown.
#include "document/preview_browser.h"

#include "platform/data_folder.h"
#include "web/preview_page.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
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
    if (!profile)
        profile = web::makePreviewProfile();
    view = new QWebEngineView(q);
    QWebEnginePage* page = web::makePreviewPage(profile.get(), view);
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

void PreviewBrowser::预备()
{
    if (!d->profile)
        d->profile = web::makePreviewProfile();
}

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
