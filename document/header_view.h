#pragma once
// The header of the document window, above its tabs: the banner Image1 (a click opens the
// maker's site), the source's path or address in the read-only box Text1, and the list of the
// document's stylesheets Combo1, each box with its caption label.
#include "rules/extraction.h"

#include <QList>
#include <QObject>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

class HeaderView : public QObject {
    Q_OBJECT
public:
    // The controls are made on window, which owns them and places them.
    explicit HeaderView(QWidget* window);

    QLabel* 横幅() const { return banner_; }
    QLabel* 地址标签() const { return addressLabel_; }
    QLineEdit* 地址框() const { return address_; }
    QLabel* 列表标签() const { return sheetsLabel_; }
    QComboBox* 样式表列表() const { return sheets_; }

    // The banner drawn anew when its size has changed.
    void 更新横幅(qreal devicePixelRatio);
    // A caption label whose text is wider than its box (the fonts vary by machine) gets a
    // smaller font instead of losing the end of its text; run once they are placed.
    void 适应标签();
    // The sheet list: emptied, or filled with the document's sheets, the first one chosen.
    void 清空样式表();
    void 填入样式表(const QList<样式表条目>& sheets);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* banner_ = nullptr;
    QLabel* addressLabel_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLabel* sheetsLabel_ = nullptr;
    QComboBox* sheets_ = nullptr;
};
