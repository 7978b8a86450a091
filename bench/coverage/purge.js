// PurgeCSS 8 over the same site: static, it keeps a rule when the words of its selector appear
// in the content (the pages and the frameworks' scripts, as its documentation advises).
//
//   node purge.js SITE_FOLDER PAGES_FILE OUT.json
// OUT: { "<sheet path>": { rejected: [selector...], bytes, keptBytes } }
'use strict';
const fs = require('fs');
const path = require('path');
const { PurgeCSS } = require('purgecss');

const [site, pagesFile, out] = process.argv.slice(2);
const pages = fs.readFileSync(pagesFile, 'utf8').split('\n').filter((l) => l.trim());
(async () => {
  const sheets = {
    'uikit/dist/css/uikit.css': ['uikit/dist/js/uikit.js', 'uikit/dist/js/uikit-icons.js'],
    'bootstrap/dist/css/bootstrap.css': ['bootstrap/dist/js/bootstrap.bundle.js'],
  };
  const result = {};
  for (const [sheet, scripts] of Object.entries(sheets)) {
    const folder = sheet.split('/')[0];
    const content = pages.filter((p) => p.startsWith(folder + '/')).concat(scripts).map((p) => path.join(site, p));
    const [purged] = await new PurgeCSS().purge({
      content, css: [path.join(site, sheet)], rejected: true, fontFace: true, keyframes: true,
    });
    result[sheet] = {
      rejected: purged.rejected || [],
      bytes: fs.statSync(path.join(site, sheet)).size,
      keptBytes: Buffer.byteLength(purged.css),
      css: purged.css,
    };
  }
  fs.writeFileSync(out, JSON.stringify(result));
})().catch((e) => { console.error(e); process.exit(1); });
