// The page side of a coverage check, in the program's isolated world. Installed when the
// document is created: it notes when the document last changed, lists the page's sheets, and
// counts the elements each selector of a request matches.
(function () {
  'use strict';
  if (window.qhCoverage) return;
  var lastChange = performance.now();
  var observer = new MutationObserver(function () { lastChange = performance.now(); });
  observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });

  var noMedia = function (m) { return !m || /^\s*all\s*$/i.test(m); };
  // A page lists at most this many sheets.
  var MAX_SHEETS = 1000;

  window.qhCoverage = {
    // Milliseconds since the document last changed; -1 before it is loaded.
    quietFor: function () {
      if (document.readyState !== 'complete') return -1;
      return performance.now() - lastChange;
    },

    // The addresses of the sheets the page links so far (read while the document settles),
    // and whether the page is in quirks mode (which sheets a browser uses depends on it).
    links: function () {
      var out = [];
      var nodes = document.querySelectorAll('link');
      for (var i = 0; i < nodes.length; ++i) {
        var node = nodes[i];
        if (node.relList && node.relList.contains('stylesheet') && !node.relList.contains('alternate')
            && !node.disabled && node.href && node.href.length < 4096) out.push(node.href);
        if (out.length >= MAX_SHEETS) break;
      }
      return JSON.stringify({ url: document.URL, quirks: document.compatMode === 'BackCompat', links: out });
    },

    // The page's sheets in document order: <style> with its text, <link rel=stylesheet> with
    // its address; and the page's mode. sheetLimit: the most one text may hold;
    // totalLimit: all texts together.
    listing: function (sheetLimit, totalLimit) {
      var out = [], total = 0, truncated = false;
      var nodes = document.querySelectorAll('style, link');
      for (var i = 0; i < nodes.length; ++i) {
        if (out.length >= MAX_SHEETS) { truncated = true; break; }
        var node = nodes[i];
        var media = node.getAttribute('media') || '';
        if (node.localName === 'style') {
          var text = node.textContent || '';
          if (!/\S/.test(text) && node.sheet) {
            try {
              var parts = [];
              for (var j = 0; j < node.sheet.cssRules.length; ++j) parts.push(node.sheet.cssRules[j].cssText);
              text = parts.join('\n');
            } catch (e) { text = ''; }
          }
          if (text.length > sheetLimit || total + text.length > totalLimit) {
            out.push({ kind: 'style', tooLarge: true, size: text.length });
            continue;
          }
          total += text.length;
          out.push({ kind: 'style', text: text, media: noMedia(media) ? '' : media });
        } else if (node.relList && node.relList.contains('stylesheet') && !node.relList.contains('alternate')
                   && !node.disabled && node.hasAttribute('href') && node.getAttribute('href') !== '') {
          var href = node.href || '';
          if (href.length > sheetLimit) {
            out.push({ kind: 'link', tooLarge: true, size: href.length, href: href.slice(0, 80) });
            continue;
          }
          out.push({ kind: 'link', url: href, media: noMedia(media) ? '' : media });
        }
      }
      return JSON.stringify({ url: document.URL, quirks: document.compatMode === 'BackCompat',
                              width: window.innerWidth, truncated: truncated, sheets: out });
    },

    // The counts of a request: { selectors: [[text, judged form]...], lists: [[i...]...],
    // media: [query...] }. A selector the engine cannot parse counts -1.
    count: function (request) {
      var probe = document.createDocumentFragment();
      var selectors = request.selectors, counts = [], forms = [];
      for (var i = 0; i < selectors.length; ++i) {
        var text = selectors[i][0], form = selectors[i].length > 1 ? selectors[i][1] : text;
        var n = -1;
        try {
          probe.querySelector(text);  // throws when the engine cannot parse it
          n = document.querySelectorAll(form).length;
        } catch (e) { n = -1; form = null; }
        counts.push(n);
        forms.push(form);
      }
      var lists = [];
      for (var k = 0; k < request.lists.length; ++k) {
        var members = request.lists[k], parts = [];
        for (var m = 0; m < members.length; ++m)
          if (members[m] >= 0 && forms[members[m]] !== null) parts.push(forms[members[m]]);
        var c = 0;
        if (parts.length > 0) {
          try { c = document.querySelectorAll(parts.join(',')).length; } catch (e) { c = 0; }
        }
        lists.push(c);
      }
      var media = [];
      for (var q = 0; q < request.media.length; ++q) {
        var matches = 0;
        try { matches = window.matchMedia(request.media[q]).matches ? 1 : 0; } catch (e) { matches = 0; }
        media.push(matches);
      }
      return JSON.stringify({ elements: document.getElementsByTagName('*').length, selectors: counts,
                              lists: lists, media: media });
    }
  };
})();
