// Compares the three answers over the framework sheets of the site, rule by rule:
// qinghe-css coverage (ours.json), Chromium's rule-usage coverage (chromium.json, see
// chromium.js) and PurgeCSS (purge.json, see purge.js). Prints the tables of the closing note.
//
//   node compare.js OURS.json CHROMIUM.json PURGE.json BASE_URL [DIAGNOSIS.json]
//
// DIAGNOSIS (from chromium.js --diagnose) tells, for each rule the two engines judge
// differently, how many elements its selector matches in Chromium's own DOM after the wait and
// how many of them Chromium renders: that is what explains each class of difference.
'use strict';
const fs = require('fs');

const [oursFile, chromiumFile, purgeFile, base, diagnosisFile] = process.argv.slice(2);
const ours = JSON.parse(fs.readFileSync(oursFile, 'utf8'));
const chromium = JSON.parse(fs.readFileSync(chromiumFile, 'utf8'));
const purge = JSON.parse(fs.readFileSync(purgeFile, 'utf8'));
const diagnosis = diagnosisFile && fs.existsSync(diagnosisFile) ? JSON.parse(fs.readFileSync(diagnosisFile, 'utf8')) : null;
const sheets = Object.keys(purge);  // the framework sheets, as site paths

const STATES = /:(hover|active|focus|focus-within|focus-visible|visited|target|checked|indeterminate|placeholder-shown|autofill|-webkit-autofill|valid|invalid|user-valid|user-invalid|in-range|out-of-range|fullscreen|modal|popover-open|open|closed|playing|paused)(?![\w-])/;
const PSEUDO_ELEMENTS = /::?(before|after|first-line|first-letter)(?![\w-])|::[\w-]+/;
const fold = (s) => s.replace(/\s+/g, ' ').trim();

// Byte offsets (UTF-8) to character offsets of a text.
const charOffsets = (text) => {
  const map = new Map();
  let bytes = 0;
  for (let i = 0; i < text.length; ++i) {
    map.set(bytes, i);
    const c = text.charCodeAt(i);
    bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xd800 && c <= 0xdfff) ? 2 : 3;
  }
  map.set(bytes, text.length);
  return map;
};

// The ranges Chromium used on any page, per sheet address, joined.
const used = {};
for (const page of chromium.pages) {
  if (!page || !page.ok) continue;
  for (const s of page.sheets) (used[s.url] = used[s.url] || []).push(...s.ranges);
}
for (const url of Object.keys(used)) {
  const r = used[url].sort((a, b) => a.start - b.start);
  const joined = [];
  for (const x of r) {
    if (joined.length && x.start <= joined[joined.length - 1].end) joined[joined.length - 1].end = Math.max(joined[joined.length - 1].end, x.end);
    else joined.push({ ...x });
  }
  used[url] = joined;
}
const covered = (url, offset) => {
  const r = used[url] || [];
  let lo = 0, hi = r.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (r[mid].end <= offset) lo = mid + 1;
    else if (r[mid].start > offset) hi = mid - 1;
    else return true;
  }
  return false;
};

const rows = [];
const classes = {};
const note = (name, rule) => { (classes[name] = classes[name] || []).push(rule); };
const purgeRows = [];
for (const sheet of sheets) {
  const url = base + sheet;
  const text = chromium.sheets[url];
  if (text === undefined) { console.error('Chromium did not load ' + url); continue; }
  const offsets = charOffsets(text);
  const rejected = new Set(purge[sheet].rejected.map(fold));
  const rules = ours.rules.filter((r) => r.sheet === url);
  const t = { sheet, rules: rules.length, agree: 0, ourUsedOnly: 0, chromiumUsedOnly: 0, ourUnknown: 0, notJudged: 0 };
  const p = { sheet, style: 0, kept: 0, removed: 0, keptUnusedOurs: 0, keptUnusedBoth: 0, removedUsedOurs: 0,
              removedUsedChromium: 0, bytes: purge[sheet].bytes, keptBytes: purge[sheet].keptBytes,
              oursBytes: (ours.sheets.find((s) => s.address === url) || {}).bytesAfterRemoval };
  for (const rule of rules) {
    const at = offsets.get(rule.offset);
    const chromiumUsed = at !== undefined && covered(url, at);
    const atRule = rule.selector.startsWith('@');
    if (rule.judgement === 'not judged') { ++t.notJudged; continue; }
    if (rule.judgement === 'unknown') {
      ++t.ourUnknown;
      note(chromiumUsed ? 'ours unknown, Chromium used' : 'ours unknown, Chromium unused', rule);
      continue;
    }
    const oursUsed = rule.judgement === 'used';
    if (oursUsed === chromiumUsed) ++t.agree;
    else if (oursUsed) {
      ++t.ourUsedOnly;
      if (atRule) note('used by ours only: @font-face / @keyframes named by a used rule', rule);
      else if (rule.onlyUnmatchedMedia) note('used by ours only: under @media that does not match 1280 px', rule);
      else if (STATES.test(rule.selector)) note('used by ours only: a state (:hover, :focus, :checked ...)', rule);
      else if (PSEUDO_ELEMENTS.test(rule.selector)) note('used by ours only: a pseudo-element', rule);
      else note('used by ours only: other', rule);
    } else {
      ++t.chromiumUsedOnly;
      note(atRule ? 'used by Chromium only: @font-face / @keyframes' : 'used by Chromium only: other', rule);
    }
    // PurgeCSS, style rules only.
    if (atRule) continue;
    ++p.style;
    const selectors = rule.selectors ? rule.selectors.map((s) => s.selector) : [rule.selector];
    const keptByPurge = selectors.some((s) => !rejected.has(fold(s)));
    if (keptByPurge) {
      ++p.kept;
      if (!oursUsed) ++p.keptUnusedOurs;
      if (!oursUsed && !chromiumUsed) ++p.keptUnusedBoth;
    } else {
      ++p.removed;
      if (oursUsed) ++p.removedUsedOurs;
      if (chromiumUsed) ++p.removedUsedChromium;
    }
  }
  rows.push(t);
  purgeRows.push(p);
}

// The diagnosis of the classes that need Chromium's DOM to explain them.
const explain = (rule) => {
  if (!diagnosis) return null;
  const d = diagnosis[rule.sheet + '|' + rule.offset];
  return d || null;
};

console.log('### Rule by rule, ours against Chromium (framework sheets, 100 pages)\n');
console.log('| sheet | rules | agree | used by ours only | used by Chromium only | ours unknown | not judged | agreement |');
console.log('|---|---:|---:|---:|---:|---:|---:|---:|');
for (const t of rows) {
  const judged = t.rules - t.notJudged - t.ourUnknown;
  console.log(`| ${t.sheet} | ${t.rules} | ${t.agree} | ${t.ourUsedOnly} | ${t.chromiumUsedOnly} | ${t.ourUnknown} | ${t.notJudged} | ${(100 * t.agree / judged).toFixed(1)} % |`);
}
console.log('\n### Every class of difference\n');
console.log('| class | rules | examples | what Chromium\'s DOM shows (elements matched / rendered) |');
console.log('|---|---:|---|---|');
for (const [name, list] of Object.entries(classes).sort((a, b) => b[1].length - a[1].length)) {
  let matched = 0, rendered = 0, seen = 0, none = 0;
  for (const rule of list) {
    const d = explain(rule);
    if (!d) continue;
    ++seen;
    if (d.matched === 0) ++none;
    matched += d.matched > 0 ? 1 : 0;
    rendered += d.rendered > 0 ? 1 : 0;
  }
  const dom = seen ? `${seen} checked: ${matched} match an element there (${rendered} of them a rendered one), ${none} match none` : '';
  const examples = list.slice(0, 3).map((r) => '`' + r.selector.slice(0, 50).replace(/\|/g, '\\|') + '`').join(', ');
  console.log(`| ${name} | ${list.length} | ${examples} | ${dom} |`);
}
console.log('\n### PurgeCSS 8 (content: the pages and the frameworks\' scripts), style rules\n');
console.log('| sheet | style rules | kept | removed | kept, no page uses them (ours) | kept, unused by ours and Chromium | removed, used by a page (ours) | removed, used by Chromium | bytes | PurgeCSS output | ours --output |');
console.log('|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|');
for (const p of purgeRows)
  console.log(`| ${p.sheet} | ${p.style} | ${p.kept} | ${p.removed} | ${p.keptUnusedOurs} | ${p.keptUnusedBoth} | ${p.removedUsedOurs} | ${p.removedUsedChromium} | ${p.bytes} | ${p.keptBytes} | ${p.oursBytes} |`);

// What chromium.js --diagnose should look at: every rule the engines judge differently.
if (process.env.QH_DISPUTED) {
  const disputed = [];
  for (const list of Object.values(classes)) for (const r of list) if (!r.selector.startsWith('@')) disputed.push({ key: r.sheet + '|' + r.offset, selector: r.selector });
  fs.writeFileSync(process.env.QH_DISPUTED, JSON.stringify(disputed));
}
