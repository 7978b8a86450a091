#!/usr/bin/env node
// node wallace.js <file> [runs]
//
// Runs Project Wallace's css-analyzer (analyze()) on one stylesheet file inside this Node.js
// process and prints the figures our statistics are compared on, in the form stats_bench prints
// its own:
//
//   qh-bench stage=wallace bytes=... runs=... median_ms=... min_ms=... max_ms=... rules=...
//            selectors=... declarations=... importants=... max_specificity=a,b,c colors=...
//            unique_selectors=... unique_declarations=... atrules=... media=... keyframes=...
//            font_face=... empty_rules=... properties=... peak_rss_kb=...
//
// rules is its rules.total (style rules), selectors selectors.total, declarations
// declarations.total, importants declarations.importants.total, max_specificity
// selectors.specificity.max, colors values.colors.totalUnique.
//
// The file is read and decoded once, untimed; one untimed warm-up run comes first, then the
// timed runs (process.hrtime, monotonic). The package is resolved from NODE_PATH (the cache
// folder the peers are installed into).
'use strict';

const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');

function usage() {
    process.stderr.write('用法：node wallace.js <CSS文件> [次数]\n');
    process.exit(2);
}

async function load() {
    const roots = (process.env.NODE_PATH || '').split(path.delimiter).filter(Boolean);
    roots.push(path.join(__dirname, 'node_modules'));
    for (const root of roots) {
        const entry = path.join(root, '@projectwallace', 'css-analyzer', 'dist', 'index.js');
        if (fs.existsSync(entry))
            return import(pathToFileURL(entry).href);
    }
    process.stderr.write('找不到 @projectwallace/css-analyzer（NODE_PATH 应指向对照工具的 node_modules）。\n');
    process.exit(1);
}

async function main() {
    const [, , file, runsArg] = process.argv;
    if (!file) usage();
    const runs = runsArg === undefined ? 5 : Number(runsArg);
    if (!Number.isInteger(runs) || runs < 1) usage();

    let bytes;
    try {
        bytes = fs.readFileSync(file);
    } catch (e) {
        process.stderr.write(`无法读取文件 ${file}：${e.message}\n`);
        process.exit(1);
    }
    const text = bytes.toString('utf8');
    const { analyze } = await load();

    const ms = [];
    let r;
    for (let i = 0; i <= runs; ++i) { // run 0 is the warm-up
        const start = process.hrtime.bigint();
        r = analyze(text);
        const elapsed = Number(process.hrtime.bigint() - start) / 1e6;
        if (i > 0) ms.push(elapsed);
    }
    ms.sort((a, b) => a - b);
    const mid = ms.length >> 1;
    const median = ms.length % 2 ? ms[mid] : (ms[mid - 1] + ms[mid]) / 2;
    const figures = {
        rules: r.rules.total,
        selectors: r.selectors.total,
        declarations: r.declarations.total,
        importants: r.declarations.importants.total,
        max_specificity: r.selectors.specificity.max.join(','),
        colors: r.values.colors.totalUnique,
        unique_selectors: r.selectors.totalUnique,
        unique_declarations: r.declarations.totalUnique,
        atrules: r.atrules.total,
        media: r.atrules.media.total,
        keyframes: r.atrules.keyframes.total,
        font_face: r.atrules.fontface.total,
        empty_rules: r.rules.empty.total,
        properties: r.properties.totalUnique,
    };
    const fields = Object.entries(figures).map(([k, v]) => `${k}=${v}`).join(' ');
    process.stdout.write(`qh-bench stage=wallace bytes=${bytes.length} runs=${runs} median_ms=${median.toFixed(2)} ` +
        `min_ms=${ms[0].toFixed(2)} max_ms=${ms[ms.length - 1].toFixed(2)} ${fields} ` +
        `peak_rss_kb=${process.resourceUsage().maxRSS}\n`);
}

main();
