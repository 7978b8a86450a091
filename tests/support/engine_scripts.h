#pragma once
// What the checks against the browser engine run in it: the page every sheet is tried on, and
// the scripts that compare two sheets and ask whether a selector is kept. The tests and the
// bench's engine check share them, so that both check the same thing.
#include <QString>

// The body of the page: the classes .a, .b, .c on elements of several kinds.
inline const QString kEngineBody = QStringLiteral(
    "<div class=\"a\">x</div><div class=\"b\">x</div><div class=\"a b\">x</div><p class=\"a c\">x</p>"
    "<span class=\"b c\">x</span><div class=\"a b c\"><p class=\"c\">x<span class=\"a\">y</span></p></div>"
    "<ul><li class=\"a\">x</li><li class=\"b\">y</li></ul>");

// The whole page, with the empty style element (id "s") that the comparison fills.
inline const QString kEnginePage = QStringLiteral("<!DOCTYPE html><html><head><style id=\"s\"></style></head><body>")
                                   + kEngineBody + QStringLiteral("</body></html>");

// For each pair of sheets (%1: a JSON array of [before, after]): empty when every element (and
// its ::before) computes the same under both, else the first element and property that differ.
inline const QString kCompareScript = QStringLiteral(R"((function (pairs) {
    var style = document.getElementById('s');
    function snapshot() {
        var out = [];
        document.querySelectorAll('body *').forEach(function (element, n) {
            [null, '::before'].forEach(function (pseudo) {
                var cs = getComputedStyle(element, pseudo);
                for (var i = 0; i < cs.length; i++)
                    out.push([n + (pseudo || '') + ' ' + cs[i], cs.getPropertyValue(cs[i])]);
            });
        });
        return out;
    }
    return JSON.stringify(pairs.map(function (pair) {
        style.textContent = pair[0];
        var before = snapshot();
        style.textContent = pair[1];
        var after = snapshot();
        for (var i = 0; i < before.length; i++)
            if (before[i][1] !== after[i][1])
                return 'element ' + before[i][0] + ': ' + before[i][1] + ' -> ' + after[i][1];
        return '';
    }));
})(%1))");

// For each selector (%1: a JSON array of them): whether the engine keeps a rule with it (a
// sheet holding "S{color:red}").
inline const QString kKeptScript = QStringLiteral(R"((function (list) {
    return JSON.stringify(list.map(function (s) {
        var style = document.createElement('style');
        style.textContent = s + '{color:red}';
        document.head.appendChild(style);
        var kept = style.sheet.cssRules.length === 1;
        style.remove();
        return kept;
    }));
})(%1))");
