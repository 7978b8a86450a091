// Chromium's own rule-usage coverage over the pages of the comparison: Debian's chromium,
// headless, driven by puppeteer-core. Each page is loaded at 1280 x 800 with its scripts, then,
// as qinghe-css coverage does, the wait goes on until the document has been quiet for 500 ms
// (within 15 s); the CSS coverage then tells which ranges of each sheet's text were used.
//
//   node chromium.js PAGES_FILE BASE_URL JOBS OUT.json [--diagnose DISPUTED.json]
//
// With --diagnose (the rules the two engines judge differently, from compare.js), OUT tells
// for each of them how many elements its selector (without states and pseudo-elements) matches
// in Chromium's DOM after the wait, on all pages together, and how many of those Chromium
// renders (Element.checkVisibility()).
'use strict';
const fs = require('fs');
const puppeteer = require('puppeteer-core');

const [pagesFile, base, jobsText, out, flag, disputedFile] = process.argv.slice(2);
const disputed = flag === '--diagnose' ? JSON.parse(fs.readFileSync(disputedFile, 'utf8')) : null;

// In the page: elements matched and rendered, per disputed selector.
const look = (selectors) => {
  const strip = (s) => s.replace(/::?(before|after|first-line|first-letter)(?![\w-])|::[\w-]+(\([^)]*\))?/g, '')
    .replace(/:(hover|active|focus|focus-within|focus-visible|visited|target|checked|indeterminate|placeholder-shown|valid|invalid)(?![\w-])/g, '')
    .replace(/(^|[\s>+~,(])(?=[\s>+~,)]|$)/g, '$1*');
  return selectors.map((s) => {
    try {
      const found = document.querySelectorAll(strip(s));
      let rendered = 0;
      for (const e of found) if (e.checkVisibility ? e.checkVisibility() : e.getClientRects().length > 0) ++rendered;
      return [found.length, rendered];
    } catch (e) { return [-1, 0]; }
  });
};
const pages = fs.readFileSync(pagesFile, 'utf8').split('\n').filter((l) => l.trim() && !l.startsWith('#'));
const jobs = Math.max(1, parseInt(jobsText, 10) || 1);

const quiet = () => new Promise((resolve) => {
  const start = performance.now();
  let last = performance.now();
  new MutationObserver(() => { last = performance.now(); })
    .observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  const tick = () => {
    const now = performance.now();
    if (now - last >= 500 || now - start > 14000) resolve(now - last >= 500);
    else setTimeout(tick, 50);
  };
  tick();
});

(async () => {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
  const result = { pages: [], sheets: {}, diagnosis: {} };
  let next = 0;
  const worker = async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    while (next < pages.length) {
      const index = next++;
      const url = base + pages[index];
      const entry = { address: url, ok: true, sheets: [] };
      try {
        await page.coverage.startCSSCoverage();
        await page.goto(url, { waitUntil: 'load', timeout: 15000 });
        await page.evaluate(quiet);
        if (disputed) {
          const seen = await page.evaluate(look, disputed.map((d) => d.selector));
          seen.forEach(([matched, rendered], k) => {
            const key = disputed[k].key;
            const d = (result.diagnosis[key] = result.diagnosis[key] || { matched: 0, rendered: 0 });
            if (matched > 0) d.matched += matched;
            d.rendered += rendered;
          });
        }
        const coverage = await page.coverage.stopCSSCoverage();
        for (const sheet of coverage) {
          if (!(sheet.url in result.sheets)) result.sheets[sheet.url] = sheet.text;
          entry.sheets.push({ url: sheet.url, ranges: sheet.ranges });
        }
      } catch (e) {
        entry.ok = false;
        entry.error = String(e);
        try { await page.coverage.stopCSSCoverage(); } catch (ignored) { /* not started */ }
      }
      result.pages[index] = entry;
    }
    await page.close();
  };
  await Promise.all(Array.from({ length: Math.min(jobs, pages.length) }, worker));
  await browser.close();
  fs.writeFileSync(out, JSON.stringify(disputed ? result.diagnosis : result));
})().catch((e) => { console.error(e); process.exit(1); });
