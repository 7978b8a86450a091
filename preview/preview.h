#pragma once
// The effect preview: a page with sample elements built from a rule's selector, carrying the
// text "CSS效果" and linking temp.css, so the sample shows the rule's effect.
//
// temp.css keeps the rule as the user sees it. Where that text cannot show the effect on a
// sample as it stands (a state such as :hover, a selector list, an at-rule), the page also
// embeds the preview's own copy of the rule in its head: the first selector of the list, with
// every state the sample cannot really be in written as a class the sample carries, or the
// at-rule's declarations applied to a sample element.
#include <QList>
#include <QString>

// A declaration of the rule, as in the rule table.
struct 预览声明 {
    QString 属性名;
    QString 属性值;
};

// The three pieces written into the preview document, in order, and what they were built for.
struct 预览页面 {
    QString 开头;  // "<html><head><title>预览效果：" + selector + "</title>" + copy + "</head><body>"
    QString 元素;  // the sample elements, then any notes
    QString 结尾;  // "</body></html>"
    QString 改写样式;    // the copy embedded in the head; empty when temp.css serves as it is
    QString 目标选择符;  // selects the sample's target element in the page; empty when none
    QString 伪元素;      // the target's pseudo-element as the copy writes it ("::before"), or empty
};

// "&", "<", ">" and the double quote as HTML character references; everything else as it is.
QString HTML转义(const QString& text);

// The sample element of the plain cases, for a selector S (not trimmed):
//  A  S has a "." and a ":" after it:  <T class="K">CSS效果</T>, T before the first "." ("P"
//     when empty), K from there up to the first ":" after it;
//  B  S has a "." and no ":" after it: the same, T defaulting to "p", K everything after the ".";
//  C  no "." and S begins with "#":    <p ID="S without its #">CSS效果</p>;
//  D  otherwise:                       <S>CSS效果</S>.
// The page keeps these elements for a lone tag, class or id and for tag.class (except tags
// whose element cannot hold the text alone there: input, td, select …), and for a selector the
// preview does not take apart where the element is one of an HTML tag. A selector a browser
// drops (css/css_selectors.h) gets a plain p and a note saying so: such a rule shows no effect,
// and its text never becomes markup.
QString 预览样例元素(const QString& 规则名);

// The page for a rule: its selector (or at-rule label, "@keyframes spin 50%") and its
// declarations. The page runs no script; everything written into it is escaped. A note says
// when the declarations use variables another rule defines, whatever the selector.
预览页面 生成预览页面(const QString& 规则名, const QList<预览声明>& 声明 = {});
