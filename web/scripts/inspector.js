// The program's side of the visible page, in its isolated world: installed when the document is
// created. It never adds to the page's document: highlights are drawn by the program over the
// view, declarations are expanded on an element that is never attached, and the document's
// sheets stand in for the page's own through constructed sheets (document.adoptedStyleSheets),
// so that what the page's selectors match stays as it is.
//
// It tells the program, through the web channel of this world only (the page's own scripts
// cannot reach it), that something changed: "dom", "picked" (the picked element or one of its
// ancestors), "sheets" (a <style> or <link> came or went), "scroll", "layout". The program then
// asks again; nothing it is told is taken as data.
(function () {
  'use strict';
  if (window.qhInspector) return;

  var MAX_TEXT = 256;          // an id, a class, a tag
  var MAX_CLASSES = 64;
  var MAX_STYLE = 64 * 1024;   // a style attribute
  var MAX_VALUE = 4096;        // a computed value
  var MAX_RECTS = 2000;
  var MAX_SHEETS = 1000;

  var model = null;            // the rules the program sent
  var buckets = null;
  var ruleValid = null;        // per rule: 1 valid, -1 not, 0 not yet known
  var seen = null, stamp = 0;
  var picked = null, chain = [];
  var trail = [];              // the element picked last and its ancestors, for climbing back down
  var MAX_TRAIL = 512;
  var highlighted = [];
  var probe = document.createDocumentFragment();
  var scratch = document.createElement('div');
  var expanded = new Map();
  var inheritedSet = new Set();
  var passesOn = function (name) { return name.indexOf('--') === 0 || inheritedSet.has(name); };
  var supportsCache = new Map();
  var ours = [];               // the constructed sheets standing in for the page's
  var oursMedia = [];          // their media lists, kept up to date
  var disabledByUs = [];

  // --- Telling the program -------------------------------------------------------------------
  var channel = null, connecting = false, pending = {}, timer = null;
  var connect = function () {
    if (channel || connecting) return;
    if (typeof QWebChannel !== 'function' || !window.qt || !window.qt.webChannelTransport) return;
    connecting = true;
    try {
      new QWebChannel(window.qt.webChannelTransport, function (c) { channel = c.objects.qhPage || null; });
    } catch (e) { connecting = false; }
  };
  var notify = function (what) {
    pending[what] = true;
    if (timer !== null) return;
    timer = setTimeout(function () {
      timer = null;
      var kinds = Object.keys(pending).join(',');
      pending = {};
      connect();
      if (channel && channel.changed) channel.changed(kinds);
    }, 120);
  };
  var isSheetNode = function (n) {
    return n && n.nodeType === 1 && (n.localName === 'style' || n.localName === 'link');
  };
  var touchesPick = function (node) {
    for (var i = 0; i < chain.length; ++i) if (chain[i] === node) return true;
    return false;
  };
  new MutationObserver(function (records) {
    var dom = false, sheets = false, pick = false;
    for (var i = 0; i < records.length; ++i) {
      var r = records[i];
      dom = true;
      if (r.type === 'childList') {
        for (var a = 0; a < r.addedNodes.length && !sheets; ++a) sheets = isSheetNode(r.addedNodes[a]);
        for (var b = 0; b < r.removedNodes.length && !sheets; ++b) sheets = isSheetNode(r.removedNodes[b]);
        if (picked && !picked.isConnected) pick = true;
      } else if (r.type === 'attributes') {
        if (touchesPick(r.target)) pick = true;
        if (isSheetNode(r.target)) sheets = true;
      }
      if (isSheetNode(r.target) || (r.target.parentNode && isSheetNode(r.target.parentNode))) sheets = true;
    }
    if (dom) notify('dom');
    if (sheets) notify('sheets');
    if (pick) notify('picked');
  }).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  window.addEventListener('scroll', function () { notify('scroll'); }, { capture: true, passive: true });
  window.addEventListener('resize', function () { notify('layout'); });

  // --- Elements ------------------------------------------------------------------------------
  var cut = function (s, n) { s = s === null || s === undefined ? '' : String(s); return s.length > n ? s.slice(0, n) : s; };
  var classesOf = function (e) {
    var out = [];
    if (!e.classList) return out;
    for (var i = 0; i < e.classList.length && i < MAX_CLASSES; ++i) out.push(cut(e.classList[i], MAX_TEXT));
    return out;
  };
  var rectOf = function (e) {
    var r = e.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  };
  var describe = function (e) {
    return { tag: cut(e.localName, MAX_TEXT), id: cut(e.id, MAX_TEXT), cls: classesOf(e), rect: rectOf(e) };
  };
  var at = function (x, y) {
    var e = document.elementFromPoint(x, y);
    return e && e.nodeType === 1 ? e : null;
  };
  var chainOf = function (e, depth) {
    var out = [];
    for (var n = e; n && n.nodeType === 1 && out.length < depth; n = n.parentElement) out.push(n);
    return out;
  };

  // --- Matching ------------------------------------------------------------------------------
  var quirks = function () { return document.compatMode === 'BackCompat'; };
  var push = function (map, key, rule) {
    var list = map.get(key);
    if (!list) map.set(key, [rule]);
    else if (list[list.length - 1] !== rule) list.push(rule);
  };
  // Two sets of buckets: every rule, for the element itself, and the rules that may pass an
  // inherited value on, for its ancestors.
  var ancestorBuckets = null;
  var buildBuckets = function () {
    var fold = quirks();
    var make = function () { return { id: new Map(), cls: new Map(), type: new Map(), any: [] }; };
    buckets = make();
    ancestorBuckets = make();
    var put = function (b, s, rule) {
      var k = model.key[s];
      if (k === 1) push(b.id, fold ? model.name[s].toLowerCase() : model.name[s], rule);
      else if (k === 2) push(b.cls, fold ? model.name[s].toLowerCase() : model.name[s], rule);
      else if (k === 3) push(b.type, model.name[s], rule);
      else if (b.any[b.any.length - 1] !== rule) b.any.push(rule);
    };
    for (var s = 0; s < model.sel.length; ++s) {
      var rule = model.rule[s];
      put(buckets, s, rule);
      if (!model.pass || model.pass[rule]) put(ancestorBuckets, s, rule);
    }
  };
  var parses = function (text) {
    try { probe.querySelector(text); return true; } catch (e) { return false; }
  };
  // A rule applies only when the engine reads every selector of its list.
  var valid = function (r) {
    var v = ruleValid[r];
    if (v === 0) {
      v = 1;
      for (var s = model.first[r]; s < model.first[r + 1] && v === 1; ++s)
        if (!parses(model.full[s] !== undefined ? model.full[s] : model.sel[s])) v = -1;
      ruleValid[r] = v;
    }
    return v === 1;
  };
  var matchElement = function (e, ancestor) {
    var out = [];
    if (!model) return out;
    var b = ancestor ? ancestorBuckets : buckets;
    ++stamp;
    var take = function (list) {
      if (!list) return;
      for (var i = 0; i < list.length; ++i) {
        var r = list[i];
        if (seen[r] === stamp) continue;
        seen[r] = stamp;
        if (!valid(r)) continue;
        for (var s = model.first[r]; s < model.first[r + 1]; ++s) {
          try { if (e.matches(model.sel[s])) out.push(s); } catch (x) { /* counted invalid above */ }
        }
      }
    };
    var fold = quirks();
    if (e.id) take(b.id.get(fold ? e.id.toLowerCase() : e.id));
    if (e.classList) for (var c = 0; c < e.classList.length; ++c) take(b.cls.get(fold ? e.classList[c].toLowerCase() : e.classList[c]));
    take(b.type.get(e.localName.toLowerCase()));
    take(b.any);
    return out;
  };
  var supports = function (text) {
    var v = supportsCache.get(text);
    if (v === undefined) {
      try { v = CSS.supports(text); } catch (e) { v = false; }
      if (!v) { try { v = CSS.supports('(' + text + ')'); } catch (e2) { v = false; } }
      supportsCache.set(text, v);
    }
    return v;
  };
  var features = function () {
    return {
      nesting: CSS.supports('selector(&)'),
      layers: typeof CSSLayerBlockRule !== 'undefined',
      container: typeof CSSContainerRule !== 'undefined',
      scope: typeof CSSScopeRule !== 'undefined'
    };
  };
  var mediaLists = [];  // per condition: its MediaQueryList, which follows the page's width
  var conditions = function () {
    var out = [];
    if (!model) return out;
    for (var i = 0; i < model.conds.length; ++i) {
      var c = model.conds[i], ok = false;
      if (c[0] === 0) {
        if (mediaLists[i] === undefined) {
          try { mediaLists[i] = window.matchMedia(c[1]); } catch (e) { mediaLists[i] = null; }
        }
        ok = mediaLists[i] !== null && mediaLists[i].matches;
      } else ok = supports(c[1]);
      out.push(ok ? 1 : 0);
    }
    return out;
  };

  // --- Declarations --------------------------------------------------------------------------
  var expand = function (name, value) {
    // Any value of a custom property is kept, an empty one too.
    if (name.indexOf('--') === 0) return [name];
    var key = name + '\n' + value;
    if (expanded.has(key)) return expanded.get(key);
    var st = scratch.style, out = null;
    st.cssText = '';
    try { st.setProperty(name, value); } catch (e) { /* refused */ }
    if (st.length > 0) {
      out = [];
      for (var i = 0; i < st.length; ++i) out.push(st[i]);
    }
    st.cssText = '';
    if (expanded.size > 100000) expanded.clear();
    expanded.set(key, out);
    return out;
  };

  // --- Sheets --------------------------------------------------------------------------------
  var slots = [];
  var listSlots = function () {
    var out = [], nodes = document.querySelectorAll('style, link'), known = [];
    slots = [];
    for (var i = 0; i < nodes.length && out.length < MAX_SHEETS; ++i) {
      var n = nodes[i];
      if (n.localName === 'style') {
        out.push({ kind: 'style', media: cut(n.getAttribute('media'), 4096) });
        slots.push(n);
        known.push(n);
      } else if (n.relList && n.relList.contains('stylesheet') && n.hasAttribute('href') && n.getAttribute('href') !== '') {
        out.push({ kind: 'link', href: cut(n.getAttribute('href'), 4096), url: cut(n.href, 4096),
                   media: cut(n.getAttribute('media'), 4096), alternate: n.relList.contains('alternate'),
                   disabled: !!n.disabled });
        slots.push(n);
        known.push(n);
      }
    }
    var sheets = document.styleSheets;
    for (var k = 0; k < sheets.length && out.length < MAX_SHEETS; ++k) {
      var sh = sheets[k];
      if (sh.ownerNode && known.indexOf(sh.ownerNode) >= 0) continue;
      out.push({ kind: 'other', url: cut(sh.href, 4096) });
      slots.push(sh);
    }
    return out;
  };
  var sheetOf = function (slot) {
    return slot && slot.nodeType === 1 ? slot.sheet : slot;
  };
  var applyMedia = function (i) {
    var m = oursMedia[i];
    if (m) ours[i].disabled = !m.matches;
  };

  window.qhInspector = {
    // The rules: { stamp, sel (the forms to match), full (selector index -> the whole selector,
    // where it has a pseudo-element), key and name (of the rightmost compound), rule (of each
    // selector), first (each rule's first selector, and one past the last), conds ([kind, text],
    // kind 0 media, 1 supports) }.
    setModel: function (m) {
      model = m;
      mediaLists = [];
      if (!model) { buckets = null; return 0; }
      inheritedSet = new Set(model.inherited || []);
      model.full = model.full || {};
      var rules = model.first.length - 1;
      ruleValid = new Int8Array(rules);
      seen = new Uint32Array(rules);
      stamp = 0;
      buildBuckets();
      return model.sel.length;
    },

    features: function () { return JSON.stringify(features()); },

    hover: function (x, y) {
      var e = at(x, y);
      return JSON.stringify(e ? describe(e) : null);
    },

    pick: function (x, y) {
      picked = at(x, y);
      chain = picked ? chainOf(picked, MAX_TRAIL) : [];
      trail = chain.slice();
      return picked !== null;
    },

    // Picks element n of the document in document order; the number of elements for -1.
    pickNth: function (n) {
      var all = document.getElementsByTagName('*');
      if (n < 0) return all.length;
      picked = n < all.length ? all[n] : null;
      chain = picked ? chainOf(picked, MAX_TRAIL) : [];
      trail = chain.slice();
      return picked !== null;
    },

    // Picks element i of the trail (0 the element picked last, 1 its parent ...).
    pickInTrail: function (i) {
      if (i < 0 || i >= trail.length || !trail[i].isConnected) return false;
      picked = trail[i];
      chain = chainOf(picked, MAX_TRAIL);
      return true;
    },

    clearPick: function () { picked = null; chain = []; trail = []; return true; },

    pickedRect: function () {
      return JSON.stringify(picked && picked.isConnected ? rectOf(picked) : null);
    },

    // The picked element and its ancestors: what matches each, what holds.
    inspect: function (depth) {
      if (!picked || !picked.isConnected) return JSON.stringify({ ok: false });
      chain = chainOf(picked, MAX_TRAIL + 1);
      var shown = chain.slice(0, depth);
      var labels = [], index = trail.indexOf(picked);
      if (index < 0) { trail = chain.slice(0, MAX_TRAIL); index = 0; }
      for (var t = 0; t < trail.length; ++t)
        labels.push({ tag: cut(trail[t].localName, MAX_TEXT), id: cut(trail[t].id, MAX_TEXT), cls: classesOf(trail[t]).slice(0, 4),
                      gone: !trail[t].isConnected });
      var out = [];
      for (var i = 0; i < shown.length; ++i) {
        var e = shown[i], style = e.getAttribute('style') || '';
        out.push({ tag: cut(e.localName, MAX_TEXT), id: cut(e.id, MAX_TEXT), cls: classesOf(e),
                   style: cut(style, MAX_STYLE), styleCut: style.length > MAX_STYLE, sel: matchElement(e, i > 0) });
      }
      return JSON.stringify({ ok: true, stamp: model ? model.stamp : -1, features: features(), conds: conditions(),
                              cut: chain.length > depth,
                              chain: out, trail: labels, at: index });
    },

    // What the declarations set and what the elements compute.
    facts: function (req) {
      var longhands = [], all = new Set();
      for (var i = 0; i < req.decls.length; ++i) {
        var l = expand(req.decls[i][0], req.decls[i][1]);
        longhands.push(l);
      }
      var computed = [];
      // The element is asked for its own longhands and for what its ancestors pass on.
      for (var t = 0; t < req.targets.length; ++t) {
        var tg = req.targets[t];
        for (var d = 0; d < tg.decls.length; ++d) {
          var names = longhands[tg.decls[d]];
          if (names) for (var k = 0; k < names.length; ++k) if (tg.depth === 0 || passesOn(names[k])) all.add(names[k]);
        }
      }
      for (var u = 0; u < req.targets.length; ++u) {
        var target = req.targets[u], e = chain[target.depth], values = {};
        if (e && e.isConnected) {
          var cs = getComputedStyle(e, target.pseudo || null);
          var put = function (name) {
            if (!(name in values)) values[name] = cut(cs.getPropertyValue(name), MAX_VALUE);
          };
          for (var a = 0; a < target.names.length; ++a) put(target.names[a]);
          var own = target.depth === 0 || !!target.pseudo;
          for (var b = 0; b < target.decls.length; ++b) {
            var ln = longhands[target.decls[b]];
            if (ln) for (var c = 0; c < ln.length; ++c) if (own || passesOn(ln[c])) put(ln[c]);
          }
          if (target.depth === 0 && !target.pseudo) all.forEach(put);
        }
        computed.push(values);
      }
      return JSON.stringify({ longhands: longhands, computed: computed });
    },

    // Outlines every element the selectors match; the count and the rectangles in sight.
    highlight: function (forms) {
      highlighted = forms;
      return window.qhInspector.highlightRects();
    },
    highlightRects: function () {
      var set = new Set(), invalid = 0;
      for (var i = 0; i < highlighted.length; ++i) {
        try {
          var list = document.querySelectorAll(highlighted[i]);
          for (var k = 0; k < list.length; ++k) set.add(list[k]);
        } catch (e) { ++invalid; }
      }
      var rects = [], w = window.innerWidth, h = window.innerHeight;
      set.forEach(function (e) {
        if (rects.length >= MAX_RECTS) return;
        var r = e.getBoundingClientRect();
        if (r.width === 0 && r.height === 0) return;
        if (r.bottom < 0 || r.right < 0 || r.top > h || r.left > w) return;
        rects.push([r.left, r.top, r.width, r.height]);
      });
      return JSON.stringify({ count: set.size, rects: rects, invalid: invalid > 0 && invalid === highlighted.length });
    },

    sheets: function () {
      return JSON.stringify({ url: document.URL, quirks: quirks(), width: window.innerWidth,
                              height: window.innerHeight, slots: listSlots() });
    },

    // The page's sheets at the slots given give way to the given texts, put after the page's
    // own in order ([{ text, media }]); no slots and no texts give the page its own back.
    replaceSheets: function (disable, given) {
      for (var i = 0; i < disabledByUs.length; ++i) disabledByUs[i].disabled = false;
      disabledByUs = [];
      if (disable.length > 0) listSlots();
      for (var d = 0; d < disable.length; ++d) {
        var sh = sheetOf(slots[disable[d]]);
        if (sh && !sh.disabled) { sh.disabled = true; disabledByUs.push(sh); }
      }
      var keep = [];
      var adopted = document.adoptedStyleSheets || [];
      for (var a = 0; a < adopted.length; ++a) if (ours.indexOf(adopted[a]) < 0) keep.push(adopted[a]);
      for (var m = 0; m < oursMedia.length; ++m) if (oursMedia[m]) oursMedia[m].onchange = null;
      var next = [], media = [];
      var list = given;
      for (var g = 0; g < list.length; ++g) {
        var sheet = g < ours.length ? ours[g] : new CSSStyleSheet();
        sheet.replaceSync(list[g].text);
        next.push(sheet);
        var q = null;
        if (list[g].media) {
          try { q = window.matchMedia(list[g].media); } catch (e) { q = null; }
        }
        media.push(q);
      }
      ours = next;
      oursMedia = media;
      for (var n = 0; n < ours.length; ++n) {
        ours[n].disabled = false;
        if (oursMedia[n]) {
          (function (index) { oursMedia[index].onchange = function () { applyMedia(index); notify('layout'); }; })(n);
          applyMedia(n);
        }
      }
      document.adoptedStyleSheets = keep.concat(ours);
      return ours.length;
    }
  };
})();
