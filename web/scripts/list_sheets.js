// Lists the page's own sheets in document order, in an isolated world: every <style>, and
// every <link rel="stylesheet"> with an address, whether its sheet loaded or not, then
// whatever else document.styleSheets holds (such as xml-stylesheet instructions).
// The listing is JSON: { url, base, quirks, truncated, sheets: [{ kind: "style", size } |
// { kind: "link", href, url? } | { kind: "link", href: <its start>, size, tooLong: true }] }.
// The texts of the <style> sheets stay in the isolated world under the snapshot's number until
// the take script collects them.
// id: the snapshot's number, sheetLimit: the most one sheet may hold, listingLimit: the most
// the listing may hold.
(function (id, sheetLimit, listingLimit) {
  var out = [], seen = [], texts = [], listed = 0, truncated = false;
  var add = function (item, cost, text) {
    if (truncated || listed + cost > listingLimit) { truncated = true; return; }
    listed += cost;
    if (text !== undefined) texts[out.length] = text;
    out.push(item);
  };
  var style = function (text) { add({ kind: 'style', size: text.length }, 32, text); };
  var link = function (href, url) {
    // A data: address holds its whole sheet: one longer than a sheet may be is not listed.
    if (href.length > sheetLimit || url.length > sheetLimit) {
      add({ kind: 'link', href: href.slice(0, 80), size: Math.max(href.length, url.length),
            tooLong: true }, 112);
      return;
    }
    var item = { kind: 'link', href: href };
    if (url !== href) item.url = url;
    add(item, 32 + href.length + (url !== href ? url.length : 0));
  };
  var serialised = function (sheet) {
    try {
      var rules = sheet.cssRules, parts = [];
      for (var j = 0; j < rules.length; ++j) parts.push(rules[j].cssText);
      return parts.join('\n');
    } catch (e) { return ''; }
  };
  // An address that is itself a stylesheet shows as text: that text is the one sheet.
  if (document.contentType === 'text/css') {
    link(document.URL, document.URL);
  } else {
    var nodes = document.querySelectorAll('style, link');
    for (var i = 0; i < nodes.length; ++i) {
      var node = nodes[i];
      if (node.localName === 'style') {
        var text = node.textContent || '';
        // A sheet filled by a script through the object model has no text of its own.
        if (!/\S/.test(text) && node.sheet) text = serialised(node.sheet);
        style(text);
        seen.push(node);
      } else if (node.localName === 'link' && node.relList && node.relList.contains('stylesheet')
                 && node.hasAttribute('href') && node.getAttribute('href') !== '') {
        link(node.getAttribute('href'), node.href || '');
        seen.push(node);
      }
    }
    var sheets = document.styleSheets;
    for (var k = 0; k < sheets.length; ++k) {
      var sheet = sheets[k];
      if (sheet.ownerNode && seen.indexOf(sheet.ownerNode) >= 0) continue;
      if (sheet.href) link(sheet.href, sheet.href);
      else style(serialised(sheet));
    }
  }
  window.qhStyleTexts = window.qhStyleTexts || {};
  window.qhStyleTexts[id] = texts;
  return JSON.stringify({ url: document.URL, base: document.baseURI,
                          quirks: document.compatMode === 'BackCompat', truncated: truncated,
                          sheets: out });
})
