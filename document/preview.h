#pragma once
// The effect preview: a page with one sample element built from a rule's selector, carrying
// the text "CSS效果" and linking temp.css, so the sample shows the rule's effect.
#include <QString>

// The three pieces written into the preview document, in order.
struct 预览页面 {
    QString 开头;  // "<html><head><title>预览效果：" + selector + "</title></head><body>"
    QString 元素;  // the sample element
    QString 结尾;  // "</body></html>"
};

// "&", "<", ">" and the double quote as HTML character references; everything else as it is.
QString HTML转义(const QString& text);

// The sample element for a selector S (not trimmed):
//  A  S has a "." and a ":" after it:  <T class="K">CSS效果</T>, T before the first "." ("P"
//     when empty), K from there up to the first ":" after it;
//  B  S has a "." and no ":" after it: the same, T defaulting to "p", K everything after the ".";
//  C  no "." and S begins with "#":    <p ID="S without its #">CSS效果</p>;
//  D  otherwise:                       <S>CSS效果</S>.
QString 预览样例元素(const QString& 规则名);

预览页面 生成预览页面(const QString& 规则名);
