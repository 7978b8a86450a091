#!/usr/bin/env node
// node peer.js <peer> <file> [runs]
// node peer.js --once <peer> <file>
//
// Times one peer CSS parser on one stylesheet file inside this Node.js process and prints one
// line in the form bench_stages prints its own:
//
//   qh-bench stage=postcss bytes=3938428 runs=5 median_ms=... min_ms=... max_ms=... items=...
//            peak_rss_kb=...
//
// Peers:
//   css-tree     parse, then a walk that reads every rule's selector (as text) and every
//                declaration's property, value (as text) and importance
//   postcss      parse, then walkRules reading every selector and walkDecls reading every
//                property, value and importance
//   lightningcss transform (no minifying) with errorRecovery
//
// The file is read and decoded once, untimed; one untimed warm-up run comes first, then the
// timed runs (process.hrtime, monotonic). items counts rules + declarations read (for
// lightningcss: the bytes of its output), so that a run that read nothing shows.
// Packages are resolved from NODE_PATH (the cache folder bench/run installed them into).
//
// With --once the whole process is what is measured (bench/run times it from outside): the file
// is read, the peer runs once and its result goes to standard output (lightningcss: the CSS it
// writes; the others: the count of rules and declarations read), then the process ends.
'use strict';

const fs = require('fs');

function usage() {
    process.stderr.write('用法：node peer.js <css-tree|postcss|lightningcss> <CSS文件> [次数]\n');
    process.exit(2);
}

const once = process.argv[2] === '--once';
const [peer, file, runsArg] = process.argv.slice(once ? 3 : 2);
if (!peer || !file) usage();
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

function makeRun() {
    if (peer === 'css-tree') {
        const csstree = require('css-tree');
        return () => {
            const ast = csstree.parse(text);
            let items = 0;
            let sink = 0;
            csstree.walk(ast, {
                enter(node) {
                    if (node.type === 'Rule') {
                        sink += csstree.generate(node.prelude).length;
                        ++items;
                    } else if (node.type === 'Declaration') {
                        sink += node.property.length + csstree.generate(node.value).length + (node.important ? 1 : 0);
                        ++items;
                    }
                },
            });
            return sink > 0 ? items : 0;
        };
    }
    if (peer === 'postcss') {
        const postcss = require('postcss');
        return () => {
            const root = postcss.parse(text);
            let items = 0;
            let sink = 0;
            root.walkRules((rule) => {
                sink += rule.selector.length;
                ++items;
            });
            root.walkDecls((decl) => {
                sink += decl.prop.length + decl.value.length + (decl.important ? 1 : 0);
                ++items;
            });
            return sink > 0 ? items : 0;
        };
    }
    if (peer === 'lightningcss') {
        const lightningcss = require('lightningcss');
        return () => {
            const result = lightningcss.transform({ filename: file, code: bytes, errorRecovery: true, minify: false });
            if (once)
                fs.writeSync(1, result.code);
            return result.code.length;
        };
    }
    process.stderr.write(`未知的对照工具：${peer}\n`);
    process.exit(2);
}

const run = makeRun();
if (once) {
    const items = run();
    if (peer !== 'lightningcss')
        fs.writeSync(1, `${items}\n`);
    process.exit(items > 0 ? 0 : 1);
}
const ms = [];
let items = 0;
for (let i = 0; i <= runs; ++i) { // run 0 is the warm-up
    const start = process.hrtime.bigint();
    items = run();
    const elapsed = Number(process.hrtime.bigint() - start) / 1e6;
    if (i > 0) ms.push(elapsed);
}
if (!(items > 0)) {
    process.stderr.write(`${peer} 没有读到任何规则。\n`);
    process.exit(1);
}
ms.sort((a, b) => a - b);
const mid = ms.length >> 1;
const median = ms.length % 2 ? ms[mid] : (ms[mid - 1] + ms[mid]) / 2;
const peakKb = process.resourceUsage().maxRSS; // kilobytes
process.stdout.write(`qh-bench stage=${peer} bytes=${bytes.length} runs=${runs} median_ms=${median.toFixed(2)} ` +
    `min_ms=${ms[0].toFixed(2)} max_ms=${ms[ms.length - 1].toFixed(2)} items=${items} peak_rss_kb=${peakKb}\n`);
